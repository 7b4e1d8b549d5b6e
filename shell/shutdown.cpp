#include "shell/shutdown.h"

#include "core/errors.h"
#include "shell/mainwindow.h"
#include "shell/screenpos.h"
#include "store/connection/database.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSocketNotifier>
#include <QSqlQuery>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace gw {

namespace {

ShutdownHook& hook()
{
    static ShutdownHook h;
    return h;
}

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void setShutdownHook(ShutdownHook h)
{
    hook() = std::move(h);
}

void runShutdownHook()
{
    if (hook()) {
        ShutdownHook h = hook();
        h();
    }
}

void onshutdown()
{
    Workspace::rollbackAndRevertEverything();
    // Roll back every open transaction until none is left.
    if (databaseOpen()) {
        QSqlQuery q(database());
        for (int guard = 0; guard < 64 && q.exec(QStringLiteral("ROLLBACK")); ++guard) {
        }
    }
    closeDatabase();
    endProgram(0);
}

void gwonshutdown()
{
    SaveSettings();
    onshutdown();
}

void closeallforms()
{
    // Set list windows live in the frame's MDI area; the others are top-level dialogs.
    for (int guard = 0; guard < 1000; ++guard) {
        QWidget* next = nullptr;
        if (MainWindow* frame = mainWindow()) {
            const auto subs = frame->mdiArea()->subWindowList();
            if (!subs.isEmpty())
                next = subs.first();
        }
        if (!next) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w != mainWindow() && w->isWindow()) {
                    next = w;
                    break;
                }
            }
        }
        if (!next || !next->close())
            break;  // none left, or a window refused to close
        QApplication::processEvents();
    }
    // Closed windows are deleted later, from the event loop: delete them now, so that their
    // workspaces let go of the data folder before whatever comes next asks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void installTerminationSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte;
        [[maybe_unused]] const auto got = ::read(signalPipe[1], &byte, 1);
        runShutdownHook();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal the program was started with ignored stays ignored: nohup ignores SIGHUP, and a
        // shell ignores SIGINT for the programs it starts in the background, so that Ctrl+C in the
        // terminal does not end them.
        struct sigaction previous {};
        if (sig != SIGTERM && sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
}

} // namespace gw
