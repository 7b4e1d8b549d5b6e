#include "libs/formfocus.h"

#include "libs/txtentrybase.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QWidget>

namespace gw {

QWidget* nearestform(const QWidget* control)
{
    for (auto* w = const_cast<QWidget*>(control); w; w = w->parentWidget()) {
        if (qobject_cast<QDialog*>(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

void closeformframe(QWidget* form)
{
    if (!form)
        return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()); frame && frame->widget() == form)
        frame->close();
}

bool closenearestform(const QWidget* control)
{
    QWidget* form = nearestform(control);
    if (!form)
        return false;
    // A dialog closing rejects itself, and a form that stands in a sub-window closes that too
    // (frmbase::done); any other form in a sub-window is closed with its frame here.
    form->close();
    closeformframe(form);
    return true;
}

QWidget* focusedcontrol(const QWidget* scope)
{
    QWidget* form = nearestform(scope);
    if (!form)
        return nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !form->isAncestorOf(focus))
        focus = form->focusWidget();
    return focus && form->isAncestorOf(focus) ? focus : nullptr;
}

bool commitpendingentry(const QWidget* scope)
{
    QWidget* focus = focusedcontrol(scope);
    if (!focus)
        return true;
    if (auto* box = qobject_cast<txtentrybase*>(focus))
        return box->checkentry();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus))
        spin->interpretText();
    return true;
}

} // namespace gw
