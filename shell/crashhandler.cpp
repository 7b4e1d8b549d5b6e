#include "shell/crashhandler.h"

#include "core/callstack.h"
#include "core/errors.h"
#include "shell/errorhandler.h"
#include "shell/errortexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace gw {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

volatile std::sig_atomic_t inCrash = 0;

// Writing the entry is best effort: the process is already damaged. A fault while writing ends
// the process at once (the disposition was reset on entry), and a hang is cut off by the alarm.
void writeCrashEntry(int signal)
{
    ErrorInfo info;
    info.number = err::ProgramError;
    info.message = QStringLiteral("Fatal signal %1 (%2)").arg(signal).arg(QString::fromLocal8Bit(strsignal(signal)));
    info.routine = QCoreApplication::instance() ? QCoreApplication::applicationName()
                                                : QString::fromLocal8Bit(program_invocation_short_name);
    QByteArray entry = errorLogEntry(info, QDateTime::currentDateTime());
    entry += "Call Stack: \r\n" + clipcallstack().toUtf8() + "\r\n";
    const QByteArray path = QDir(errorFolder()).filePath(QStringLiteral("errorlog.log")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char* data = entry.constData();
    qsizetype left = entry.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    ::close(fd);
}

void onFatalSignal(int signal)
{
    if (!inCrash) {
        inCrash = 1;
        alarm(10);
        writeCrashEntry(signal);
    }
    // The disposition is the default again: this ends the process as the signal would have.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void installCrashHandlers()
{
    // A stack of its own, so that a stack overflow can still be reported.
    static std::vector<char> altStack(1 << 20);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (int s : kSignals)
        sigaction(s, &action, nullptr);
}

} // namespace gw
