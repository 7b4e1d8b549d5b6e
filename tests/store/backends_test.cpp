// The engine's core on both database engines: one suite, run once on gigwright.db and once on a
// PostgreSQL server of the tests' own.

#include "backendfixture.h"
#include "storetest.h"

#include "store/schema/metadata.h"
#include "store/keys/nextkeys.h"
#include "store/schema/schema.h"
#include "store/engine/transaction.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>

#include <memory>
#include <set>
#include <vector>

using namespace gw;
using storetest::BackendTest;
using storetest::column;
using storetest::scalar;
using storetest::sql;

namespace {

// Adds a row and answers its record number, as the database numbered it.
long long addRow(const QString& insert, const QString& recno = QStringLiteral("recno"))
{
    // RETURNING makes the insert itself answer with the number the database gave the row, so no
    // second query is needed that might pick up a different row. Callers adding to tblAct name
    // act_pk as the column, because that table's own key is its record number.
    QSqlQuery q(database());
    const bool ok = q.exec(insert + QStringLiteral(" RETURNING ") + recno) && q.next();
    EXPECT_TRUE(ok) << insert << ": " << q.lastError().text();
    // A failed insert is already recorded by the EXPECT above. The -1 also fails the caller's
    // comparison, since every number expected in this file is 1 or higher.
    return ok ? q.value(0).toLongLong() : -1;
}

// Runs a statement that has to fail and hands back the error it left, for the classification test.
// If the statement succeeds, the EXPECT records a failure and the error returned is an empty one.
QSqlError errorOf(const QString& statement)
{
    QSqlQuery q(database());
    EXPECT_FALSE(q.exec(statement)) << statement;
    return q.lastError();
}

} // namespace

using Backends = BackendTest;

// Ties the test parameter to the engine that is really connected. If the fixture opened the wrong
// one, the rest of the suite could pass twice on the same engine without anyone noticing.
TEST_P(Backends, TheConnectionSpeaksItsEnginesDialect)
{
    EXPECT_EQ(dialectOf().backend(), GetParam());
    EXPECT_EQ(database().driverName(), dialectOf().driverName());
}

// The comparison runs one way: everything the shipped description names must exist, while extra
// tables, indexes or rules do not fail it. Names are matched without regard to case because
// PostgreSQL folds unquoted names to lower case.
TEST_P(Backends, TheSchemaHoldsEveryShippedTableIndexAndDeleteRule)
{
    const Dialect& d = dialectOf();
    const QStringList tables = column(d.tablesSql());
    for (const TableMeta& table : shippedSchema().tables) {
        EXPECT_TRUE(tables.contains(table.name, Qt::CaseInsensitive)) << table.name;
        QSqlQuery q(database());
        QStringList indexes, rules;
        // The catalogue queries differ by engine but have the same shape: the table name is the
        // one bound value, and the first result column is the name found.
        ASSERT_TRUE(q.prepare(d.indexesSql()));
        q.addBindValue(table.name);
        ASSERT_TRUE(q.exec()) << q.lastError().text();
        while (q.next())
            indexes.append(q.value(0).toString());
        for (const IndexMeta& index : shippedSchema().indexesOf(table.name))
            EXPECT_TRUE(indexes.contains(index.tag, Qt::CaseInsensitive)) << table.name << "." << index.tag;
        // Preparing again on the same query object replaces the index query, so this must come
        // after the loop above has read its last row.
        ASSERT_TRUE(q.prepare(d.triggersSql()));
        q.addBindValue(table.name);
        ASSERT_TRUE(q.exec()) << q.lastError().text();
        while (q.next())
            rules.append(q.value(0).toString());
        for (const TriggerMeta& rule : shippedSchema().triggersOf(table.name))
            EXPECT_TRUE(rules.contains(rule.name, Qt::CaseInsensitive)) << rule.name;
    }
}

// The lookups have to give the same answers on both engines whatever case a name is asked for in:
// TBLSONGS finds the table the rest of the file calls tblSongs. With a table name they are limited
// to that table, and without one they cover the whole library.
TEST_P(Backends, TheLiveStructureIsNamedAlike)
{
    EXPECT_TRUE(tableExists("TBLSONGS"));
    EXPECT_FALSE(tableExists("tblNoSuchTable"));
    EXPECT_TRUE(liveTables().contains("tblSetSongs", Qt::CaseInsensitive)) << liveTables().join(",");
    EXPECT_TRUE(liveIndexes("tblSongs").contains("songtitle", Qt::CaseInsensitive)) << liveIndexes("tblSongs").join(",");
    EXPECT_FALSE(liveIndexes("tblSongs").contains("act_nme", Qt::CaseInsensitive)) << "another table's index";
    EXPECT_TRUE(liveIndexes().contains("act_nme", Qt::CaseInsensitive)) << liveIndexes().join(",");
    EXPECT_EQ(liveTriggers("tblAct").size(), 1) << liveTriggers("tblAct").join(",");
    EXPECT_TRUE(liveTriggers("tblNextKeys").isEmpty());
    // Comparing the total with the shipped count also catches a rule that is left over or made
    // twice, which the presence checks of the previous test would let through.
    EXPECT_EQ(liveTriggers().size(), shippedSchema().triggers.size()) << liveTriggers().join(",");
}

// Dropping a table takes its indexes and triggers with it, so whatever is found on tblSongs
// afterwards was made by maketable.
TEST_P(Backends, TheTableMakerMakesAMissingTableWithItsIndexesAndRules)
{
    sql("DROP TABLE tblSongs");
    ASSERT_FALSE(tableExists("tblSongs"));
    QString error;
    ASSERT_TRUE(maketable("TBLSONGS", &error)) << error;
    EXPECT_TRUE(tableExists("tblSongs"));
    EXPECT_TRUE(liveIndexes("tblSongs").contains("pksongid", Qt::CaseInsensitive)) << liveIndexes("tblSongs").join(",");
    EXPECT_EQ(liveTriggers("tblSongs").size(), 1) << liveTriggers("tblSongs").join(",");
    // A name without metadata is refused, and the message repeats the name as the caller wrote it.
    EXPECT_FALSE(maketable("TBLNOSUCHTABLE", &error));
    EXPECT_EQ(error, "No metadata describes the table TBLNOSUCHTABLE.");
}

// SetUp has already made the schema, so this is a second run over a library in use. The row would
// be gone if any part of that run made tblAct anew.
TEST_P(Backends, MakingTheSchemaAgainChangesNothing)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Kept')");
    QString error;
    ASSERT_TRUE(ensureSchema(&error)) << error;
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{"Kept"});
}

TEST_P(Backends, RecordNumbersFollowTheOrderRowsWereAddedAndAreNeverReused)
{
    // One arg() call fills both places of %1, so add.arg(2) gives VALUES (2, 1, 1, 2). The table's
    // own key and the record number are separate columns here that happen to run alike.
    const QString add = QStringLiteral("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (%1, 1, 1, %1)");
    EXPECT_EQ(addRow(add.arg(1)), 1);
    EXPECT_EQ(addRow(add.arg(2)), 2);
    EXPECT_EQ(addRow(add.arg(3)), 3);
    // With row 3 gone the highest remaining number is 2. An engine that merely took the highest
    // plus one would hand out 3 again.
    sql("DELETE FROM tblSetSongs WHERE pksetsonid = 3");
    EXPECT_EQ(addRow(add.arg(4)), 4) << "the newest row's number is not handed out again";
    // The act's own key is its record number, assigned by the database from 1.
    EXPECT_EQ(addRow("INSERT INTO tblAct (act_nme) VALUES ('First')", "act_pk"), 1);
    EXPECT_EQ(addRow("INSERT INTO tblAct (act_nme) VALUES ('Second')", "act_pk"), 2);
}

// Deleting act 1 takes set list 10 with its entries 1 and 2, and song 100 with its attachment.
// Entry 3 goes too, although it stands in the other act's set list 20, because its song is gone.
// Song 200 belongs to no act (act_fk 0) and stays, as does its entry 5.
TEST_P(Backends, DeletingAnActTakesItsSetListsSongsAndTheirEntriesEverywhere)
{
    sql("INSERT INTO tblAct (act_pk, act_nme) VALUES (1, 'Going'), (2, 'Staying')");
    sql("INSERT INTO tblSetlists (pksetid, setdesc, act_fk) VALUES (10, 'Going set', 1), (20, 'Staying set', 2)");
    sql("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (100, 'Its song', 1), (200, 'Any act', 0), "
        "(300, 'Other act', 2)");
    // The going act's song also stands in the other act's set list.
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (1, 10, 100, 1), (2, 10, 200, 2), "
        "(3, 20, 100, 1), (4, 20, 300, 2), (5, 20, 200, 3)");
    sql("INSERT INTO tblAttach (fksongid, attach_txt) VALUES (100, '/its/file.pdf'), (300, '/other/file.pdf')");

    sql("DELETE FROM tblAct WHERE act_pk = 1");

    EXPECT_EQ(column("SELECT pksetid FROM tblSetlists ORDER BY pksetid"), QStringList{"20"});
    EXPECT_EQ(column("SELECT pksongid FROM tblSongs ORDER BY pksongid"), (QStringList{"200", "300"}));
    EXPECT_EQ(column("SELECT pksetsonid FROM tblSetSongs ORDER BY pksetsonid"), (QStringList{"4", "5"}));
    EXPECT_EQ(column("SELECT attach_txt FROM tblAttach"), QStringList{"/other/file.pdf"});
}

// Song 1 stands twice in set 7 and once in set 8, so entries 1, 3 and 4 go and only entry 2 is
// left. No tblSetlists rows are needed: the entries are found by their song alone.
TEST_P(Backends, DeletingASongRemovesItFromEverySetList)
{
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'Twice'), (2, 'Once')");
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (1, 7, 1, 1), (2, 7, 2, 2), "
        "(3, 7, 1, 3), (4, 8, 1, 1)");
    sql("DELETE FROM tblSongs WHERE pksongid = 1");
    EXPECT_EQ(column("SELECT pksetsonid FROM tblSetSongs"), QStringList{"2"});
}

TEST_P(Backends, RowsWithTheKeyZeroReachNoRule)
{
    // 0 means "no act": deleting a stray row of key 0 must not take the songs of no act along.
    sql("INSERT INTO tblAct (act_pk, act_nme) VALUES (0, 'Stray')");
    sql("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (1, 'For any act', 0)");
    sql("DELETE FROM tblAct WHERE act_pk = 0");
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs"), 1);
}

TEST_P(Backends, TextIsOrderedAndComparedByCharacterCode)
{
    // Written as a character code, so the expected order does not depend on the encoding of this
    // source file.
    const QString eAcute(QChar(0xe9));
    for (const QString& name : {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("Z"),
                                eAcute, QStringLiteral("_"), QStringLiteral("a ")}) {
        QSqlQuery q(database());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO tblAct (act_nme) VALUES (?)")));
        q.addBindValue(name);
        ASSERT_TRUE(q.exec()) << q.lastError().text();
    }
    // By code the order is B (0x42), Z (0x5A), _ (0x5F), a (0x61), b (0x62), é (0xE9), with "a "
    // after "a" because it is the longer of the two. A language's own sort order would typically
    // put a before B.
    EXPECT_EQ(column("SELECT act_nme FROM tblAct ORDER BY act_nme"),
              (QStringList{"B", "Z", "_", "a", "a ", "b", eAcute}));
    // B, Z and _ lie below 'a'. The name "a" is equal to it, and "a " counts as greater, so the
    // trailing blank is significant.
    EXPECT_EQ(scalar("SELECT count(*) FROM tblAct WHERE act_nme < 'a'"), 3);
}

// Each driver reports errors with codes of its own; classify has to bring them to the same Failure
// value so that callers need not know the engine. The statements run outside a transaction,
// because PostgreSQL would refuse the second one after the first had failed inside one.
TEST_P(Backends, FailuresAreClassifiedAlike)
{
    const Dialect& d = dialectOf();
    sql("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 1)");
    EXPECT_EQ(d.classify(errorOf("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 2)")),
              Failure::Constraint);
    EXPECT_EQ(d.classify(errorOf("SELECT * FROM tblNoSuchTable")), Failure::MissingTable);
    EXPECT_EQ(d.classify(QSqlError()), Failure::None);
}

TEST_P(Backends, ATransactionKeepsAllOfItsRowsOrNone)
{
    {
        // There is no commit in this block, so leaving the scope is what rolls the row back.
        Transaction tx;
        ASSERT_TRUE(tx.active()) << tx.lastError().text();
        EXPECT_TRUE(inTransaction());
        sql("INSERT INTO tblAct (act_nme) VALUES ('Rolled back')");
    }
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(scalar("SELECT count(*) FROM tblAct"), 0);
    {
        Transaction outer;
        sql("INSERT INTO tblAct (act_nme) VALUES ('Outer')");
        {
            Transaction inner;  // a savepoint
            ASSERT_TRUE(inner.active()) << inner.lastError().text();
            sql("INSERT INTO tblAct (act_nme) VALUES ('Inner')");
        }
        // The inner transaction has ended without a commit and taken back only its own row. The
        // outer one is still open, and its commit stores 'Outer' alone.
        ASSERT_TRUE(outer.commit()) << outer.lastError().text();
    }
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{"Outer"});
}

// A draw answers the first key of the block it reserved. After 1 and 2 have gone out singly, a
// draw of five answers 3 and reserves 3 to 7, so the last key stands at 7.
TEST_P(Backends, KeysRunFromOneOnePerRequest)
{
    NextKeys keys(database());
    KeyDraw d = keys.draw("TBLSONGS", 1);
    ASSERT_TRUE(d.result.ok()) << d.result.error;
    EXPECT_EQ(d.first, 1);
    EXPECT_EQ(keys.draw("TBLSONGS", 1).first, 2);
    d = keys.draw("TBLSONGS", 5);
    EXPECT_EQ(d.first, 3);
    EXPECT_EQ(keys.lastKey("TBLSONGS"), 7);
    EXPECT_EQ(keys.draw("TBLSETLISTS", 1).first, 1) << "every counter runs on its own";
}

// When a draw is given the table and its key column, numbers already stored there are skipped.
// With 1, 2 and 4 taken, the first draw gives 3 and the second passes over 4 and gives 5. The
// counter moves along with the skipped numbers and ends at 5.
TEST_P(Backends, AKeyStoredAlreadyIsPassedOver)
{
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (1, 1, 1, 1), (2, 1, 1, 2), "
        "(4, 1, 1, 3)");
    NextKeys keys(database());
    const KeyDraw d = keys.draw("TBLSETSONGS", 1, "tblSetSongs", "pksetsonid");
    ASSERT_TRUE(d.result.ok()) << d.result.error;
    EXPECT_EQ(d.first, 3);
    EXPECT_EQ(keys.draw("TBLSETSONGS", 1, "tblSetSongs", "pksetsonid").first, 5);
    EXPECT_EQ(keys.lastKey("TBLSETSONGS"), 5);
}

// A second connection of this process holds the counter in a write transaction: a draw waits its
// busy time-out and then reports the counter busy, and draws once the other has let go.
TEST_P(Backends, ACounterHeldByAnotherConnectionIsReportedBusy)
{
    NextKeys keys(database());
    ASSERT_EQ(keys.draw("TBLSONGS", 1).first, 1);
    const QSqlDatabase mine = database();
    {
        // A clone copies the connection's settings but not its open state, so it has to be opened
        // itself.
        QSqlDatabase other = QSqlDatabase::cloneDatabase(mine, QStringLiteral("other"));
        ASSERT_TRUE(other.open()) << other.lastError().text();
        {
            // The query has a block of its own so that it is gone before the connection is closed,
            // just as the connection object is gone before removeDatabase; Qt warns when a
            // connection is removed while still in use.
            QSqlQuery q(other);
            ASSERT_TRUE(q.exec(dialectOf(other).beginWriteSql())) << q.lastError().text();
            // Until the COMMIT this update holds the counter's row on PostgreSQL and the write
            // lock of the whole file on SQLite.
            ASSERT_TRUE(q.exec(QStringLiteral("UPDATE tblNextKeys SET iLastKey = 10 WHERE cTable = 'TBLSONGS'")))
                << q.lastError().text();
            // Both connections are driven from this one thread, so nothing can let go of the
            // counter while the draw waits. The wait can end only by the time-out, which is
            // therefore kept short.
            setBusyTimeout(200);
            EXPECT_EQ(busyTimeout(), 200);
            const KeyDraw busy = keys.draw("TBLSONGS", 1);
            EXPECT_EQ(busy.result.outcome, SqlOutcome::Busy) << busy.result.error;
            EXPECT_FALSE(inTransaction()) << "nothing stays open after a refused draw";
            ASSERT_TRUE(q.exec(QStringLiteral("COMMIT"))) << q.lastError().text();
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // The other connection's 10 is committed by now, so the next key is 11. The refused draw has
    // used up no number.
    EXPECT_EQ(keys.draw("TBLSONGS", 1).first, 11);
}

TEST_P(Backends, EightProcessesDrawDistinctKeysFromOneCounter)
{
    constexpr int kProcesses = 8;
    constexpr int kKeys = 500;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // On a server this setting leads the workers to the same database. For the file it is empty,
    // and the data folder passed as an argument says where the library is.
    env.insert(QStringLiteral("GW_DATABASE"), settingText);
    // Every worker finds the schema made; this process lets go of the file for them.
    closeDatabase();
    std::vector<std::unique_ptr<QProcess>> workers;
    // Every worker is started before the first is waited for, so their draws can overlap; waiting
    // inside this loop would run them one after another and test nothing.
    for (int i = 0; i < kProcesses; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(gwtest::binDir() + QStringLiteral("/newid_worker"),
                 {QStringLiteral("draw"), g().datapath, QStringLiteral("TBLSONGS"), QString::number(kKeys)});
        workers.push_back(std::move(p));
    }
    std::set<long long> keys;
    for (auto& p : workers) {
        // A failed ASSERT leaves the test and destroys the vector; QProcess then kills any worker
        // still running, so none is left behind.
        ASSERT_TRUE(p->waitForFinished(240000)) << "a worker did not finish";
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // A worker prints one key to a line. Splitting leaves an empty piece after the last line
        // break, which is skipped, and insert() answers false in its second part for a key seen
        // before.
        for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty()) {
                EXPECT_TRUE(keys.insert(line.trimmed().toLongLong()).second)
                    << "key handed out twice: " << line.toStdString();
            }
        }
    }
    // 8 x 500 gives 4000 distinct keys. With 1 the smallest and 4000 the largest there is no room
    // for a gap, so no key was lost either.
    EXPECT_EQ(keys.size(), static_cast<size_t>(kProcesses * kKeys));
    EXPECT_EQ(*keys.begin(), 1);
    EXPECT_EQ(*keys.rbegin(), kProcesses * kKeys);
}

// A client killed in the middle of a transaction of many rows leaves none of them, and holds
// nothing afterwards: the next writer goes ahead at once.
TEST_P(Backends, AClientKilledDuringAManyRowTransactionLeavesNoneOfItsRows)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GW_DATABASE"), settingText);
    // Unlike the test before, this process keeps its own connection open the whole time and reads
    // through it after the kill.
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(gwtest::binDir() + QStringLiteral("/newid_worker"),
                 {QStringLiteral("fill"), g().datapath, QStringLiteral("1000000")});
    // Killed once it has added a good many rows, long before it could have committed.
    QByteArray seen;
    // The output is gathered up because the awaited words may arrive split over two reads.
    while (!seen.contains("added 2000")) {
        ASSERT_TRUE(client.waitForReadyRead(30000)) << client.readAllStandardError().toStdString();
        seen += client.readAllStandardOutput();
    }
    // The client gets no chance to roll back, so undoing its rows is left entirely to the database
    // engine.
    client.kill();
    ASSERT_TRUE(client.waitForFinished(10000));
    // A normal exit here would mean the client had finished by itself before the kill, and the
    // test would have shown nothing.
    EXPECT_EQ(client.exitStatus(), QProcess::CrashExit);

    setBusyTimeout(10000);  // the server notices the lost client within moments
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs"), 0);
    NextKeys keys(database());
    // The draw shows that the counter is free, and the insert after it that the song table can be
    // written again.
    const KeyDraw d = keys.draw("TBLSONGS", 1);
    EXPECT_TRUE(d.result.ok()) << d.result.error;
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'After')");
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs"), 1);
}

// Runs every case above once per engine, with the engine's name at the end of the test's name, as
// in Backends/Backends.KeysRunFromOneOnePerRequest/SQLite.
GW_ON_BOTH_BACKENDS(Backends);
