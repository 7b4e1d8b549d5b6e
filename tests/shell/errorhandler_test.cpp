/*
 * Drives the application's error handler with made-up errors and real damaged files, then checks
 * the boxes it shows, the logs it writes and the action it returns. Errors enter through
 * raiseError, handleerror or deliverGuarded; the answer is to continue, to retry or to quit. The
 * fixture replaces the global hooks for clock, pause, program end, desktop and repair program, so
 * nothing sleeps or exits and each effect can be counted. Scripted answers are used up in the
 * order of the questions. A program error switches the handler off, so tests that raise several
 * call on_error again between them.
 */
#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "shell/application.h"
#include "shell/errorhandler.h"
#include "shell/errortexts.h"
#include "shell/tablerepair.h"
#include "store/connection/database.h"
#include "store/engine/enginefailure.h"
#include "store/errorlogstorage.h"
#include "store/connection/openfailure.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/schema/schema.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"
#include "store/shellexec.h"
#include "support/workfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace gw;
using gwtest::readAll;

namespace {

// The one time behind the expected texts: it appears as 12/21/2015 02:05:09 PM in the logs and as
// 20151221140509 in the names of backup copies.
const QDateTime kWhen(QDate(2015, 12, 21), QTime(14, 5, 9));

// Compared character for character with what the handler shows, line break included.
const QString kPrintQuestion = "A program error has occured. Please print a copy of the error message\n"
                               "that follows, and contact Technical Support. Do you want to print the Error Report?";
const QString kMailQuestion = "Do you want to e-mail the error to Technical Support?";

void expectMessage(const MessageRequest& m, const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.title, title);
    // The names of the icon and the buttons are added to a failure, since the enum values alone
    // would say little.
    EXPECT_EQ(m.icon, icon) << toString(m.icon).toStdString();
    EXPECT_EQ(m.buttons, buttons) << toString(m.buttons).toStdString();
}

// Expects exactly these two boxes in this order. Tests in which other boxes appear pick the two
// out and pass those. The ASSERT leaves just this helper, so the calling test goes on.
void expectProgramErrorQuestions(const std::vector<MessageRequest>& shown)
{
    ASSERT_EQ(shown.size(), 2u);
    expectMessage(shown[0], kPrintQuestion, "Program Error", MsgIcon::Stop, MsgButtons::YesNo);
    expectMessage(shown[1], kMailQuestion, "E-mail Error Message", MsgIcon::Question, MsgButtons::YesNo);
}

// A working folder with the handler installed, a fixed clock, no pauses, no desktop and a program
// end that only records the request.
class ErrorHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.makeFolders();
        // The address the mail question writes to; the mail test expects it in the mailto link.
        g().gccoemail = "help@gigwright.example";
        setErrorClock([] { return kWhen; });
        // Records the length of the pause and returns at once, so the lock tests take no time.
        setLockPause([this](int seconds) { pauses.push_back(seconds); });
        // Records the exit code and returns, where the real hook would end the process. The
        // handler thus runs on and its return value can be checked.
        setProgramEnd([this](int code) { ends.push_back(code); });
        // The first function opens addresses: it keeps the link and reports success. The second
        // reports failure and starts nothing.
        setShellBackend({[this](const QUrl& url) {
                             opened << url.toString(QUrl::FullyEncoded);
                             return true;
                         },
                         [](const QString&, const QStringList&, const QString&) { return false; }});
        // Never the repair program of the build: each test says which one there is.
        setRepairProgram(folder.file("no-tablemend"));
        // Installed last, when the hooks it works with are in place.
        on_error();
    }
    void TearDown() override
    {
        // Closed while the work folder still exists, as the open file may lie in it.
        closeDatabase();
        setRepairProgram({});
        resetErrorHandlerHooks();
        setErrorRoutine({});
        // The functions set in SetUp hold a pointer to this fixture and must not outlive it.
        setShellBackend({});
        // Stays in force after the test: an end requested when no fixture is there becomes a test
        // failure instead of stopping the whole run.
        setProgramEnd([](int code) { ADD_FAILURE() << "the program was ended with code " << code; });
    }
    // Reads the log file anew at each call, so tests see what the handler has really stored and
    // not a copy in memory.
    std::vector<ErrorLogRow> rows() { return ErrorLogStorage(ErrorLogStorage::fileIn(folder.path())).rows(); }
    QByteArray errorLog() { return readAll(folder.file("errorlog.log")); }

    gwtest::WorkFolder folder;
    ScopedScriptedDialogs dialogs;
    std::vector<int> pauses;
    std::vector<int> ends;
    QStringList opened;
};

// The complete text for error 4711 as raised in several tests. It begins with an empty line, which
// separates entries when they are appended. Company and user stay blank because the fixture sets
// neither.
const QByteArray kEntry = "\r\n"
                          "******** Error occurred on 12/21/2015 02:05:09 PM ********\r\n"
                          "Error #: 4711\r\n"
                          "Message: Variable 'LCX' is not found.\r\n"
                          "Program: loadsongs\r\n"
                          " Line #: 42\r\n"
                          "   Code: lcname = lcx\r\n"
                          "Company: \r\n"
                          "   User: \r\n";

} // namespace

TEST_F(ErrorHandlerTest, UnknownErrorAsksBothQuestionsLogsAndEnds)
{
    struct Case {
        const char* name;
        MsgResult print;
        MsgResult mail;
        bool layoutPresent;
        QString warning;  // shown between the questions ("" for none)
        int printed;      // rows handed to the printer
    };
    // The report can be printed only when its layout file is in the working folder. Without it a
    // warning comes between the two questions, and the mail question is still asked.
    const Case cases[] = {
        {"no and no", MsgResult::No, MsgResult::No, false, "", 0},
        {"print without its layout, then mail", MsgResult::Yes, MsgResult::Yes, false,
         "Report layout rpterr cannot be found.", 0},
        {"print with its layout", MsgResult::Yes, MsgResult::No, true, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes, links and exit codes are collected in the fixture, so each turn has to start from
        // empty lists for its counts to hold.
        dialogs->clear();
        opened.clear();
        ends.clear();
        // The previous turn ended with the handler switched off.
        on_error();
        // Both logs grow with each error. Removing them lets each turn expect exactly one text
        // entry and one row.
        QFile::remove(folder.file("errorlog.log"));
        QFile::remove(folder.file("errorlog.db"));
        if (c.layoutPresent)
            gwtest::writeAll(folder.file("rpterr.gwr"), "<layout/>");
        else
            QFile::remove(folder.file("rpterr.gwr"));
        std::vector<ErrorLogRow> printed;
        // The printer holds a reference to this turn's list; the next turn sets a new printer with
        // its own.
        setErrorReportPrinter([&](const ErrorLogRow& row) {
            printed.push_back(row);
            return true;
        });
        // Just the two questions get answers. The warning in the middle takes none from the script
        // and is counted by unscripted instead.
        dialogs->answer(c.print).answer(c.mail);

        const ErrorAction action = raiseError({4711, "Variable 'LCX' is not found.", "lcname = lcx", "loadsongs", 42, {}});

        EXPECT_EQ(action, ErrorAction::Quit);
        // One end with code 1, although each of the boxes came before it.
        EXPECT_EQ(ends, std::vector<int>{1});
        const auto shown = dialogs->messages();
        if (c.warning.isEmpty()) {
            expectProgramErrorQuestions(shown);
        } else {
            ASSERT_EQ(shown.size(), 3u);
            expectMessage(shown[1], c.warning, "Report File Not Found", MsgIcon::Exclamation, MsgButtons::Ok);
            // Leaves out the warning at index 1, so the same check serves for both courses.
            expectProgramErrorQuestions({shown[0], shown[2]});
        }
        EXPECT_EQ(dialogs->unscripted(), c.warning.isEmpty() ? 0 : 1);
        EXPECT_EQ(errorLog(), kEntry);
        EXPECT_EQ(opened.size(), c.mail == MsgResult::Yes ? 1 : 0);
        // The handler switched itself off on its way to the end.
        EXPECT_FALSE(errorRoutineInstalled());

        const auto stored = rows();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].number, 4711);
        EXPECT_EQ(stored[0].message, "Variable 'LCX' is not found.");
        EXPECT_EQ(stored[0].line, "lcname = lcx");
        EXPECT_EQ(stored[0].lineNo, 42);
        EXPECT_EQ(stored[0].program, "loadsongs");
        EXPECT_EQ(stored[0].errorTime, kWhen);
        // The call stack is made by the handler itself, so only names it must contain are checked
        // and not its full text.
        EXPECT_TRUE(stored[0].callstack.contains("clipcallstack")) << stored[0].callstack.toStdString();
        EXPECT_TRUE(stored[0].callstack.contains("handleerror"));
        ASSERT_EQ(printed.size(), static_cast<size_t>(c.printed));
        if (c.printed) {
            // The printer got the very row that was stored, so the row is in the log before the
            // report is printed.
            EXPECT_EQ(printed[0].rowId, stored[0].rowId);
        }
    }
}

TEST_F(ErrorHandlerTest, ProgramErrorEntriesAreAppended)
{
    dialogs->answer(MsgResult::No).answer(MsgResult::No);
    handleerror(4711, "Variable 'LCX' is not found.", "lcname = lcx", "loadsongs", 42);
    // The first error switched the handler off; the second one should meet the same state as the
    // first did.
    on_error();
    dialogs->answer(MsgResult::No).answer(MsgResult::No);
    handleerror(1, "File 'tblsongs.db' does not exist.", "usetable('tblsongs')", "frmsetlist.load", 7);
    // The second entry follows the first without changing it, and both errors also have their own
    // row in the database log.
    EXPECT_EQ(errorLog(), kEntry
                              + "\r\n"
                                "******** Error occurred on 12/21/2015 02:05:09 PM ********\r\n"
                                "Error #: 1\r\n"
                                "Message: File 'tblsongs.db' does not exist.\r\n"
                                "Program: frmsetlist.load\r\n"
                                " Line #: 7\r\n"
                                "   Code: usetable('tblsongs')\r\n"
                                "Company: \r\n"
                                "   User: \r\n");
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(ends, (std::vector<int>{1, 1}));
}

TEST_F(ErrorHandlerTest, IndexErrorsOfferAbortRetryIgnore)
{
    struct Case {
        int number;
        MsgResult choice;
        ErrorAction expected;
        QString text;
    };
    // The first box takes its text from the error number, while the second repeats the message
    // that was passed in. All three cases pass the same message, so the different text for 20 can
    // only come from its number.
    const Case cases[] = {
        {19, MsgResult::Ignore, ErrorAction::Continue, "Index does not match the Table."},
        {20, MsgResult::Retry, ErrorAction::Retry, "Record is not in Index."},
        {19, MsgResult::Abort, ErrorAction::Quit, "Index does not match the Table."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        dialogs->clear();
        ends.clear();
        // The first answer closes the advice to optimize, the second is the choice that decides
        // the action.
        dialogs->answer(MsgResult::Ok).answer(c.choice);
        EXPECT_EQ(handleerror(c.number, "Index does not match the table. Delete the index file and re-create it.",
                              "SEEK lnkey", "findsong", 3),
                  c.expected);
        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), 2u);
        expectMessage(shown[0], c.text + " Please exit out to the main application window and Optimize the data files.",
                      "Optimize Data Files", MsgIcon::Stop, MsgButtons::Ok);
        expectMessage(shown[1], "Index does not match the table. Delete the index file and re-create it.", "",
                      MsgIcon::None, MsgButtons::AbortRetryIgnore);
        // Abort alone ends the program; Retry and Ignore return to the caller.
        EXPECT_EQ(ends.size(), c.expected == ErrorAction::Quit ? 1u : 0u);
    }
    // The rows are written whatever the user chooses, unlike the text log.
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(errorLog(), "");  // no program error, no text log
}

TEST_F(ErrorHandlerTest, CuredErrorsContinueSilentlyWithTheHandlerInstalledAgain)
{
    for (const int number : {1001, 1707, 1561}) {
        SCOPED_TRACE(number);
        // Taken away first, so that finding a handler afterwards proves that handleerror put it
        // back.
        setErrorRoutine({});
        EXPECT_EQ(handleerror(number, "some message", "a line", "a routine", 1), ErrorAction::Continue);
        EXPECT_TRUE(errorRoutineInstalled());
    }
    EXPECT_TRUE(dialogs->shown().empty());
    const auto stored = rows();
    // A cured error is not shown to the user but still leaves a row, so the log is the one place
    // where it can be noticed.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].number, 1707);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(errorLog(), "");
    // 1561 validated the database into validatedb.log.
    EXPECT_EQ(readAll(folder.file("validatedb.log")), "Validation on 12/21/2015 02:05:09 PM: no database is open.\r\n");
}

TEST_F(ErrorHandlerTest, LockConflictsPauseAndRetryWithoutLogging)
{
    for (const int number : {108, 109}) {
        SCOPED_TRACE(number);
        // Each of these calls pauses once, which gives the first two of the five pauses counted
        // below.
        EXPECT_EQ(handleerror(number, "File is in use by another user.", "UPDATE", "dosave", 5), ErrorAction::Retry);
    }
    // A step that meets the lock three times and then gets through.
    int attempts = 0;
    // Runs the step again as long as the handler answers Retry. The step throws on attempts 1, 2
    // and 3 and succeeds on 4, so the guard returns true after three pauses.
    const bool done = deliverGuarded(
        [&] {
            if (++attempts <= 3)
                throw GwError({err::RecordInUse, "Record is in use by another user.", "", "newid", 0, {}});
            return true;
        },
        "newid", "");
    EXPECT_TRUE(done);
    EXPECT_EQ(attempts, 4);
    // Two direct calls and three failed attempts.
    ASSERT_EQ(pauses.size(), 5u);
    for (const int s : pauses)
        EXPECT_TRUE(s >= 1 && s <= 4) << s;
    EXPECT_TRUE(dialogs->shown().empty());
    // The file must not exist at all: waiting for another user is normal work and leaves no trace
    // in either log.
    EXPECT_FALSE(QFileInfo::exists(folder.file("errorlog.db")));
    EXPECT_EQ(errorLog(), "");
}

TEST_F(ErrorHandlerTest, DamagedIndexTellsTheUserAndEnds)
{
    dialogs->answer(MsgResult::Ok);
    // Has one box of its own in place of the program error's two questions, and still ends the
    // program and stores a row.
    EXPECT_EQ(handleerror(114, "Index file is damaged.", "", "getsongs", 9), ErrorAction::Quit);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0],
                  "An Index File has been damaged, please go to the main menu and Optimize your files.\n"
                  "If you cannot get back into the regular application, you may run the Filecare.exe\n"
                  "(located in the application folder) and Optimize from the menu there.",
                  "Damaged Index", MsgIcon::Stop, MsgButtons::Ok);
    EXPECT_EQ(ends, std::vector<int>{1});
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(ErrorHandlerTest, CorruptTableWithoutTheRepairProgramIsCopiedButNeverCalledRepaired)
{
    const QString table = folder.file("Data/tblsongs.db");
    const QByteArray bytes("not much of a database any more");
    gwtest::writeAll(table, bytes);
    // SQLite keeps recent changes in this journal until they are merged into the main file, so a
    // copy without it could lack them.
    gwtest::writeAll(table + "-wal", "pending");
    // The handler learns which file is damaged from the quoted name in this message; there is no
    // other field that carries it.
    const QString message = "Table '" + table + "' has become corrupted: database disk image is malformed";
    const QString question = "The file " + table + " has become corrupted--do you want the system to repair it?";
    // The time stamp goes between the base name and the extension: tblsongs becomes
    // tblsongs20151221140509.
    const QString backup = folder.file("Data/tblsongs20151221140509.db");

    // One answer for the one question; the second box has just an OK button.
    dialogs->answer(MsgResult::Yes);
    EXPECT_EQ(handleerror(2091, message, "SELECT", "getsongs", 2), ErrorAction::Quit);
    ASSERT_EQ(dialogs->messages().size(), 2u);
    expectMessage(dialogs->messages()[0], question, "Corrupt Table Detected", MsgIcon::Question, MsgButtons::YesNo);
    expectMessage(dialogs->messages()[1],
                  "The repair program tablemend is not installed, so " + table + " was not repaired.\n"
                  "A copy of the file as it was is kept as " + backup + ".\n"
                  "Gigwright cannot work without its database and will now close.",
                  "Repair Not Possible", MsgIcon::Stop, MsgButtons::Ok);
    // The copies match the damaged files byte for byte and the original is untouched, so nothing
    // is lost when no repair can be made.
    EXPECT_EQ(readAll(backup), bytes);
    EXPECT_EQ(readAll(backup + "-wal"), "pending");
    EXPECT_EQ(readAll(table), bytes);
    EXPECT_EQ(ends, std::vector<int>{1});
    EXPECT_TRUE(errorLog().contains("Error #: 2091\r\n"));

    // Declined, or a file that cannot be copied: a program error.
    struct Case {
        const char* name;
        QString message;
        std::vector<MsgResult> answers;
        size_t questions;
    };
    // Three ways to end as a plain program error. A refusal and a file that cannot be copied both
    // come after the repair question, which makes three boxes. With no file name in the message
    // there is nothing to offer, which leaves two.
    const Case declined[] = {
        {"the user says no", message, {MsgResult::No, MsgResult::No, MsgResult::No}, 3},
        {"the file is gone", "Table '" + folder.file("Data/gone.db") + "' has become corrupted",
         {MsgResult::Yes, MsgResult::No, MsgResult::No}, 3},
        {"the message names no file", "database disk image is malformed", {MsgResult::No, MsgResult::No}, 2},
    };
    for (const auto& c : declined) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        ends.clear();
        on_error();
        for (MsgResult a : c.answers)
            dialogs->answer(a);
        EXPECT_EQ(handleerror(2091, c.message, "SELECT", "getsongs", 2), ErrorAction::Quit);
        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), c.questions);
        // The program error's questions are the last two boxes in each case, with or without the
        // repair question before them.
        expectProgramErrorQuestions({shown[c.questions - 2], shown[c.questions - 1]});
        EXPECT_EQ(ends, std::vector<int>{1});
    }
    // The count also shows that the three turns above added no further copy.
    EXPECT_EQ(QDir(folder.file("Data")).entryList(QDir::Files).size(), 4);  // table, journal and their copies
}

namespace {

// A stand-in for the repair program: checks its arguments (file name and "true"), then copies
// the given good database over the file, or does what the test asks instead.
QString fakeTablemend(const gwtest::WorkFolder& folder, const QString& body)
{
    // The body runs last in the script, so its exit status becomes the one the handler sees.
    // Status 9 means that the second argument was not \"true\".
    const QString path = folder.file("fake-tablemend");
    gwtest::writeAll(path, ("#!/bin/sh\n[ \"$2\" = true ] || exit 9\n" + body + "\n").toUtf8());
    // The call replaces all permissions, so reading and writing are listed next to the execute bit
    // that makes the script startable.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A good database with the schema and one act, closed.
QString goodDatabase(const gwtest::WorkFolder& folder)
{
    // Works on the program's one connection, so a test calls this before it opens its own
    // database.
    const QString good = folder.file("good.db");
    QString error;
    EXPECT_TRUE(openDatabase(good, &error)) << error.toStdString();
    EXPECT_TRUE(ensureSchema(&error)) << error.toStdString();
    // A temporary query, gone at the end of the line, so that none is left on the connection when
    // it is closed.
    QSqlQuery(database()).exec("INSERT INTO tblAct (act_nme) VALUES ('Saved Band')");
    // Closing the last connection makes SQLite merge its journal into the file. The repair script
    // copies that one file and nothing beside it.
    closeDatabase();
    return good;
}

QString answerOf(const QString& sql)
{
    QSqlQuery q(database());
    // The word \"failed\" stands for both a query that fails and one that finds no row, and
    // differs from the answers the tests expect.
    return q.exec(sql) && q.next() ? q.value(0).toString() : "failed";
}

} // namespace

TEST_F(ErrorHandlerTest, ARepairedProgramDatabaseIsOpenedAgain)
{
    // Met while opening at start-up (the database was never open), and met by a commit while the
    // program runs (the handler gets what corruptionError gives the commit).
    for (const bool whileRunning : {false, true}) {
        SCOPED_TRACE(whileRunning ? "while running" : "at start-up");
        dialogs->clear();
        ends.clear();
        on_error();
        const QString good = goodDatabase(folder);
        const QString file = databasePath();
        ErrorInfo info;
        QString question;
        if (whileRunning) {
            // The file is healthy in this case; just the error is made up. The handler therefore
            // has to close an open database before the repair replaces its file.
            ASSERT_TRUE(openDatabase(file));
            ASSERT_TRUE(ensureSchema());
            // SQLite's result code 11 is the one for a malformed database. The fields set below
            // are those a commit would add.
            info = corruptionError(11, "database disk image is malformed");
            info.lineText = "UPDATE tblSongs SET songtitle = ? WHERE recno = ?";
            info.routine = "commit";
            info.alias = "tblsongs";
            question = "The file " + file + " has become corrupted--do you want the system to repair it?";
        } else {
            // 300 lines of 21 bytes make 6300 bytes of text without the header SQLite looks for,
            // so the file is taken as not being a database at all.
            gwtest::writeAll(file, QByteArray("the band's old notes\n").repeated(300));
            ASSERT_FALSE(openDatabase(file));
            // Built from the failure that the open just above left behind, so no other open may
            // come between. The cause also changes the wording of the question.
            info = openFailureError(lastOpenFailure(), "OPEN DATABASE gigwright SHARED", "openTheDatabase");
            question = "The file " + file + " is not a database: its contents may have been overwritten or replaced "
                                             "by another file--do you want the system to repair it?";
        }
        setRepairProgram(fakeTablemend(folder, "cp '" + good + "' \"$1\""));
        dialogs->answer(MsgResult::Yes);

        EXPECT_EQ(raiseError(info), ErrorAction::Continue);

        // A repair that works needs no second box; the program simply goes on.
        ASSERT_EQ(dialogs->messages().size(), 1u);
        expectMessage(dialogs->messages()[0], question, "Corrupt Table Detected", MsgIcon::Question, MsgButtons::YesNo);
        ASSERT_TRUE(databaseOpen());
        // Compared as absolute paths, since the same file can be written in different ways.
        EXPECT_EQ(QFileInfo(database().databaseName()).absoluteFilePath(), QFileInfo(file).absoluteFilePath());
        // This act exists just in the good database, so the answer proves that the repaired file
        // was opened and not the old contents.
        EXPECT_EQ(answerOf("SELECT act_nme FROM tblAct"), "Saved Band");
        EXPECT_EQ(answerOf("PRAGMA journal_mode"), "wal");
        EXPECT_TRUE(QFileInfo::exists(folder.file("Data/gigwright20151221140509.db")));
        EXPECT_TRUE(errorRoutineInstalled());
        EXPECT_TRUE(ends.empty());
        closeDatabase();
        // The clock stands still, so the second turn makes a copy with the same name; a leftover
        // would let its check pass without a new copy.
        QFile::remove(folder.file("Data/gigwright20151221140509.db"));
        QFile::remove(file);
    }
}

TEST_F(ErrorHandlerTest, CorruptionMetByASaveOffersTheRepairOfTheDatabase)
{
    const QString file = databasePath();
    QString error;
    ASSERT_TRUE(openDatabase(file, &error)) << error.toStdString();
    ASSERT_TRUE(ensureSchema(&error)) << error.toStdString();
    {
        QSqlQuery q(database());
        // One transaction for the 400 inserts, which avoids a separate commit for each row.
        ASSERT_TRUE(q.exec("BEGIN"));
        for (int i = 1; i <= 400; ++i)
            ASSERT_TRUE(q.exec(QString("INSERT INTO tblSongs (pksongid, songtitle) VALUES (%1, 'Song number %1 with a "
                                       "title long enough to fill the pages of the table')")
                                   .arg(i)));
        ASSERT_TRUE(q.exec("COMMIT"));
    }
    // The table's own pages are damaged; the song list is still read through its covering index.
    const qint64 root = answerOf("SELECT rootpage FROM sqlite_master WHERE name = 'tblSongs'").toLongLong();
    // The position of the table is read while the database is open, and the connection is closed
    // before the bytes are changed underneath it.
    closeDatabase();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite numbers its pages from 1, so page 5 starts at byte 4 * 4096 = 16384. The write
        // covers exactly one page of 4096 bytes.
        ASSERT_TRUE(f.seek((root - 1) * 4096));
        f.write(QByteArray(4096, char(0xA5)));
    }
    // Opening still works because the damage is in the pages of one table and not at the start of
    // the file.
    ASSERT_TRUE(openDatabase(file, &error)) << error.toStdString();
    Workspace ws;
    ASSERT_TRUE(usetable(ws, "tblSongs"));
    // With buffering on, the new title stays in memory. That is why no box has appeared after
    // setValue, and why the damage is met by the save below.
    setbuff(ws, 5, "tblSongs");
    Cursor* songs = ws.cursor("tblSongs");
    ASSERT_NE(songs, nullptr);
    songs->first();
    ASSERT_TRUE(songs->setValue("songtitle", "A new title"));
    ASSERT_TRUE(dialogs->messages().empty());
    // No repair: then the program error's two questions.
    dialogs->answer(MsgResult::No).answer(MsgResult::No).answer(MsgResult::No);

    // The first No declines the repair, the other two answer the questions of the program error
    // that follows.
    zorvupdate(ws, 0, false, "tblSongs");

    const auto shown = dialogs->messages();
    // Just the first box is fixed here; what comes after it is covered by other tests.
    ASSERT_GE(shown.size(), 1u);
    expectMessage(shown[0], "The file " + file + " has become corrupted--do you want the system to repair it?",
                  "Corrupt Table Detected", MsgIcon::Question, MsgButtons::YesNo);
    ASSERT_EQ(rows().size(), 1u);
    // The error that SQLite reports during the save reaches the log under the handler's own number
    // for a corrupt table.
    EXPECT_EQ(rows()[0].number, 2091);
}

TEST_F(ErrorHandlerTest, ARepairThatDoesNotMendTheDatabaseSaysSoAndEnds)
{
    struct Case {
        const char* name;
        QString program;  // script body; "" for no repair program at all
        QString title;
        QString text;     // after the file's name
    };
    const QString file = databasePath();
    // The ending shared by all three texts. It names the copy, so the user can find the file in
    // whatever state the repair left the original.
    const QString kept = "\nA copy of the file as it was is kept as " + folder.file("Data/gigwright20151221140509.db")
                         + ".\nGigwright cannot work without its database and will now close.";
    // A program that exits with 0 is not believed on its word: the third one changes nothing, and
    // the failed attempt to open the file afterwards is what shows it. With \"exit 3\" the code
    // appears in the text.
    const Case cases[] = {
        {"not installed", "", "Repair Not Possible",
         "The repair program tablemend is not installed, so " + file + " was not repaired." + kept},
        {"the repair fails", "exit 3", "Repair Failed",
         "The repair program tablemend could not repair " + file + " (it ended with code 3)." + kept},
        {"the repair leaves no database", "exit 0", "Repair Failed",
         "The file " + file + " was repaired but still cannot be opened.\nThe file is not a database: its contents "
         "may have been overwritten or replaced by another file." + kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        ends.clear();
        on_error();
        // Each turn makes its copy under the same name because the clock is fixed, so the old one
        // must go first.
        QFile::remove(folder.file("Data/gigwright20151221140509.db"));
        const QByteArray garbage = QByteArray("the band's old notes\n").repeated(300);
        gwtest::writeAll(file, garbage);
        ASSERT_FALSE(openDatabase(file));
        // With no script given, the path leads to a file that was never made.
        setRepairProgram(c.program.isEmpty() ? folder.file("bin/tablemend") : fakeTablemend(folder, c.program));
        dialogs->answer(MsgResult::Yes);

        EXPECT_EQ(raiseError(openFailureError(lastOpenFailure(), "OPEN DATABASE gigwright SHARED", "openTheDatabase")),
                  ErrorAction::Quit);

        ASSERT_EQ(dialogs->messages().size(), 2u);
        expectMessage(dialogs->messages()[1], c.text, c.title, MsgIcon::Stop, MsgButtons::Ok);
        EXPECT_FALSE(databaseOpen());
        // None of the three programs changes the file, so both it and its copy still hold the
        // garbage.
        EXPECT_EQ(readAll(file), garbage);
        EXPECT_EQ(readAll(folder.file("Data/gigwright20151221140509.db")), garbage);
        EXPECT_EQ(ends, std::vector<int>{1});
        // After the program's end has been requested, the handler is off, unlike after a repair
        // that worked.
        EXPECT_FALSE(errorRoutineInstalled());
    }
}

TEST_F(ErrorHandlerTest, ADatabaseThatCannotBeOpenedIsNamedWithItsCauseAndNoRepairIsOffered)
{
    const QString file = databasePath();
    // A folder at the path of the database makes the open fail for a reason that no repair of a
    // file could cure.
    QDir().mkpath(file);
    ASSERT_FALSE(openDatabase(file));
    const ErrorInfo info = openFailureError(lastOpenFailure(), "OPEN DATABASE gigwright SHARED", "openTheDatabase");

    EXPECT_EQ(raiseError(info), ErrorAction::Quit);

    // One box and no question: the cause and the remedy are told, and the program ends.
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0],
                  "Gigwright cannot open its database " + file + ".\nThere is a folder named gigwright.db where the "
                  "database file should be. Move or rename that folder, then start Gigwright again.\n"
                  "Gigwright cannot work without its database and will now close.",
                  "Database Cannot Be Opened", MsgIcon::Stop, MsgButtons::Ok);
    EXPECT_EQ(ends, std::vector<int>{1});
    // The folder is the user's to move; the handler leaves it where it is.
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_TRUE(errorLog().contains("Error #: 1705\r\n"));
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].number, 1705);
}

TEST_F(ErrorHandlerTest, RefusedTriggerIsLoggedAsIntegrityFailureThenProgramError)
{
    // These answer the program error's questions; writing the integrity log asks nothing.
    dialogs->answer(MsgResult::No).answer(MsgResult::No);
    EXPECT_EQ(raiseError({1539, "Trigger failed in tblSongs", "DELETE", "dodelete", 8, "tblsongs"}), ErrorAction::Quit);
    const QByteArray ri = readAll(folder.file("RIFailures.log"));
    // Just the start of the line and the part after the time are compared. The alias passed in
    // small letters appears there in capitals.
    EXPECT_TRUE(ri.startsWith("******** Failure occurred on ")) << ri.toStdString();
    EXPECT_TRUE(ri.contains(" to Alias: TBLSONGS ********\r\nCall Stack: \r\n")) << ri.toStdString();
    expectProgramErrorQuestions(dialogs->messages());
    EXPECT_TRUE(errorLog().contains("Error #: 1539\r\n"));
    EXPECT_EQ(ends, std::vector<int>{1});
}

TEST_F(ErrorHandlerTest, MailIsPercentEncodedAndOpenedThroughTheShell)
{
    gwtest::writeAll(folder.file("extras.app"), "x");
    // The main program may or may not have been built next to the test binary, so the expected
    // line depends on whether it is there. When missing, its name and date stay blank.
    const QFileInfo companion(QDir(QCoreApplication::applicationDirPath()).filePath("gigwright"));
    const QString companionLine = companion.exists()
                                      ? "GIGWRIGHT - " + companion.lastModified().date().toString("MM/dd/yyyy") + " \r"
                                      : " -  \r";
    // Names are put in capitals and the date is that of the file, so it has to be read from the
    // file just written.
    const QString appLine = "EXTRAS.APP - " + QFileInfo(folder.file("extras.app")).lastModified().date().toString("MM/dd/yyyy") + " \r";
    const QString modules = moduleList(folder.path());
    EXPECT_EQ(modules, companionLine + appLine);

    const ErrorInfo info{4711, "Rock & Roll #1: \"50% off\"\nnext", "x = a&b", "loadsongs", 42, {}};
    // The values contain characters that have a meaning in a link. An ampersand left as it is
    // would start a new field and a hash sign would cut the rest off.
    const QString address = errorMailAddress("help@gigwright.example", info, kWhen, "A&B.APP - 01/02/2015 \r");
    // Each line of the body ends in %0D%0A. The module text ends in a lone carriage return and
    // gets its line feed here, while the line feed inside the message stays a single %0A.
    EXPECT_EQ(address,
              "mailto:help@gigwright.example?Subject=Application%20Error%20Attached&Body="
              "Error%20Number%3A%204711%0D%0A"
              "Message%3A%20Rock%20%26%20Roll%20%231%3A%20%2250%25%20off%22%0Anext%0D%0A"
              "Program%20%3Aloadsongs%0D%0A"
              "Line%20Number%3A%2042%0D%0A"
              "Code%3A%20x%20%3D%20a%26b%0D%0A"
              "Company%3A%20%0D%0A"
              "Error%20Time%3A%2012%2F21%2F2015%2002%3A05%3A09%20PM%0D%0A"
              "User%3A%20%0D%0A"
              "%0D%0A"
              "A%26B.APP%20-%2001%2F02%2F2015%20%0D%0A");
    // Decoded, every value comes back whole.
    const QUrl url(address);
    EXPECT_TRUE(url.isValid());
    EXPECT_TRUE(QUrl::fromPercentEncoding(address.toLatin1()).contains("Message: Rock & Roll #1: \"50% off\"\nnext\r\n"));

    // The handler opens that address for the current error.
    dialogs->answer(MsgResult::No).answer(MsgResult::Yes);
    // Takes the same error as the address built by hand, so the two links can be compared whole.
    handleerror(info);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], errorMailAddress("help@gigwright.example", info, kWhen, modules));
    // A notice would mean that the mail program could not be opened.
    EXPECT_TRUE(dialogs->notices().isEmpty());
}

TEST_F(ErrorHandlerTest, AMailProgramThatCannotOpenStillEndsAfterTheLog)
{
    // Refuses every address, as on a computer without a mail program.
    setShellBackend({[](const QUrl&) { return false; }, {}});
    dialogs->answer(MsgResult::No).answer(MsgResult::Yes);
    handleerror(4711, "Variable 'LCX' is not found.", "lcname = lcx", "loadsongs", 42);
    // The failure is told as a notice and not as a box with an answer, so the script needs no
    // third entry.
    EXPECT_EQ(dialogs->notices(),
              QStringList{"Invalid action, or no application associated with the specified file..."});
    // The log and the end do not depend on the mail: both are as in the case where it was opened.
    EXPECT_EQ(errorLog(), kEntry);
    EXPECT_EQ(ends, std::vector<int>{1});
}

TEST_F(ErrorHandlerTest, AnErrorLogThatIsNoDatabaseIsLeftAloneAndTheErrorStillHandled)
{
    const QByteArray notes("my notes\r\n");
    // Puts a plain text file where the handler keeps its rows, so that storing the row must fail.
    gwtest::writeAll(folder.file("errorlog.db"), notes);
    dialogs->answer(MsgResult::No).answer(MsgResult::No);
    EXPECT_EQ(handleerror(4711, "Variable 'LCX' is not found.", "lcname = lcx", "loadsongs", 42), ErrorAction::Quit);
    // The user's file is neither replaced nor added to; the text log alone then carries the error.
    EXPECT_EQ(readAll(folder.file("errorlog.db")), notes);
    EXPECT_EQ(errorLog(), kEntry);
}

TEST_F(ErrorHandlerTest, ExceptionsReachTheHandler)
{
    // A GwError keeps its own values: 1707 is cured without a word.
    EXPECT_FALSE(deliverGuarded([]() -> bool { throw GwError({1707, "Index missing", "USE", "opensongs", 4, {}}); },
                                "QWidget", "event"));
    EXPECT_TRUE(dialogs->shown().empty());
    // Any other exception is a program error, described by where it was caught.
    dialogs->answer(MsgResult::No).answer(MsgResult::No);
    EXPECT_FALSE(deliverGuarded([]() -> bool { throw std::runtime_error("boom"); }, "QPushButton",
                                "event MouseButtonRelease to cmdSave"));
    expectProgramErrorQuestions(dialogs->messages());
    EXPECT_EQ(errorLog(), "\r\n******** Error occurred on 12/21/2015 02:05:09 PM ********\r\n"
                          "Error #: 9999\r\nMessage: boom\r\nProgram: QPushButton\r\n Line #: 0\r\n"
                          "   Code: event MouseButtonRelease to cmdSave\r\nCompany: \r\n   User: \r\n");
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    // Both errors are stored in the order they came, but just the second ended the program.
    EXPECT_EQ(stored[0].number, 1707);
    EXPECT_EQ(stored[1].number, 9999);
    EXPECT_EQ(ends, std::vector<int>{1});
}

TEST(LockPause, AKeyPressEndsThePauseAndIsSwallowed)
{
    // Counts the key presses that reach the widget.
    struct KeyCounter : QWidget {
        // Stays 0 if the pause takes the key before the widget can see it.
        int keys = 0;
        void keyPressEvent(QKeyEvent*) override { ++keys; }
    } widget;
    bool lateTimerFired = false;
    // Fires when an event loop runs, which happens inside the pause, so the key arrives while the
    // waiting is under way. Qt takes ownership of the posted event and deletes it.
    QTimer::singleShot(0, [&] {
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    });
    // Fires only if the pause outlasts the key press by far.
    QTimer::singleShot(3000, [&] { lateTimerFired = true; });
    // The real pause, not the fixture's recorder. Left alone it would last 4 seconds and let the
    // 3-second timer fire, so a timer that has not fired proves that the key ended it early.
    waitSecondsOrKey(4);
    EXPECT_FALSE(lateTimerFired);
    EXPECT_EQ(widget.keys, 0);
}
