/*
 * Ties a widget to one field of a cursor, in both directions. bind() makes a FieldBinding as a
 * child of the control; its constructor connects the control's change signal, and refresh() then
 * reads the field and displays it. A user's edit runs from that signal through edited() to write()
 * and into the current row. Both directions share m_showing, which keeps a value being displayed
 * from being written back. The cursor is looked up by alias at each access and never kept, so an
 * alias may close and reopen under a living binding.
 */
#include "libs/binding.h"

#include "core/datetext.h"
#include "core/varianttypes.h"
#include "libs/highlight.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "libs/workspaceof.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace gw {

namespace {

const char* const kSource = "controlsource";
const char* const kMode = "cObjMode";

// Values of a combo's entries and of a field compare as numbers when both are numbers.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (isNumberType(a.typeId()) && isNumberType(b.typeId()))
        return a.toDouble() == b.toDouble();
    // A null matches only another null: an entry holding empty text is not picked for a null
    // field.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() && a.toString() == b.toString();
    return a.toString() == b.toString();
}

} // namespace

DataSource splitsource(const QString& source)
{
    const QString s = source.trimmed();
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    // Without a dot both parts stay empty, so isField() is false. ".songtitle" fails the same test
    // through its empty alias.
    if (dot < 0)
        return {};
    return {s.left(dot).trimmed(), s.mid(dot + 1).trimmed()};
}

SourceValue readsource(Workspace& ws, const QString& source)
{
    SourceValue out;
    const DataSource parts = splitsource(source);
    if (!parts.isField())
        return out;
    Cursor* c = ws.cursor(parts.alias);
    if (!c)
        return out;
    // Set before the row is looked at, so that a caller can tell a closed alias from an open one
    // without a current row. An unknown field leaves both flags true and the value null.
    out.open = true;
    out.positioned = !c->eof();
    if (out.positioned && c->hasField(parts.field))
        out.value = c->value(parts.field);
    return out;
}

bool isemptyvalue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::Bool: return !value.toBool();
    case QMetaType::QDate: return !value.toDate().isValid();
    case QMetaType::QDateTime: return !value.toDateTime().isValid();
    case QMetaType::QString: return value.toString().trimmed().isEmpty();
    default: break;
    }
    if (isNumberType(value.typeId()))
        return value.toDouble() == 0.0;
    // Other types are judged by their text, so a type that QVariant cannot turn into text counts
    // as empty.
    return value.toString().trimmed().isEmpty();
}

QString valuetext(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDate)
        return dateText(value.toDate());
    return value.toString();
}

// Being a child of the control, the binding dies with it. The object name is what of() searches
// for, so the two must stay the same. Nothing is displayed yet; bind() does that.
FieldBinding::FieldBinding(QWidget* control, const QString& source)
    : QObject(control), m_control(control), m_source(source.trimmed())
{
    setObjectName(QStringLiteral("gwFieldBinding"));
    connectControl();
}

FieldBinding* FieldBinding::of(const QWidget* control)
{
    // Direct children only: a container must not return the binding of a control nested inside it.
    return control ? control->findChild<FieldBinding*>(QStringLiteral("gwFieldBinding"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

Cursor* FieldBinding::cursor() const
{
    const DataSource p = parts();
    return p.isField() ? workspaceOf(m_control).cursor(p.alias) : nullptr;
}

QVariant FieldBinding::value() const
{
    return readsource(workspaceOf(m_control), m_source).value;
}

bool FieldBinding::write(const QVariant& value)
{
    Cursor* c = cursor();
    if (!c || c->eof())
        return false;
    return c->setValue(parts().field, value);
}

void FieldBinding::refresh()
{
    // A source that names no field leaves the control alone; showing a null here would wipe the
    // value the control holds itself.
    if (!parts().isField())
        return;
    const QVariant v = value();
    show(v);
    // The highlight is only taken away here, never set, and typing alone does not remove it before
    // the next refresh.
    if (mandatorypainted(m_control) && !isemptyvalue(v))
        clearmandatory(m_control);
}

// The first matching type wins. connectControl() tests the types in the same order, so a control
// is read and written as the same kind; keep the two chains in step.
void FieldBinding::show(const QVariant& v)
{
    // setPlainText, setChecked and setValue emit the same signals as a user's edit. While the flag
    // is up edited() drops them, so a refresh does not write to the buffer.
    m_showing = true;
    QWidget* w = m_control;
    if (auto* date = qobject_cast<txtdate*>(w)) {
        date->setDate(v.toDate());
    } else if (auto* time = qobject_cast<txttimewc*>(w)) {
        time->setValue(v.toString());
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(valuetext(v));
        // setText leaves the cursor at the end; moving it back shows the beginning of a long text.
        line->setCursorPosition(0);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        // Setting the text resets the caret and the undo history, so equal text is left untouched.
        if (plain->toPlainText() != v.toString())
            plain->setPlainText(v.toString());
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        if (rich->toPlainText() != v.toString())
            rich->setPlainText(v.toString());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setChecked(v.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The first match is taken. With item data 1 and 2, a field value of 2.0 selects index 1;
        // without a match, -1 clears the selection.
        int found = -1;
        for (int i = 0; i < combo->count() && found < 0; ++i) {
            const QVariant data = combo->itemData(i);
            if (data.isValid() ? sameValue(data, v) : combo->itemText(i) == v.toString())
                found = i;
        }
        combo->setCurrentIndex(found);
        if (found < 0 && combo->isEditable())
            combo->setEditText(valuetext(v));
    } else if (auto* dateEdit = qobject_cast<QDateEdit*>(w)) {
        dateEdit->setDate(v.toDate());
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        // The box clamps a number outside its range; m_showing keeps the clamped number out of the
        // buffer.
        spin->setValue(v.toInt());
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        dspin->setValue(v.toDouble());
    }
    // Every path has to reach this line: a return further up would leave later edits ignored.
    m_showing = false;
}

void FieldBinding::edited(const QVariant& value)
{
    if (m_showing || !parts().isField())
        return;
    write(value);
}

void FieldBinding::connectControl()
{
    QWidget* w = m_control;
    if (auto* date = qobject_cast<txtdate*>(w)) {
        connect(date, &txtdate::valueChanged, this, [this](const QDate& d) { edited(d); });
    } else if (auto* time = qobject_cast<txttimewc*>(w)) {
        connect(time, &txttimewc::valueChanged, this, [this](const QString& t) { edited(t); });
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // textEdited reports typing only, not setText. The field's type is looked up at each
        // keystroke, since the alias may open or close after the binding is made.
        connect(line, &QLineEdit::textEdited, this, [this](const QString& text) {
            Cursor* c = cursor();
            const int f = c ? c->fieldIndex(parts().field) : -1;
            if (f < 0) {
                edited(text);
                return;
            }
            switch (c->fields()[f].type) {
            case FieldType::Integer:
            case FieldType::Real: {
                bool ok = false;
                const double n = text.trimmed().toDouble(&ok);
                // Each keystroke that forms a number is written: typing "12" writes 1, then 12.
                // Blank text writes 0, while a lone "-" leaves the earlier value in the buffer.
                if (text.trimmed().isEmpty())
                    edited(0);
                else if (ok)
                    edited(n);
                break;  // a half-typed number is not written
            }
            case FieldType::Date: {
                const QDate d = parseDateText(text);
                // Blank text writes an invalid date, which isemptyvalue() counts as empty; other
                // text without a valid date is not written.
                if (d.isValid() || text.trimmed().isEmpty())
                    edited(d);
                break;
            }
            default:
                edited(text);
            }
        });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        // This signal carries no text and also fires on changes made by the program, so only those
        // made by show() are held back.
        connect(plain, &QPlainTextEdit::textChanged, this, [this, plain] { edited(plain->toPlainText()); });
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        connect(rich, &QTextEdit::textChanged, this, [this, rich] { edited(rich->toPlainText()); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connect(button, &QAbstractButton::toggled, this, [this](bool on) { edited(on); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // activated fires on a user's choice, not on setCurrentIndex. Item data goes before text,
        // as in show(), so the written value finds the same entry again.
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            const QVariant data = combo->itemData(index);
            edited(data.isValid() ? data : QVariant(combo->itemText(index)));
        });
    } else if (auto* dateEdit = qobject_cast<QDateEdit*>(w)) {
        connect(dateEdit, &QDateEdit::dateChanged, this, [this](const QDate& d) { edited(d); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        connect(spin, &QSpinBox::valueChanged, this, [this](int n) { edited(n); });
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w)) {
        connect(dspin, &QDoubleSpinBox::valueChanged, this, [this](double n) { edited(n); });
    }
}

FieldBinding* bind(QWidget* control, const QString& source)
{
    if (!control)
        return nullptr;
    // The old binding goes first, and its connections with it; otherwise one edit would be written
    // to two sources.
    delete FieldBinding::of(control);
    // An invalid variant removes the dynamic property, so controlsource() returns empty text after
    // unbinding.
    control->setProperty(kSource, source.trimmed().isEmpty() ? QVariant() : QVariant(source.trimmed()));
    if (source.trimmed().isEmpty())
        return nullptr;
    auto* binding = new FieldBinding(control, source);
    binding->refresh();
    return binding;
}

QString BoundControl::controlsource() const
{
    return m_self->property(kSource).toString();
}

QString BoundControl::cObjMode() const
{
    return m_self->property(kMode).toString();
}

void BoundControl::setCObjMode(const QString& mode)
{
    // Only stores the code; the control's enabled and visible state does not change here.
    m_self->setProperty(kMode, mode);
}

} // namespace gw
