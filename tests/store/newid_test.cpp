/*
 * Draws keys with newid() and newids() and judges them by the value returned, the rows left in
 * tblNextKeys, the presence of its unique index and the dialogs shown. A healthy counter needs one
 * short transaction per request, while a counter table without its unique index is first rebuilt
 * under exclusive use of the data folder. Several tests therefore arrange who holds a UseLock on
 * the folder and answer the resulting warning through a responder. Tests that loop over cases
 * share one database, so they drop and remake the tables before each case.
 */
#include "core/errors.h"
#include "core/globals.h"
#include "store/sqlite/nativestatement.h"
#include "store/keys/newid.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"

#include "keysfolder.h"

#include <QSqlDatabase>

#include <sqlite3.h>

using namespace gw;
using gwtest::KeysFolder;
using Counters = std::map<QString, qint64>;

namespace {

const QString kExclusiveWarning = QStringLiteral(
    "TblNextKeys.dbf could not be used exclusively.\n"
    "Ask all other users to exit the application\n"
    "and then click OK.");

// The checks are EXPECTs, so one call reports each property that differs and the caller's loop
// goes on to the next message.
void expectExclusiveWarning(const MessageRequest& m)
{
    EXPECT_EQ(m.text, kExclusiveWarning);
    EXPECT_EQ(m.title, "Problem Opening Table");
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
}

} // namespace

using NewidKeys = KeysFolder;

// A name of blanks or a tab counts as no name, just like an empty one. Single and bulk requests
// each report it once, hence two messages per name.
TEST_F(NewidKeys, MissingCounterNameIsReportedAndGivesZero)
{
    const QString names[] = {"", "   ", "\t"};
    for (const QString& name : names) {
        dialogs->clear();
        EXPECT_EQ(newid(name), 0);
        EXPECT_EQ(newids(name, 5), 0);
        ASSERT_EQ(dialogs->messages().size(), 2u);
        for (const auto& m : dialogs->messages()) {
            EXPECT_EQ(m.text, "Error in function Newid--no table parameter was passed.");
            EXPECT_EQ(m.title, "No Parameter Passed");
            EXPECT_EQ(m.icon, MsgIcon::Stop);
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
        }
    }
    // The refusal comes before any database work: not even the counter table has been made.
    EXPECT_FALSE(tableExists("tblNextKeys"));
}

// Names are compared without regard to case or outer blanks, so the first three draws share one
// counter and give 1, 2, 3. The draws of other counters in between do not disturb it, and the next
// tblSongs gives 4.
TEST_F(NewidKeys, CountersStartAtOneAndRunOnePerRequest)
{
    struct Draw { QString name; qint64 expected; };
    const Draw draws[] = {
        {"tblSongs", 1},
        {"TBLSONGS", 2},
        {"  tblsongs ", 3},
        {"tblSetlists", 1},
        {"tblSongs", 4},
        {"tblSetSongs", 1},
        // Only the width of cTable is kept of a longer name.
        {"tblAVeryLongCounterName", 1},
        {"TBLAVERYLONGCOUNTER", 2},
    };
    for (const auto& d : draws)
        EXPECT_EQ(newid(d.name), d.expected) << d.name.toStdString();

    // Comparing the whole map also proves that no spelling got a row of its own. Both long names
    // were cut to the 15 characters TBLAVERYLONGCOU and so ran on one counter, to 2.
    EXPECT_EQ(counters(), (Counters{{"TBLSONGS", 4}, {"TBLSETLISTS", 1}, {"TBLSETSONGS", 1},
                                    {"TBLAVERYLONGCOU", 2}}));
    EXPECT_TRUE(counterIndexed());
    EXPECT_TRUE(dialogs->shown().empty());
    // The connection's own busy time-out is what it was before.
    EXPECT_EQ(busyTimeout(), 2000);
}

// newids() returns the first key of a block and leaves the counter on the last: 100 keys from an
// empty counter are 1 to 100, the next single key is 101, and 50 more are 102 to 151.
TEST_F(NewidKeys, BulkKeysAreConsecutiveAndAdvanceTheCounter)
{
    struct Step { qint64 n; qint64 expectedFirst; qint64 counterAfter; };
    const Step steps[] = {
        {100, 1, 100},
        {1, 101, 101},
        {50, 102, 151},
        {0, 0, 151},   // nothing asked, nothing drawn
        {-3, 0, 151},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(newids("tblSongs", s.n), s.expectedFirst) << s.n;
        EXPECT_EQ(counters()["TBLSONGS"], s.counterAfter) << s.n;
    }
    // The requests for 0 and -3 keys left no gap: the next key follows 151 directly.
    EXPECT_EQ(newid("tblSongs"), 152);
}

// With a key field named, a candidate already stored in the counter's table is passed over;
// without a usable field the counter alone decides.
TEST_F(NewidKeys, KeyFieldPassesOverStoredKeys)
{
    struct Case {
        const char* what;
        QString counter;
        QList<qint64> stored;   // pksetsonid values in tblSetSongs
        // Set up by drawing this many keys, so 3 means that 1 to 3 are gone and 4 is the first
        // candidate.
        qint64 counterBefore;   // 0: the counter has no row yet
        QString keyField;
        qint64 expected;
    };
    // In the first case the candidates 4, 5 and 6 are stored, so 7 is given and the stored 8 is
    // never reached. A field that is not a column of the table is ignored, so 4 is given although
    // 4 is stored. In the last case the stored 4 belongs to tblSetSongs and does not count for
    // tblSongs.
    const Case cases[] = {
        {"counter lags behind stored keys", "tblSetSongs", {4, 5, 6, 8}, 3, "pksetsonid", 7},
        {"first key already stored", "tblSetSongs", {1, 2}, 0, "pksetsonid", 3},
        {"field named in another case", "TBLSETSONGS", {4}, 3, "PKSETSONID", 5},
        {"key not stored", "tblSetSongs", {9}, 3, "pksetsonid", 4},
        {"no key field", "tblSetSongs", {4, 5}, 3, "", 4},
        {"field the table does not have", "tblSetSongs", {4}, 3, "pksongid", 4},
        {"statement text as field name", "tblSetSongs", {4}, 3,
         "pksetsonid = 4 OR 1; DROP TABLE tblSetSongs; --", 4},
        {"counter without a table", "tblSongs", {4}, 3, "pksetsonid", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DROP TABLE IF EXISTS tblNextKeys");
        exec("DROP TABLE IF EXISTS tblSetSongs");
        exec("CREATE TABLE tblSetSongs (pksetsonid INTEGER, fksetid INTEGER, fksongid INTEGER, norder INTEGER)");
        for (qint64 key : c.stored) {
            QSqlQuery q(gw::database());
            q.prepare("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, 1, 1, 1)");
            q.addBindValue(key);
            ASSERT_TRUE(q.exec());
        }
        if (c.counterBefore > 0) {
            // A first key of 1 confirms that the case starts from a fresh counter.
            ASSERT_EQ(newids(c.counter, c.counterBefore), 1);
        }

        EXPECT_EQ(newid(c.counter, c.keyField), c.expected);
        // The counter moves to the key handed out, past the stored ones, so the next request does
        // not test them again.
        EXPECT_EQ(counters()[c.counter.toUpper()], c.expected);
        // The case with statement text as field name would have dropped this table if the name had
        // been run as SQL.
        EXPECT_TRUE(tableExists("tblSetSongs"));
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

// The counters of tblSysTable go on under tblNextKeys, so 41 is followed by 42. The untouched
// TBLSETLISTS row shows that the other counters come along as well, not just the one asked for.
TEST_F(NewidKeys, OlderCounterTableIsTakenOverWithItsCounters)
{
    struct Case {
        const char* what;
        QStringList setup;
        qint64 expected;
        Counters after;
        // A rename leaves no tblSysTable behind; a copy does, and so does a run in which
        // tblNextKeys already existed.
        bool olderRemains;
    };
    const QStringList olderTable = {
        "CREATE TABLE tblSysTable (cTable TEXT, iLastKey INTEGER)",
        "INSERT INTO tblSysTable VALUES ('TBLSONGS', 41), ('TBLSETLISTS', 7)",
    };
    // In the last case the two tables are not merged: 3 in tblNextKeys gives 4, the older 41 is
    // ignored, and TBLSETLISTS does not appear.
    const Case cases[] = {
        {"older table with its index", olderTable + QStringList{"CREATE UNIQUE INDEX ctable ON tblSysTable (cTable)"},
         42, {{"TBLSONGS", 42}, {"TBLSETLISTS", 7}}, false},
        {"older table without an index", olderTable, 42, {{"TBLSONGS", 42}, {"TBLSETLISTS", 7}}, false},
        // A view over a missing table makes the rename fail; the counters are copied instead.
        {"rename refused", olderTable + QStringList{"CREATE VIEW vBroken AS SELECT * FROM tblGone"},
         42, {{"TBLSONGS", 42}, {"TBLSETLISTS", 7}}, true},
        {"both tables: the newer one counts",
         olderTable + QStringList{"CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)",
                                  "CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)",
                                  "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 3)"},
         4, {{"TBLSONGS", 4}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases leave the older table or the view behind, and either would change the course
        // of the next case.
        for (const char* drop : {"DROP VIEW IF EXISTS vBroken", "DROP TABLE IF EXISTS tblSysTable",
                                 "DROP TABLE IF EXISTS tblNextKeys"})
            exec(drop);
        execAll(c.setup);

        EXPECT_EQ(newid("tblSongs"), c.expected);
        EXPECT_EQ(counters(), c.after);
        EXPECT_TRUE(counterIndexed());
        EXPECT_EQ(tableExists("tblSysTable"), c.olderRemains);
        EXPECT_TRUE(dialogs->shown().empty());
    }
}

// With nobody else on the folder the rebuild happens silently inside the request, and the key
// comes from the repaired table.
TEST_F(NewidKeys, LostIndexIsRebuiltWhenNobodyElseUsesTheFolder)
{
    struct Case {
        const char* what;
        QStringList rows;  // rows and indexes of a tblNextKeys that has lost its unique index
        qint64 expected;
        Counters after;
    };
    // Of the rows 5 and 12 for one counter the rebuild keeps 12, so the next key is 13; going on
    // from 5 would hand out keys again. An index with the right name that is not unique counts as
    // lost too.
    const Case cases[] = {
        {"index gone", {"INSERT INTO tblNextKeys VALUES ('TBLSONGS', 9), ('TBLSETLISTS', 2)"},
         10, {{"TBLSONGS", 10}, {"TBLSETLISTS", 2}}},
        // Without the index a counter may have got a second row; the highest key is kept.
        {"counter with two rows", {"INSERT INTO tblNextKeys VALUES ('TBLSONGS', 5), ('TBLSONGS', 12), ('TBLSETLISTS', 3)"},
         13, {{"TBLSONGS", 13}, {"TBLSETLISTS", 3}}},
        {"index no longer unique",
         {"CREATE INDEX ctable ON tblNextKeys (cTable)", "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 9)"},
         10, {{"TBLSONGS", 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DROP TABLE IF EXISTS tblNextKeys");
        exec("CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)");
        execAll(c.rows);
        // Makes sure the case really starts without a usable index, or the checks below would pass
        // without any rebuild.
        ASSERT_FALSE(counterIndexed());

        EXPECT_EQ(newid("tblSongs"), c.expected);
        EXPECT_EQ(counters(), c.after);
        EXPECT_TRUE(counterIndexed());
        EXPECT_TRUE(dialogs->shown().empty());
    }
}

TEST_F(NewidKeys, LostIndexWaitsWithWarningsUntilOtherUsersHaveGone)
{
    execAll({"CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)",
             "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 9)"});
    // Another user of the folder (a workspace of its own, here in this process).
    UseLock other;
    // This lock belongs to no workspace and was not made the current one, so newid() treats it as
    // a stranger's although it lives in the same process.
    ASSERT_TRUE(other.lockShared());

    int warnings = 0;
    bool indexedDuringWarning = false;
    // The answer to the first warning changes nothing, so the request must warn again. The lock
    // goes during the second, which lets the next attempt through.
    dialogs->responder = [&](const MessageRequest&) {
        ++warnings;
        // Gathered over the warnings, so an index made during any one of them is noticed even if
        // it is gone later.
        indexedDuringWarning = indexedDuringWarning || counterIndexed();
        if (warnings == 2 || warnings > 5)  // the other user leaves after the second warning
            other.unlock();
        return MsgResult::Ok;
    };

    EXPECT_EQ(newid("tblSongs"), 10);
    EXPECT_EQ(warnings, 2);
    EXPECT_FALSE(indexedDuringWarning);
    ASSERT_EQ(dialogs->messages().size(), 2u);
    for (const auto& m : dialogs->messages())
        expectExclusiveWarning(m);
    EXPECT_TRUE(counterIndexed());
    EXPECT_EQ(counters(), (Counters{{"TBLSONGS", 10}}));
    // Nothing stays reserved: the folder can be had exclusively again.
    UseLock later;
    // An exclusive lock is refused while anyone shares the folder, so success here means that the
    // rebuild gave back what it had taken.
    EXPECT_TRUE(later.tryLockExclusive());
}

TEST_F(NewidKeys, LostIndexRebuildDoesNotCountTheCallersOwnLock)
{
    execAll({"CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)",
             "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 9)"});
    UseLock own;
    ASSERT_TRUE(own.lockShared());
    // Names this lock as the one the caller works under. Left out, it would be a stranger's lock
    // as in the test before, and the request would warn instead of rebuilding.
    setCurrentUseLock(&own);

    EXPECT_EQ(newid("tblSongs"), 10);
    // The registration is a plain pointer to a local object, so it is withdrawn before that object
    // goes.
    setCurrentUseLock(nullptr);

    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_TRUE(counterIndexed());
    // The caller still holds its workspace's lock shared.
    EXPECT_EQ(own.state(), UseLock::State::Shared);
    UseLock other;
    // Shows from outside that the share is really held and not just remembered in state(): a
    // second lock is refused exclusive use but may still share.
    EXPECT_FALSE(other.tryLockExclusive());
    EXPECT_TRUE(other.lockShared());
}

TEST_F(NewidKeys, LostIndexRebuildCountsOnlyOtherWorkspaces)
{
    // The caller works in its own workspace. Other workspaces of this process (other windows of
    // the program, which cannot be closed while the warning is up) never keep the rebuild
    // waiting, however they were opened and closed, and keep their shares; other copies of the
    // program do (NewidProcesses).
    enum class Other { None, OpenedAndClosedBefore, OpenedBeforeCaller, OpenedAfterCaller };
    struct Case {
        const char* what;
        Other other;
        bool passWorkspace;  // the caller names its workspace
        // Zero in each case: the counts in the responder below come into play only when the test
        // is failing.
        int expectedWarnings;
    };
    const Case cases[] = {
        {"the caller alone", Other::None, false, 0},
        {"the caller alone, workspace named", Other::None, true, 0},
        {"another workspace was opened and closed", Other::OpenedAndClosedBefore, false, 0},
        {"another workspace was opened and closed, workspace named", Other::OpenedAndClosedBefore, true, 0},
        {"another workspace opened after the caller", Other::OpenedAfterCaller, false, 0},
        {"another workspace opened after the caller, workspace named", Other::OpenedAfterCaller, true, 0},
        {"another workspace opened before the caller", Other::OpenedBeforeCaller, false, 0},
        {"another workspace opened before the caller, workspace named", Other::OpenedBeforeCaller, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        exec("DROP TABLE IF EXISTS tblNextKeys");
        execAll({"CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)",
                 "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 9)"});

        // The point at which this workspace opens is what the cases vary: before the caller's,
        // after it, or not at all. It stays null in the cases without a lasting second workspace.
        std::unique_ptr<Workspace> other;
        if (c.other == Other::OpenedBeforeCaller)
            other = std::make_unique<Workspace>("other");
        auto caller = std::make_unique<Workspace>("caller");
        if (c.other == Other::OpenedAndClosedBefore)
            Workspace("report window");
        if (c.other == Other::OpenedAfterCaller)
            other = std::make_unique<Workspace>("other");
        // Opening a workspace takes a share of the folder. Without that share there would be
        // nothing for the rebuild to set aside, and the case would prove nothing.
        ASSERT_EQ(caller->useLock()->state(), UseLock::State::Shared);

        int warnings = 0;
        dialogs->responder = [&](const MessageRequest&) {
            ++warnings;
            if (warnings == 2)
                other.reset();
            if (warnings > 5) {
                // The warning would never end: let the request through so that the test can fail.
                other.reset();
                caller->useLock()->unlock();
            }
            return MsgResult::Ok;
        };

        // Without a named workspace newid() has to find the caller's share by itself; the result
        // must be the same both ways.
        EXPECT_EQ(c.passWorkspace ? newid(*caller, "tblSongs") : newid("tblSongs"), 10);
        EXPECT_EQ(warnings, c.expectedWarnings);
        for (const auto& m : dialogs->messages())
            expectExclusiveWarning(m);
        EXPECT_TRUE(counterIndexed());
        // The caller and the other workspace still hold their shares of the folder, and nothing
        // else is reserved.
        EXPECT_EQ(caller->useLock()->state(), UseLock::State::Shared);
        if (other) {
            EXPECT_EQ(other->useLock()->state(), UseLock::State::Shared);
        }
        // Both shares have to go before the check with a fresh lock, which would otherwise be
        // refused because of them and say nothing about leftovers.
        other.reset();
        caller.reset();
        UseLock later;
        EXPECT_TRUE(later.tryLockExclusive());
        dialogs->responder = {};
    }
}

TEST_F(NewidKeys, TheProgramsDefaultWorkspaceNeverKeepsTheRebuildWaiting)
{
    // The default workspace lives as long as the program, idle or with cursors open: like every
    // workspace of this process it is set aside for the rebuild and keeps its share afterwards.
    Workspace caller("caller");
    Workspace& program = Workspace::defaultWorkspace();
    // The smallest cursor that can be created, one integer column; its contents play no part.
    CursorField field;
    field.name = "n";
    field.type = FieldType::Integer;
    struct Case {
        const char* what;
        bool cursorOpen;  // in the default workspace
        bool passWorkspace;
    };
    const Case cases[] = {
        {"idle", false, true},
        {"idle, workspace not named", false, false},
        {"a cursor open in it", true, true},
        {"a cursor open in it, workspace not named", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        exec("DROP TABLE IF EXISTS tblNextKeys");
        execAll({"CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)",
                 "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 9)"});
        // An open cursor makes the default workspace hold a share of the folder, which the
        // assertion confirms. When idle it may have no use lock at all, hence the null check in
        // the responder.
        if (c.cursorOpen) {
            ASSERT_NE(program.createCursor("tmpProgram", {field}), nullptr);
            ASSERT_EQ(program.useLock()->state(), UseLock::State::Shared);
        }
        int warnings = 0;
        dialogs->responder = [&](const MessageRequest&) {
            if (++warnings > 5) {
                // The warning would never end: let the request through so that the test can fail.
                caller.useLock()->unlock();
                if (program.useLock())
                    program.useLock()->unlock();
            }
            return MsgResult::Ok;
        };

        EXPECT_EQ(c.passWorkspace ? newid(caller, "tblSongs") : newid("tblSongs"), 10);
        EXPECT_EQ(warnings, 0);
        EXPECT_TRUE(counterIndexed());
        EXPECT_EQ(caller.useLock()->state(), UseLock::State::Shared);
        if (c.cursorOpen) {
            EXPECT_EQ(program.useLock()->state(), UseLock::State::Shared);
            // The default workspace outlives the case, so its cursor is closed by hand to leave
            // the name tmpProgram free for the next one.
            program.close("tmpProgram");
        } else {
            EXPECT_EQ(currentUseLock(), caller.useLock()) << "the idle default workspace is not the one that works";
        }
        dialogs->responder = {};
    }
}

TEST_F(NewidKeys, KeysDrawnInAWorkspaceAfterAnotherWasClosedNeedNoExclusiveUse)
{
    // Keys from a healthy counter never ask for exclusive use, whoever else uses the folder.
    Workspace caller("caller");
    // Opened and closed within this one statement, while the caller's workspace stays open.
    Workspace("closed again");
    Workspace other("other");
    for (qint64 expected = 1; expected <= 3; ++expected)
        EXPECT_EQ(newid(caller, "tblSongs"), expected);
    // The loop drew 1 to 3, so the block of ten is 4 to 13 and the next key is 14. Requests with
    // and without a named workspace run on the same counter.
    EXPECT_EQ(newids(caller, "tblSongs", 10), 4);
    EXPECT_EQ(newid("tblSongs"), 14);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(NewidKeys, AKeyRunsOnlyTheStatementsOfItsTransaction)
{
    // That look would add its own statements to the list, so it is done before tracing starts.
    ASSERT_EQ(newid("tblSongs"), 1);  // the first key of the connection looks at the table
    QStringList statements;
    sqlite3* handle = nativeHandle();
    ASSERT_NE(handle, nullptr);
    // SQLite takes a plain function pointer, so the lambda captures nothing and reaches the list
    // through the context argument. sqlite3_sql() gives the text with its placeholders, which
    // keeps the expected strings free of key values.
    auto trace = [](unsigned, void* context, void* stmt, void*) -> int {
        static_cast<QStringList*>(context)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
        return 0;
    };
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, trace, &statements);
    EXPECT_EQ(newid("tblSongs"), 2);
    EXPECT_EQ(newid("TBLSETLISTS"), 1);  // a counter's first row
    EXPECT_EQ(newids("tblSongs", 10), 3);
    // Tracing ends here because the list is a local, and because the query behind counters() below
    // would otherwise be recorded as well.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    // BEGIN IMMEDIATE takes the write lock before the counter is read, so no other process can
    // read the same last key in between.
    const QString begin = "BEGIN IMMEDIATE";
    const QString read = "SELECT coalesce(iLastKey, 0) FROM tblNextKeys WHERE cTable = :0";
    const QString update = "UPDATE tblNextKeys SET iLastKey = :0 WHERE cTable = :1";
    const QString insert = "INSERT INTO tblNextKeys (iLastKey, cTable) VALUES (:0, :1)";
    const QString commit = "COMMIT";
    // Three requests of four statements each. Only the second, for a counter without a row,
    // inserts instead of updating, and the block of ten costs no more than a single key.
    EXPECT_EQ(statements, (QStringList{begin, read, update, commit, begin, read, insert, commit,
                                       begin, read, update, commit}));
    EXPECT_EQ(counters(), (Counters{{"TBLSONGS", 12}, {"TBLSETLISTS", 1}}));
}

// After a first draw newid() keeps prepared statements; a change to the schema or a new connection
// must not leave it working with stale ones.
TEST_F(NewidKeys, KeptStatementsFollowTheSchemaAndTheConnection)
{
    // Between two keys of one connection, something changes under the kept statements.
    struct Case {
        const char* what;
        QStringList change;     // statements on this connection
        QStringList elsewhere;  // statements on another connection to the same file
        bool reopen;            // the database is closed and opened again
        qint64 expected;
    };
    // Five keys are drawn before each change, so 6 means the counter survived. The table made
    // again holds 20 and gives 21; the table dropped elsewhere starts again at 1.
    const Case cases[] = {
        {"nothing", {}, {}, false, 6},
        {"index dropped here", {"DROP INDEX ctable"}, {}, false, 6},
        {"index dropped by another connection", {}, {"DROP INDEX ctable"}, false, 6},
        {"table made again without its index",
         {"DROP TABLE tblNextKeys", "CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)",
          "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 20)"}, {}, false, 21},
        {"table dropped by another connection", {}, {"DROP TABLE tblNextKeys"}, false, 1},
        {"an unrelated table made", {"CREATE TABLE tblElse (n INTEGER)"}, {}, false, 6},
        {"database closed and opened again", {}, {}, true, 6},
        {"index dropped while the database was closed", {}, {"DROP INDEX ctable"}, true, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        for (const char* drop : {"DROP TABLE IF EXISTS tblNextKeys", "DROP TABLE IF EXISTS tblElse"})
            exec(drop);
        // Makes the table and its index and leaves the statements prepared, which is the state
        // each change is meant to disturb.
        ASSERT_EQ(newids("tblSongs", 5), 1);

        execAll(c.change);
        // The order matters: closing comes before the work on the other connection and opening
        // after it, so that in the last case the index vanishes while this connection does not
        // exist.
        if (c.reopen)
            closeDatabase();
        if (!c.elsewhere.isEmpty()) {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "elsewhere");
            other.setDatabaseName(databasePath());
            ASSERT_TRUE(other.open());
            for (const QString& sql : c.elsewhere) {
                QSqlQuery q(other);
                EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
            }
            other.close();
            // Qt wants no QSqlDatabase object left on a connection when it is removed, so the
            // handle is emptied first. The queries have already ended with their loop passes.
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("elsewhere");
        }
        if (c.reopen) {
            ASSERT_TRUE(openDatabase(databasePath()));
        }

        EXPECT_EQ(newid("tblSongs"), c.expected);
        // A second key shows that the request which noticed the change also left statements that
        // work for the one after it.
        EXPECT_EQ(newid("tblSongs"), c.expected + 1);
        EXPECT_EQ(counters()["TBLSONGS"], c.expected + 1);
        EXPECT_TRUE(counterIndexed());
        EXPECT_TRUE(dialogs->shown().empty());
    }
}

TEST_F(NewidKeys, DatabaseFailuresGoToTheErrorRoutine)
{
    // A counter table without its key column.
    execAll({"CREATE TABLE tblNextKeys (cTable TEXT)", "CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)"});
    std::vector<ErrorInfo> errors;
    // Used up in order, one per error: the first request is given up, the second is repeated.
    std::vector<ErrorAction> answers = {ErrorAction::Continue, ErrorAction::Retry};
    setErrorRoutine([&](const ErrorInfo& info) {
        errors.push_back(info);
        const ErrorAction a = answers.front();
        answers.erase(answers.begin());
        // The table is repaired from within the error routine, so the repeated step finds the
        // missing column and the stored 5, and gives 6.
        if (a == ErrorAction::Retry) {
            // Repaired before the step runs again.
            exec("DROP TABLE tblNextKeys");
            exec("CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)");
            exec("CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)");
            exec("INSERT INTO tblNextKeys VALUES ('TBLSONGS', 5)");
        }
        return a;
    });

    EXPECT_EQ(newid("tblSongs"), 0);  // Continue: no key
    EXPECT_EQ(newid("tblSongs"), 6);  // Retry after the repair
    // The routine refers to locals of this test and must not outlast them.
    setErrorRoutine({});

    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].number, err::ProgramError);
    EXPECT_EQ(errors[0].routine, "newid");
    EXPECT_EQ(errors[0].alias, "TBLNEXTKEYS");
    // The message has to name the missing column, so that the cause can be told from the report
    // alone.
    EXPECT_TRUE(errors[0].message.contains("iLastKey")) << errors[0].message.toStdString();
    EXPECT_EQ(busyTimeout(), 2000);

    // Inside a transaction of the caller a key could be rolled back and handed out again: refused.
    std::vector<ErrorInfo> refused;
    setErrorRoutine([&](const ErrorInfo& info) {
        refused.push_back(info);
        return ErrorAction::Continue;
    });
    // Opens a transaction on the very connection that newid() uses.
    exec("BEGIN");
    EXPECT_EQ(newid("tblSongs"), 0);
    exec("ROLLBACK");
    setErrorRoutine({});
    EXPECT_EQ(refused.size(), 1u);
    // Still the 6 of the retried request: the refusal was reported once and moved no counter.
    EXPECT_EQ(counters()["TBLSONGS"], 6);
    EXPECT_TRUE(dialogs->shown().empty());
}
