// The real program, started in an empty working folder and ended the way the operating system
// ends it.

#include "support/workfolder.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

} // namespace

TEST(Program, TerminationSignalsStoreGeometryAndEndWithoutLastPdfFolder)
{
    // SIGINT is Ctrl+C in the terminal the program was started from.
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        gwtest::WorkFolder work;
        QProcess program;
        program.setWorkingDirectory(work.path());
        // The program keeps a signal it was started with ignored; whoever runs the tests may have
        // had these ignored (a background job, nohup), so the program starts with the defaults.
        program.setChildProcessModifier([] {
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGHUP, SIG_DFL);
        });
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(gwtest::binDir() + "/gigwright", {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return QFileInfo(work.file("Data/gigwright.db")).exists(); }, 20000));
        QThread::msleep(500);
        ::kill(static_cast<pid_t>(program.processId()), sig);
        ASSERT_TRUE(program.waitForFinished(10000)) << "signal " << sig;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "signal " << sig;
        EXPECT_EQ(program.exitCode(), 0);
        const QString ini = QString::fromLatin1(gwtest::readAll(work.file("GIGWRIGHT.INI")));
        EXPECT_TRUE(ini.contains("\r\nSCREENPOS=0,0,0,0\r\n")) << ini.toStdString();
        EXPECT_FALSE(ini.contains("LASTPDFPATH"));
        EXPECT_EQ(gwtest::readAll(work.file("config.fpw")).count("\r\n"), 7);
    }
}

TEST(Program, ASignalIgnoredAtItsStartStaysIgnored)
{
    // A shell starts background programs with SIGINT ignored, nohup with SIGHUP ignored: Ctrl+C in
    // that terminal, or the terminal closing, must not end them.
    gwtest::WorkFolder work;
    QProcess program;
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
    });
    program.start(gwtest::binDir() + "/gigwright", {});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(work.file("Data/gigwright.db")).exists(); }, 20000));
    QThread::msleep(500);
    const auto pid = static_cast<pid_t>(program.processId());
    ::kill(pid, SIGINT);
    ::kill(pid, SIGHUP);
    EXPECT_FALSE(program.waitForFinished(1500)) << "an ignored signal ended the program";
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
