/*
 * Walks a widget tree and finds the controls whose mode code is "M" and whose data source reads as
 * empty. chkmandatory starts a Check, whose visit treats a page frame, a grid, a control with a
 * mode code and a plain container each in its own way and goes deeper through visitChildren. empty
 * decides about one field and, in the same step, lists it and clears the result flag; visit then
 * paints it. The caller's list is only appended to, so entries from an earlier run stay in it.
 */
#include "libs/mandatory.h"

#include "libs/binding.h"
#include "libs/highlight.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>

namespace gw {

namespace {

// A text edit or an item view is a scroll area too, but the widgets inside it are its own parts,
// so it ends the walk. A QScrollArea holds real controls and is walked.
bool isLeaf(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)
           || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w)
           || qobject_cast<const QProgressBar*>(w) || qobject_cast<const QTabBar*>(w)
           || (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// A "usecontrolsource" of blanks alone counts as not set and falls back to "controlsource".
QString sourceOf(const QWidget* w)
{
    const QString use = w->property("usecontrolsource").toString().trimmed();
    return use.isEmpty() ? w->property("controlsource").toString().trimmed() : use;
}

// The value as the list of empty fields shows it.
QString listText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A variant can hold an invalid QDate and still be valid itself, so an empty date gets past
    // the first test and is listed as empty text.
    if (v.metaType().id() == QMetaType::QDate && !v.toDate().isValid())
        return QString();
    return valuetext(v);
}

class Check {
public:
    Check(Workspace& ws, QList<EmptyField>& list) : m_ws(ws), m_list(list) {}

    void visit(QWidget* w)
    {
        if (auto* frame = qobject_cast<QTabWidget*>(w)) {
            // Asking for the pages by index takes them in tab order, hidden ones included, and
            // keeps the frame's own tab bar out of the walk.
            for (int i = 0; i < frame->count(); ++i)
                visitChildren(frame->widget(i));
            return;
        }
        // ColumnControls is no QObject, hence dynamic_cast. The test must come before isLeaf,
        // which would stop at a grid built on an item view.
        if (auto* grid = dynamic_cast<ColumnControls*>(w)) {
            for (int c = 0; c < grid->columncount(); ++c)
                if (empty(grid->columnmode(c), grid->columnsource(c)))
                    grid->paintcolumn(c);
            return;
        }
        // A control that carries a mode code is judged as a whole: its inner widgets are not
        // visited, whatever the code is.
        if (w->property("cObjMode").isValid()) {
            if (empty(w->property("cObjMode").toString(), sourceOf(w)))
                paintmandatory(w);
            return;
        }
        if (isLeaf(w))
            return;
        visitChildren(w);
    }

    void visitChildren(QWidget* container)
    {
        if (!container)
            return;
        for (QObject* child : container->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
                visit(w);
    }

    bool ok() const { return m_ok; }

private:
    // Steps for one control: true when it is a mandatory field left empty (and is now listed).
    bool empty(const QString& mode, const QString& source)
    {
        // The match is exact: "m" or "M " does not make a field mandatory.
        if (mode != QLatin1String("M"))
            return false;
        const DataSource parts = splitsource(source);
        if (!parts.isField())
            return false;
        const SourceValue v = readsource(m_ws, source);
        if (!isemptyvalue(v.value) || (v.open && !v.positioned))
            return false;
        m_ok = false;
        m_list.append(EmptyField{source, listText(v.value)});
        return true;
    }

    Workspace& m_ws;
    QList<EmptyField>& m_list;
    bool m_ok = true;
};

} // namespace

bool chkmandatory(QWidget* start, Workspace& ws, QList<EmptyField>& emptyFields)
{
    // With nothing to check the result is a pass, and the list stays as it was.
    if (!start)
        return true;
    Check check(ws, emptyFields);
    // The start object itself is judged by its kind: a window or container is walked, a single
    // control is checked.
    if (start->isWindow())
        check.visitChildren(start);
    else
        check.visit(start);
    return check.ok();
}

} // namespace gw
