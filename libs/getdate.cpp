/*
 * Puts the current date, or date and time, into the focused control when F3 is pressed. An
 * application-wide event filter catches the key and passes the active window's focus widget to
 * getdate, which climbs from an inner text part or viewport to the control that owns it and then
 * picks the setter by type. A false result means nothing was set.
 */
#include "libs/getdate.h"

#include "libs/txtdate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QPointer>

namespace gw {

namespace {

bool setEditor(QDateTimeEdit* edit)
{
    // Read-only stops the user's typing but not setDate or setDateTime, so it has to be tested
    // here.
    if (edit->isReadOnly())
        return false;
    const auto sections = edit->displayedSections();
    if (!(sections & QDateTimeEdit::DateSections_Mask))
        return false;  // a time alone is not a date
    if (sections & QDateTimeEdit::TimeSections_Mask)
        edit->setDateTime(QDateTime::currentDateTime());
    else
        edit->setDate(QDate::currentDate());
    return true;
}

bool setGridCell(QAbstractItemView* grid)
{
    const QModelIndex cell = grid->currentIndex();
    if (!cell.isValid() || grid->editTriggers() == QAbstractItemView::NoEditTriggers
        || !(cell.flags() & Qt::ItemIsEditable))
        return false;
    // The type held in the edit role decides. A null QDate still counts as a date and gets filled,
    // while an invalid QVariant falls to the default and is left alone.
    const QVariant value = cell.data(Qt::EditRole);
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return grid->model()->setData(cell, QDate::currentDate(), Qt::EditRole);
    case QMetaType::QDateTime:
        return grid->model()->setData(cell, QDateTime::currentDateTime(), Qt::EditRole);
    default:
        return false;
    }
}

class F3Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // F3 with Shift, Ctrl or Alt passes through; the keypad flag is ignored.
        if (key->key() != Qt::Key_F3 || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        QWidget* window = QApplication::activeWindow();
        if (window)
            getdate(window->focusWidget());
        // The key is consumed even when nothing was set, so the focused control does not see a
        // plain F3.
        return true;
    }
};

} // namespace

bool getdate(QWidget* control)
{
    // Null arrives here when the window has no focus widget.
    if (!control || !control->isEnabled())
        return false;
    // The text part of a date editor holds the focus on its behalf.
    if (auto* edit = qobject_cast<QDateTimeEdit*>(control->parentWidget()); edit && !qobject_cast<QDateTimeEdit*>(control))
        control = edit;
    // Likewise a grid's viewport for its grid.
    if (auto* grid = qobject_cast<QAbstractItemView*>(control->parentWidget()); grid && control == grid->viewport())
        control = grid;
    if (auto* box = qobject_cast<txtdate*>(control)) {
        if (box->isReadOnly())
            return false;
        box->setDate(QDate::currentDate());
        return true;
    }
    if (auto* edit = qobject_cast<QDateTimeEdit*>(control))
        return setEditor(edit);
    if (auto* grid = qobject_cast<QAbstractItemView*>(control))
        return setGridCell(grid);
    return false;
}

QObject* installF3Key()
{
    // The QPointer turns null when the application deletes the filter, so a later call installs a
    // new one instead of returning a dangling pointer.
    static QPointer<F3Filter> filter;
    if (!filter) {
        filter = new F3Filter(qApp);
        qApp->installEventFilter(filter);
    }
    return filter;
}

} // namespace gw
