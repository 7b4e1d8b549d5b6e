#include "shell/info/runthehelp.h"

#include "core/dialogs.h"
#include "shell/helpfile.h"
#include "shell/info/helpwindow.h"

#include <QApplication>

namespace gw {

namespace {

QPointer<helpwindow>& viewer()
{
    static QPointer<helpwindow> open;
    return open;
}

// The window that has the keyboard focus: the focused control's window, else the active one.
QWidget* focuswindow()
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus->window();
    return QApplication::activeWindow();
}

} // namespace

helpwindow* openhelpwindow()
{
    return viewer().data();
}

void runthehelp()
{
    const QString file = findhelpfile();
    if (file.isEmpty()) {
        messagebox(QString::fromLatin1(kHelpMissingText), QString(), MsgIcon::None, MsgButtons::Ok);
        return;
    }
    QWidget* owner = focuswindow();
    // F1 inside the viewer itself shows its contents again.
    if (owner && owner == viewer().data())
        owner = owner->parentWidget() ? owner->parentWidget()->window() : owner;
    if (!owner) {
        messagebox(QString::fromLatin1(kNoWindowText), QString(), MsgIcon::None, MsgButtons::Ok);
        return;
    }
    // One viewer at a time; it belongs to the window help was asked from.
    if (viewer() && viewer()->parentWidget() != owner) {
        viewer()->close();
        viewer() = nullptr;
    }
    if (!viewer())
        viewer() = new helpwindow(file, owner);
    viewer()->showcontents();
    viewer()->show();
    viewer()->raise();
    viewer()->activateWindow();
}

} // namespace gw
