// The real program puts the manual and the release notes into its working folder when it starts,
// and leaves a user's own copies as they are.

#include "support/workfolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// The condition is asked once more after the deadline, so one that came true during the last 50 ms
// sleep still counts.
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

// Starts the program in the folder, waits until ready says it has started, and ends it.
void runOnce(const gwtest::WorkFolder& work, const std::function<bool()>& ready)
{
    QProcess program;
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(gwtest::binDir() + "/gigwright", {});
    // A failed ASSERT leaves only this helper, which has to return void for that; the calling test
    // goes on with its own checks.
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitFor(ready, 20000));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // The caller reads and changes files in the folder and may start the program there again, so
    // the first run must be over before this returns.
    ASSERT_TRUE(program.waitForFinished(10000));
}

} // namespace

TEST(ProgramShippedFiles, TheFirstStartPutsTheManualAndReleaseNotesInTheWorkingFolder)
{
    gwtest::WorkFolder work;
    runOnce(work, [&] { return QFileInfo(work.file("Data/gigwright.db")).exists(); });
    EXPECT_TRUE(QFileInfo(work.file("help/index.html")).isFile());
    EXPECT_TRUE(QFileInfo(work.file("help/layout-format.md")).isFile());
    EXPECT_TRUE(QFileInfo(work.file("help/images/options.png")).isFile());
    EXPECT_EQ(gwtest::readAll(work.file("release_notes.txt")),
              gwtest::readAll(gwtest::sourceDir() + "/resources/release_notes.txt"));
    EXPECT_EQ(gwtest::readAll(work.file("help/index.html")),
              gwtest::readAll(gwtest::sourceDir() + "/resources/help/index.html"));
}

TEST(ProgramShippedFiles, ALaterStartKeepsTheUsersCopiesAndPutsBackWhatWasDeleted)
{
    gwtest::WorkFolder work;
    runOnce(work, [&] { return QFileInfo(work.file("Data/gigwright.db")).exists(); });
    // Both texts differ from the shipped files, so an overwrite at the second start would show in
    // the comparisons below.
    gwtest::writeAll(work.file("release_notes.txt"), "our own notes");
    gwtest::writeAll(work.file("help/index.html"), "<html>our own contents</html>");
    QFile::remove(work.file("help/reports.html"));
    // The database is still there from the first start and would end the wait at once. The deleted
    // page coming back shows that the second start has got as far as the manual.
    runOnce(work, [&] { return QFileInfo(work.file("help/reports.html")).exists(); });
    EXPECT_EQ(gwtest::readAll(work.file("release_notes.txt")), "our own notes");
    EXPECT_EQ(gwtest::readAll(work.file("help/index.html")), "<html>our own contents</html>");
    // The wait ended as soon as the page existed, perhaps before it was fully written; by now the
    // program has ended, so the whole contents can be compared.
    EXPECT_EQ(gwtest::readAll(work.file("help/reports.html")),
              gwtest::readAll(gwtest::sourceDir() + "/resources/help/reports.html"));
}
