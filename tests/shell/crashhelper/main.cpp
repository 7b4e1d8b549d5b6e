// Test helper: fails in the way its first argument names, in the working folder given second.
//   segv, abort, fpe   installs the crash handlers and dies of the signal
//   exception          runs the application's event loop until an event handler throws
#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "shell/application.h"
#include "shell/crashhandler.h"
#include "shell/errorhandler.h"

#include <QDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <sys/resource.h>

namespace {

[[gnu::noinline]] void writeThroughNull(volatile int* target)
{
    *target = 1;
}

[[gnu::noinline]] int divide(int a, int b)
{
    volatile int dividend = a;
    volatile int divisor = b;
    return dividend / divisor;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const char* mode = argv[1];
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    gw::g().progpath = QDir::currentPath() + QLatin1Char('/');
    // No core files from the crashes this helper is made for.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    if (std::strcmp(mode, "exception") != 0) {
        gw::installCrashHandlers();
        if (std::strcmp(mode, "segv") == 0)
            writeThroughNull(nullptr);
        else if (std::strcmp(mode, "abort") == 0)
            std::abort();
        else if (std::strcmp(mode, "fpe") == 0)
            std::printf("%d\n", divide(argc + 4, argc - 3));
        return 2;
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    gw::Application app(argc, argv);
    auto dialogs = std::make_unique<gw::ScriptedDialogs>();
    dialogs->answer(gw::MsgResult::No).answer(gw::MsgResult::No);
    gw::setDialogs(std::move(dialogs));
    gw::setErrorClock([] { return QDateTime(QDate(2015, 12, 21), QTime(14, 5, 9)); });
    gw::setProgramEnd([](int code) { std::_Exit(code + 2); });
    gw::on_error();
    QTimer timer;
    timer.setObjectName(QStringLiteral("songlist"));
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] { throw std::runtime_error("the song list ran out of songs"); });
    timer.start(0);
    app.exec();
    return 0;  // the handler ends the program before this
}
