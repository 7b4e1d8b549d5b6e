/*
 * Makes windows by name and keeps one list of those it opened, on which finding, listing and
 * releasing work. The list does not own the windows: its pointers turn null when a window is
 * destroyed, and such entries are purged before the list is searched. A modal dialog is run and
 * deleted within openform, while any other window deletes itself on closing.
 */
#include "libs/doform.h"

#include "core/dialogs.h"
#include "core/windowregistry.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <vector>

namespace gw {

namespace {

struct OpenWindow {
    QString name;
    QPointer<QWidget> window;
};

std::vector<OpenWindow>& openWindows()
{
    static std::vector<OpenWindow> list;
    return list;
}

void forgetClosed()
{
    auto& list = openWindows();
    std::erase_if(list, [](const OpenWindow& w) { return w.window.isNull(); });
}

// Entries of windows already destroyed go too, so forget(nullptr) drops just those.
void forget(const QWidget* window)
{
    std::erase_if(openWindows(), [window](const OpenWindow& w) { return w.window == window || w.window.isNull(); });
}

} // namespace

void showopenerror(const ErrorInfo& e)
{
    messagebox(QStringLiteral("Error: %1 - %2\nProgram: %3 - Line: %4")
                   .arg(e.number)
                   .arg(e.message, e.routine)
                   .arg(e.lineNo),
               QStringLiteral("Error"), MsgIcon::Stop);
}

bool openform(const QString& name, QWidget* parent, const QVariantList& args, const std::function<void(QWidget*)>& closed)
{
    QWidget* window = nullptr;
    try {
        if (!hasWindow(name)) {
            showopenerror(ErrorInfo{err::FileNotFound, QStringLiteral("Window '%1' does not exist.").arg(name),
                                    name, QStringLiteral("openform"), __LINE__, {}});
            return false;
        }
        window = createWindow(name, parent, args);
    } catch (const GwError& e) {
        showopenerror(e.info());
        return false;
    } catch (const std::exception& e) {
        showopenerror(ErrorInfo{err::ProgramError, QString::fromLocal8Bit(e.what()), name, QStringLiteral("openform"),
                                __LINE__, {}});
        return false;
    }
    if (!window) {
        showopenerror(ErrorInfo{err::ProgramError, QStringLiteral("Window '%1' could not be made.").arg(name), name,
                                QStringLiteral("openform"), __LINE__, {}});
        return false;
    }
    forgetClosed();
    openWindows().push_back({name, window});
    // Only a dialog already modal when createWindow returns it is waited for; one that is not
    // takes the modeless path below.
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog && dialog->isModal()) {
        // The dialog may be destroyed while its loop runs. The guard is then null, and closed is
        // not called.
        QPointer<QWidget> guard(window);
        dialog->exec();
        if (guard) {
            if (closed)
                closed(window);
            forget(window);
            delete window;
        } else {
            forget(nullptr);
        }
        return true;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Qt clears guarded pointers before it emits destroyed, so the purge already finds this
    // window's entry null.
    QObject::connect(window, &QObject::destroyed, [] { forgetClosed(); });
    window->show();
    return true;
}

QWidget* openwindow(const QString& name)
{
    forgetClosed();
    // openform adds an entry without looking for the name, so a name can occur twice; the window
    // opened first is returned.
    for (const OpenWindow& w : openWindows())
        if (w.name.compare(name, Qt::CaseInsensitive) == 0)
            return w.window;
    return nullptr;
}

QStringList openwindownames()
{
    forgetClosed();
    QStringList names;
    for (const OpenWindow& w : openWindows())
        names << w.name;
    return names;
}

void releasewindow(const QString& name)
{
    QPointer<QWidget> window = openwindow(name);
    if (!window)
        return;
    forget(window);
    if (auto* dialog = qobject_cast<QDialog*>(window.data()); dialog && dialog->isModal() && dialog->isVisible()) {
        // A running modal window ends its own loop; its opener destroys it.
        dialog->reject();
        return;
    }
    // Closing may destroy the window at once, hence the second test of the guarded pointer. One
    // with WA_DeleteOnClose is left to delete itself.
    window->close();
    if (window && !window->testAttribute(Qt::WA_DeleteOnClose))
        window->deleteLater();
}

} // namespace gw
