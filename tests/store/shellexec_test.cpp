/*
 * Runs ShellExec against a recording backend, so nothing is really opened or started, and compares
 * its return code, the notice shown and the exact request handed on. Each table row is one call
 * with its expected outcome. The rows share one work folder, while the scripted dialogs and the
 * recorder are made anew for each row. The last checks ask shellExecNotice directly for a few code
 * values.
 */
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "store/shellexec.h"
#include "support/workfolder.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace gw;

namespace {

// Records what would have been opened or started, answering with the given outcome.
struct RecordingShell {
    explicit RecordingShell(bool succeed)
    {
        // The backend that was replaced is kept so that the destructor can put it back. The
        // lambdas hold this object's address, so it must stay where it is for as long as they are
        // installed.
        previous = setShellBackend(
            {[this, succeed](const QUrl& url) {
                 // The fully encoded form records a space in a path as %20 and leaves the %0D%0A
                 // of a mail address escaped, so the expected texts can be compared letter by
                 // letter.
                 opened << url.toString(QUrl::FullyEncoded);
                 return succeed;
             },
             [this, succeed](const QString& program, const QStringList& args, const QString& folder) {
                 // The bar shows where one argument ends: -a "two words" is recorded as -a|two
                 // words, while a wrong split inside the quotes would add a second bar.
                 started << program + " " + args.join("|") + " in " + folder;
                 return succeed;
             }});
    }
    ~RecordingShell() { setShellBackend(previous); }
    ShellBackend previous;
    QStringList opened;
    QStringList started;
};

} // namespace

TEST(ShellExec, ResultCodesAndNotices)
{
    struct Case {
        const char* name;
        QString file;
        QString verb;
        QString parameters;
        bool desktopSucceeds;
        int expectedCode;
        QString expectedNotice;  // "" for none
        QString expectedOpened;  // what the desktop was asked to open ("" for nothing)
        QString expectedStarted; // what was started ("" for nothing)
    };
    gwtest::WorkFolder folder;
    folder.makeFolders();
    gwtest::writeAll(folder.file("song list.xlt"), "x");
    gwtest::writeAll(folder.file("tool.sh"), "#!/bin/sh\n");
    // The owner's execute bit marks tool.sh as a program; its rows expect a start and no opened
    // address.
    QFile::setPermissions(folder.file("tool.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Rows that pass a bare name still expect a full path below this folder, so ShellExec has to
    // resolve relative names against it.
    const QString here = folder.path();
    const Case cases[] = {
        {"a document opens in its program", "song list.xlt", "Open", "", true, kShellExecOk, "",
         "file://" + here + "/song%20list.xlt", ""},
        {"the verb's case does not matter", here + "/song list.xlt", "open", "", true, kShellExecOk, "",
         "file://" + here + "/song%20list.xlt", ""},
        {"a folder opens too", here + "/Data", "Explore", "", true, kShellExecOk, "", "file://" + here + "/Data", ""},
        {"a missing file", here + "/nothere.pdf", "Open", "", true, 2, "Invalid path or file name...", "", ""},
        {"no program for the file", "song list.xlt", "Open", "", false, 31,
         "Invalid action, or no application associated with the specified file...", "file://" + here + "/song%20list.xlt",
         ""},
        {"a verb that cannot be carried out", "song list.xlt", "print", "", true, 31,
         "Invalid action, or no application associated with the specified file...", "", ""},
        {"an address goes to the desktop as it is", "mailto:a@b.example?Subject=A%20B&Body=x%0D%0Ay", "Open", "",
         true, kShellExecOk, "", "mailto:a@b.example?Subject=A%20B&Body=x%0D%0Ay", ""},
        {"a web address the desktop cannot open", "https://gigwright.example/help", "Open", "", false, 31,
         "Invalid action, or no application associated with the specified file...",
         "https://gigwright.example/help", ""},
        {"a program with parameters starts in the temp folder", "tool.sh", "Open", "-a \"two words\"", true,
         kShellExecOk, "", "", here + "/tool.sh -a|two words in " + here + "/Temp"},
        {"a program that will not start", "tool.sh", "Open", "-a", false, 11, "Invalid EXE file...", "",
         here + "/tool.sh -a in " + here + "/Temp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedDialogs dialogs;
        RecordingShell shell(c.desktopSucceeds);
        EXPECT_EQ(ShellExec(c.file, c.verb, c.parameters), c.expectedCode);
        // An empty expectation becomes an empty list, so "" demands that no notice came at all,
        // not one notice without text.
        EXPECT_EQ(dialogs->notices(), c.expectedNotice.isEmpty() ? QStringList() : QStringList{c.expectedNotice});
        EXPECT_TRUE(dialogs->messages().empty());  // notices only, never a box
        EXPECT_EQ(shell.opened, c.expectedOpened.isEmpty() ? QStringList() : QStringList{c.expectedOpened});
        EXPECT_EQ(shell.started, c.expectedStarted.isEmpty() ? QStringList() : QStringList{c.expectedStarted});
    }
    // Codes 0 and 32 share the general text and 33 gives none, so the line between failure and
    // success runs between 32 and 33.
    EXPECT_EQ(shellExecNotice(8), "Insufficient memory.");
    EXPECT_EQ(shellExecNotice(0), "External program could not start.");
    EXPECT_EQ(shellExecNotice(32), "External program could not start.");
    EXPECT_EQ(shellExecNotice(33), "");
}
