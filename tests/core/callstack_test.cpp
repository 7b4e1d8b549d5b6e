/*
 * Checks the text that describes the call stack and the failure log, whose entries carry such a
 * text under a headline. The first test takes the text apart by line index, so it depends on each
 * level keeping its fixed layout, while the second writes two entries and reads the file back
 * whole.
 */
#include "core/callstack.h"
#include "core/globals.h"
#include "core/rifailurelog.h"
#include "support/workfolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Kept out of line so that it is a level of its own.
[[gnu::noinline]] QString stackFromHelper()
{
    // The second level's Code: line must repeat this statement word for word, so a change here has
    // to be made in the test too.
    return gw::clipcallstack();
}

} // namespace

TEST(Callstack, InnermostLevelIsItselfWithRealFramesDownToMain)
{
    const QString text = stackFromHelper();
    const QStringList lines = text.split("\r\n");
    ASSERT_GE(lines.size(), 14);
    EXPECT_TRUE(lines[0].startsWith("           Level: "));
    EXPECT_EQ(lines[1], "         Program: test_core");
    EXPECT_TRUE(lines[2].contains("clipcallstack")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith("core/callstack.cpp")) << lines[3].toStdString();
    EXPECT_TRUE(lines[6].isEmpty());
    // The next level is the helper of this test, with its source file and line.
    EXPECT_TRUE(lines[9].contains("stackFromHelper")) << lines[9].toStdString();
    EXPECT_TRUE(lines[10].endsWith("callstack_test.cpp"));
    EXPECT_NE(lines[11], "         Line No: 0");
    EXPECT_EQ(lines[12], "            Code: return gw::clipcallstack();");
    // Levels count down to 1, the main program.
    EXPECT_TRUE(text.contains("           Level: 1\r\n         Program: test_core\r\n    Mod/Obj Name: main\r\n"));
}

TEST(RIFailureLog, FirstEntryThenBlankLineBeforeEachNext)
{
    gwtest::WorkFolder work;
    work.makeFolders();
    gw::LogRIFailure("tblact");
    gw::LogRIFailure("curSongs");
    const QString log = QString::fromUtf8(gwtest::readAll(work.file("RIFailures.log")));
    // The start anchor proves that nothing comes before the first headline.
    static const QRegularExpression head(
        "^\\*\\*\\*\\*\\*\\*\\*\\* Failure occurred on \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d [AP]M to Alias: TBLACT \\*\\*\\*\\*\\*\\*\\*\\*\r\nCall Stack: \r\n           Level: ");
    EXPECT_TRUE(head.match(log).hasMatch()) << log.left(200).toStdString();
    EXPECT_EQ(log.count("******** Failure occurred on"), 2);
    EXPECT_TRUE(log.contains("\r\n \r\n******** Failure occurred on "));
    EXPECT_TRUE(log.contains("to Alias: CURSONGS ********"));
    EXPECT_TRUE(log.endsWith("\r\n\r\n\r\n"));
}
