// The crash handlers and the application object in a process of their own (the helper), since
// their paths end the process.
#include "store/errorlogstorage.h"
#include "support/workfolder.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The status decides how to read the code: a signal number after CrashExit, the program's own exit
// code after NormalExit.
struct HelperRun {
    QProcess::ExitStatus status;
    int code;
};

// Blocks until the helper ends, at most 60 seconds, so its files in the folder are complete when
// the caller reads them. The wait is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
HelperRun runHelper(const QString& mode, const QString& folder)
{
    QProcess p;
    p.setProgram(gwtest::binDir() + "/gw_crashhelper");
    p.setArguments({mode, folder});
    // The helper's error output goes straight to the test's own, where it helps to explain a
    // failure.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    EXPECT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
    return {p.exitStatus(), p.exitCode()};
}

} // namespace

TEST(CrashHandler, FatalSignalLeavesItsEntryAndStillKillsTheProcess)
{
    struct Case {
        const char* mode;
        int signal;
        const char* routine;  // a routine of the helper that must show in the call stack
    };
    const Case cases[] = {
        {"segv", SIGSEGV, "writeThroughNull"},
        {"abort", SIGABRT, "main"},
        {"fpe", SIGFPE, "divide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A fresh folder for each case keeps one signal's log entry out of the next case's checks.
        gwtest::WorkFolder folder;
        const HelperRun run = runHelper(c.mode, folder.path());
        EXPECT_EQ(run.status, QProcess::CrashExit);
        EXPECT_EQ(run.code, c.signal);  // a crashed process reports its signal as its code
        const QString log = QString::fromUtf8(gwtest::readAll(folder.file("errorlog.log")));
        const QStringList lines = log.split("\r\n");
        // The checks below index up to lines[10], so fewer than 11 pieces must end the test here.
        ASSERT_GE(lines.size(), 11) << log.toStdString();
        // The entry begins with a line break, so the first piece of the split is empty and the
        // heading is at index 1.
        EXPECT_EQ(lines[0], "");
        EXPECT_TRUE(lines[1].startsWith("******** Error occurred on ")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(" ********"));
        EXPECT_EQ(lines[2], "Error #: 9999");
        EXPECT_TRUE(lines[3].startsWith(QString("Message: Fatal signal %1 (").arg(c.signal))) << lines[3].toStdString();
        EXPECT_EQ(lines[4], "Program: gw_crashhelper");
        EXPECT_EQ(lines[5], " Line #: 0");
        EXPECT_EQ(lines[6], "   Code: ");
        EXPECT_EQ(lines[7], "Company: ");
        EXPECT_EQ(lines[8], "   User: ");
        EXPECT_EQ(lines[9], "Call Stack: ");
        EXPECT_TRUE(lines[10].startsWith("           Level: "));
        // Excluding the carriage return keeps the match within one line, so the routine must be
        // named in a Mod/Obj Name entry itself and not somewhere later in the log.
        EXPECT_TRUE(log.contains(QRegularExpression(QString("\r\n    Mod/Obj Name: [^\r]*%1").arg(c.routine))))
            << log.toStdString();
        EXPECT_TRUE(log.contains("crashhelper/main.cpp"));
    }
}

TEST(CrashHandler, AnExceptionInTheEventLoopReachesTheHandler)
{
    gwtest::WorkFolder folder;
    const HelperRun run = runHelper("exception", folder.path());
    // The handler asked its two questions (answered No), wrote its log and ended the program.
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 3);
    const QByteArray log = gwtest::readAll(folder.file("errorlog.log"));
    // The time is compared literally, so the helper has to report this fixed moment. Only the
    // start of the log is compared, which leaves whatever follows the User line free to vary.
    EXPECT_TRUE(log.startsWith("\r\n******** Error occurred on 12/21/2015 02:05:09 PM ********\r\n"
                               "Error #: 9999\r\n"
                               "Message: the song list ran out of songs\r\n"
                               "Program: QTimer\r\n"
                               " Line #: 0\r\n"
                               "   Code: event Timer to songlist\r\n"
                               "Company: \r\n"
                               "   User: \r\n"))
        << log.toStdString();
    // The same error must also be in the table kept in that folder, as exactly one row; the size
    // is asserted before rows[0] is read.
    gw::ErrorLogStorage table(gw::ErrorLogStorage::fileIn(folder.path()));
    const auto rows = table.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].message, "the song list ran out of songs");
}
