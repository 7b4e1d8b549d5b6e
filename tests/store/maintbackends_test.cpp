// The structure check, the index rebuild and the pack on either engine: the library damaged on
// purpose is brought back to its shipped structure with every row and value it held, and the
// work is refused while another user shares the library.

#include "backendfixture.h"
#include "maintfixture.h"
#include "storetest.h"

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "store/schema/dbcmaint.h"
#include "store/schema/metabuild.h"
#include "store/schema/validatedb.h"
#include "store/dialect.h"
#include "store/schema/metadata.h"
#include "store/schema/schema.h"
#include "store/schema/structurecheck.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>

using namespace gw;

namespace {

// Runs the structure check, the index rebuild with its pack, the validation log and the metadata
// build on the engine under test, an SQLite file or a database server. Each test damages or
// extends the live library with SQL, runs the work, then reads the live structure and rows back to
// compare them with the shipped schema or with a list taken before. Scripted dialogs record the
// messages, so a test can also check what the user is told. Each dbcmaint object lives in an inner
// block and is gone before the results are read.
class MaintOnBothEngines : public storetest::BackendTest {
protected:
    void SetUp() override
    {
        storetest::BackendTest::SetUp();
        // A failed assertion leaves only SetUp, not its caller, so code that calls SetUp itself
        // has to ask HasFatalFailure afterwards.
        ASSERT_TRUE(installMetadataFiles(g().datapath));
    }

    void run(const QString& sql) { storetest::sql(sql); }

    // A library of its own for each case of a table: a new file, or a new server database.
    void fresh()
    {
        // The connection is closed before its file is removed, or it would go on using the deleted
        // file. TearDown does not run between the cases of one test, so this method does that work
        // itself.
        closeDatabase();
        // The pattern also takes the side files named after the database, such as a -wal file,
        // which must not be left beside a new database of the same name.
        for (const QString& f : QDir(g().datapath).entryList({"gigwright*"}, QDir::Files))
            QFile::remove(QDir(g().datapath).filePath(f));
        SetUp();
    }

    // A small library: an act, three songs of it, a set list holding two of them.
    void addRows()
    {
        run("INSERT INTO tblAct (act_pk, act_nme) VALUES (7, 'The Band')");
        // 'Ann Longname' is exactly 12 characters long, so it still fits when the artist column
        // has been narrowed to VARCHAR(12) before the rows go in. A longer name would be refused
        // there by the server.
        run("INSERT INTO tblSongs (pksongid, songtitle, artist, act_fk) VALUES (1, 'First', 'Ann Longname', 7)");
        run("INSERT INTO tblSongs (pksongid, songtitle, artist, act_fk) VALUES (2, 'Second', 'Bob', 7)");
        // This row holds the edge values, a NULL artist and an act_fk of 0, which a change of
        // column type must carry over unchanged.
        run("INSERT INTO tblSongs (pksongid, songtitle, artist, act_fk) VALUES (3, 'Third', NULL, 0)");
        run("INSERT INTO tblSetlists (pksetid, act_fk) VALUES (11, 7)");
        // Two entries for two different songs let the delete rule be seen taking one and leaving
        // the other.
        run("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid) VALUES (21, 11, 1)");
        run("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid) VALUES (22, 11, 2)");
    }

    static QStringList songs()
    {
        // Joining the values as text makes act_fk read the same whether it is stored as 7 or '7',
        // so lists taken before and after a type change can be compared. A song with record number
        // 1 gives 1:1:First:Ann Longname:7. COALESCE is needed because one NULL would turn the
        // whole joined line into NULL.
        return storetest::column("SELECT recno || ':' || pksongid || ':' || songtitle || ':' || COALESCE(artist, '-') || "
                                 "':' || act_fk FROM tblSongs ORDER BY recno");
    }

    // What the shipped structure asks for and the library lacks: tables, index tags, delete rules.
    static QStringList missingParts()
    {
        // The comparison goes one way: extra parts in the library and columns of the wrong type
        // are not reported, so types need the separate look through declared().
        QStringList missing;
        const SchemaMeta& shipped = shippedSchema();
        for (const TableMeta& table : shipped.tables) {
            // A missing table is reported once, and its tags, rules and fields are then skipped.
            if (!tableExists(table.name)) {
                missing << "table " + table.name;
                continue;
            }
            // Names are compared without regard to case because a server may fold unquoted names
            // to lower case.
            const QStringList indexes = liveIndexes(table.name);
            for (const IndexMeta& index : shipped.indexesOf(table.name)) {
                if (!indexes.contains(index.tag, Qt::CaseInsensitive))
                    missing << "index " + index.tag;
            }
            const QStringList rules = liveTriggers(table.name);
            for (const TriggerMeta& rule : shipped.triggersOf(table.name)) {
                if (!rules.contains(rule.name, Qt::CaseInsensitive))
                    missing << "rule " + rule.name;
            }
            for (const FieldMeta& f : table.fields) {
                bool found = false;
                for (const LiveColumn& c : liveColumnsOf(table.name))
                    found = found || c.name.compare(f.name, Qt::CaseInsensitive) == 0;
                if (!found)
                    missing << "field " + table.name + "." + f.name;
            }
        }
        return missing;
    }

    // Gives the column type as the live database declares it, or an empty string when the column
    // is absent, so a comparison with a real type then fails.
    static QString declared(const QString& table, const QString& field)
    {
        for (const LiveColumn& c : liveColumnsOf(table)) {
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return c.declared;
        }
        return {};
    }
};

// Remakes an SQLite table from its shipped definition changed in one point (rows are lost).
void remakeOnFile(const QString& table, const std::function<void(TableMeta&)>& change)
{
    // The change is made on a copy, so the shipped schema stays as it was. Dropping the table also
    // drops its indexes and triggers and only the table is made again, so the check has those to
    // bring back as well.
    mainttest::remakeTable(table, mainttest::tableSqlWith(table, change));
}

// One case of the damage table: the same fault made in the way each engine needs, with flags that
// tell the test when to add rows and whether missingParts() can see the damage.
struct Damage {
    const char* name;
    // The damage, on the embedded file and on a server.
    std::function<void()> onFile;
    std::function<void()> onServer;
    bool rowsAfterDamage;  // the rows are added after the damage (a remade table holds none)
    bool partMissing;      // the damage leaves a table, tag, rule or field missing
};

} // namespace

TEST_P(MaintOnBothEngines, TheStructureCheckMendsEachDamageKeepingEveryValue)
{
    // Wraps a statement so that it runs later, once the case has its own library. Only the pointer
    // is captured, which holds because the callers pass string literals.
    const auto sql = [](const char* text) { return [text] { storetest::sql(text); }; };
    // The positions are looked up by name, so the cases below do not depend on the order of the
    // fields.
    const int actFk = shippedSchema().table("tblSongs")->fieldIndex("act_fk");
    const int artist = shippedSchema().table("tblSongs")->fieldIndex("artist");
    // The first four cases remove a part from a library that already has its rows. The last two
    // change a column type and get their rows afterwards, since remaking the table on the file
    // empties it.
    const Damage cases[] = {
        {"a missing index tag", sql("DROP INDEX songtitle"), sql("DROP INDEX songtitle"), false, true},
        {"a missing field", sql("ALTER TABLE tblAct DROP COLUMN rpt_nme"), sql("ALTER TABLE tblAct DROP COLUMN rpt_nme"),
         false, true},
        {"a missing table", sql("DROP TABLE tblAttach"), sql("DROP TABLE tblAttach"), false, true},
        {"a missing delete rule", sql("DROP TRIGGER tblsongs_delete"),
         [] {
             // On the server the rule is a trigger and a function. The trigger goes first, because
             // the function cannot be dropped while a trigger depends on it.
             storetest::sql("DROP TRIGGER tblsongs_delete ON tblsongs");
             storetest::sql("DROP FUNCTION tblsongs_delete_rule()");
         },
         false, true},
        {"a whole number stored as text",
         [=] {
             remakeOnFile("tblSongs", [=](TableMeta& t) {
                 // Type, width and default change together, so the text column does not keep the
                 // default shipped for the whole number.
                 t.fields[actFk].type = FieldType::Text;
                 t.fields[actFk].width = 10;
                 t.fields[actFk].defaultValue = QString();
             });
         },
         sql("ALTER TABLE tblsongs ALTER COLUMN act_fk TYPE TEXT USING CAST(act_fk AS TEXT)"), true, false},
        {"a text narrower than its metadata",
         [=] { remakeOnFile("tblSongs", [=](TableMeta& t) { t.fields[artist].width = 12; }); },
         sql("ALTER TABLE tblsongs ALTER COLUMN artist TYPE VARCHAR(12)"), true, false},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // A failure inside fresh() has only left SetUp; without this test the case would go on
        // with no usable library.
        if (HasFatalFailure())
            return;
        if (!c.rowsAfterDamage)
            addRows();
        (onServer() ? c.onServer : c.onFile)();
        if (c.rowsAfterDamage)
            addRows();
        // Taken after the damage and before the check, so it is exactly what the check finds and
        // has to keep.
        const QStringList before = songs();
        ASSERT_EQ(before.size(), 3);
        // Proves that the damage was done, or the check could pass with nothing to mend. The type
        // cases are left out because missingParts() does not look at types.
        if (c.partMissing) {
            ASSERT_FALSE(missingParts().isEmpty()) << "the damage did not take";
        }

        ScopedScriptedDialogs dialogs;
        {
            dbcmaint maint(databasePath(), "gengigwrightdb.krt");
            maint.tnMode = 2;
            EXPECT_TRUE(maint.checktablestructures());
        }
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(dialogs->messages().empty()) << dialogs->messages().front().text;
        EXPECT_EQ(missingParts(), QStringList());
        EXPECT_EQ(songs(), before) << "every row keeps its record number and its values";
        EXPECT_EQ(storetest::column("SELECT act_nme FROM tblAct"), QStringList{"The Band"});
        EXPECT_EQ(declared("tblSongs", "act_fk"), "INTEGER");
        // The two engines declare the same field differently: the file keeps the width in the type
        // name, the server has plain TEXT.
        EXPECT_EQ(declared("tblSongs", "artist"), onServer() ? "TEXT" : "TEXT(25)");
        // The delete rules work: a song deleted takes its set list entry with it.
        run("DELETE FROM tblSongs WHERE pksongid = 1");
        // Entry 21 belongs to song 1 and goes with it; entry 22 belongs to song 2 and is the one
        // left.
        EXPECT_EQ(storetest::scalar("SELECT COUNT(*) FROM tblSetSongs WHERE fksongid = 1"), 0);
        EXPECT_EQ(storetest::scalar("SELECT COUNT(*) FROM tblSetSongs"), 1);
    }
}

TEST_P(MaintOnBothEngines, AFieldWhoseValuesWouldNotSurviveStopsTheCheckAndNothingChanges)
{
    // On a server these rows stay and are converted with the column. On the file the remake below
    // loses the songs, so two of them are put in again.
    addRows();
    if (onServer())
        run("ALTER TABLE tblsongs ALTER COLUMN act_fk TYPE TEXT USING CAST(act_fk AS TEXT)");
    else
        remakeOnFile("tblSongs", [](TableMeta& t) {
            const int i = t.fieldIndex("act_fk");
            t.fields[i].type = FieldType::Text;
            t.fields[i].width = 10;
        });
    if (!onServer()) {
        run("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (1, 'First', '7')");
        run("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (2, 'Second', '7')");
    }
    // Of the values now stored as text only this one is not a whole number, which is why the
    // message counts 1 on both engines, though the server has three songs and the file two.
    run("UPDATE tblSongs SET act_fk = 'seven' WHERE pksongid = 2");
    // A second damage, on another table, that the check could have mended. The index still being
    // absent at the end shows that the refusal undid or held back the whole check.
    run("DROP INDEX act_nme");
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(databasePath(), "gengigwrightdb.krt");
        maint.tnMode = 2;
        EXPECT_FALSE(maint.checktablestructures());
    }
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "The field TBLSONGS.ACT_FK cannot take its new type without losing data: 1 of "
                                           "its values are not whole numbers. The structure check changed nothing.");
    EXPECT_EQ(dialogs->messages()[0].title, "Structure Check Stopped");
    EXPECT_EQ(dialogs->messages()[0].icon, MsgIcon::Stop);
    EXPECT_EQ(storetest::column("SELECT act_fk FROM tblSongs WHERE pksongid = 2"), QStringList{"seven"});
    EXPECT_FALSE(liveIndexes("tblAct").contains("act_nme", Qt::CaseInsensitive)) << "a part of the check was kept";
    EXPECT_EQ(liveTriggers("tblAct").size(), 1) << "the delete rules dropped for the check came back";
}

TEST_P(MaintOnBothEngines, TheRebuildMakesEveryTagAgainAndPacksTheLibrary)
{
    addRows();
    run("DROP INDEX songtitle");
    run("DROP INDEX tblsongs_list");
    // Adds 300 songs, keys 100 to 399, with 500 characters of notes each. Deleting them again
    // leaves unused space for the pack to give back, and the three songs of addRows().
    for (int i = 100; i < 400; ++i)
        run(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, notes) VALUES (%1, 'Song', '%2')")
                .arg(i)
                .arg(QString(500, QChar('x'))));
    run("DELETE FROM tblSongs WHERE pksongid >= 100");
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(databasePath(), "gengigwrightdb.krt");
        maint.tnMode = 3;  // all tables, then the pack
        EXPECT_TRUE(maint.rebuildindexes());
    }
    EXPECT_TRUE(dialogs->messages().empty()) << dialogs->messages().front().text;
    EXPECT_EQ(missingParts(), QStringList());
    EXPECT_EQ(songs().size(), 3);
    // The two counts are equal only when no row of the log has a NULL time.
    EXPECT_EQ(storetest::scalar("SELECT COUNT(*) FROM optimizlog WHERE lasttime IS NOT NULL"),
              storetest::scalar("SELECT COUNT(*) FROM optimizlog"))
        << "every table's rebuild time is kept";
    // The pack shows differently on each engine: the server counts the vacuums asked for by hand,
    // under the table's lower case name, while a packed SQLite file has no free pages left.
    if (onServer())
        EXPECT_GT(storetest::scalar("SELECT vacuum_count FROM pg_stat_user_tables WHERE relname = 'tblsongs'"), 0);
    else
        EXPECT_EQ(storetest::scalar("PRAGMA freelist_count"), 0);
}

TEST_P(MaintOnBothEngines, AnotherUserOfTheLibraryKeepsTheCheckAndTheRebuildOut)
{
    // Gives the check and the rebuild something to mend, so the tag still being absent afterwards
    // shows that neither did any work.
    run("DROP INDEX songtitle");
    // On a server the other user is another computer: a data folder of its own, the same library.
    QTemporaryDir otherFolder;
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Hands the peer process the database setting of this test, so both open the same library even
    // when their data folders differ.
    env.insert("GW_DATABASE", settingText);
    peer.setProcessEnvironment(env);
    peer.start(gwtest::binDir() + "/newid_worker", {"share", onServer() ? otherFolder.path() : g().datapath, "60000"});
    // The peer must have said that it shares the library before the work starts, or the check
    // could get exclusive use first.
    ASSERT_TRUE(peer.waitForReadyRead(15000));
    ASSERT_EQ(peer.readLine().trimmed(), "shared");
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(databasePath(), "gengigwrightdb.krt");
        EXPECT_FALSE(maint.checktablestructures());
        EXPECT_FALSE(maint.rebuildindexes());
    }
    // The peer is released before the assertions that can leave the test early.
    peer.write("go\n");
    peer.waitForFinished(10000);
    // Each refused call shows one message, so the first belongs to the check and the second to the
    // rebuild.
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[0].text,
              "Could not create database. Please be sure all users are out of the application and try again.");
    EXPECT_EQ(dialogs->messages()[0].title, "Could Not Create Database");
    EXPECT_EQ(dialogs->messages()[1].text, "Could not open the Database for exclusive use--please ask other users to exit "
                                           "the application and try again.");
    EXPECT_EQ(dialogs->messages()[1].title, "Could Not Open Database Exclusively");
    EXPECT_FALSE(liveIndexes("tblSongs").contains("songtitle", Qt::CaseInsensitive));
    EXPECT_FALSE(QFile::exists(QDir(g().datapath).filePath(kPrecheckCopy)));
}

TEST_P(MaintOnBothEngines, WorkOnTheFileAloneSaysWhyItDoesNothingOnAServer)
{
    const QString log = QDir(g().datapath).filePath("validatedb.log");
    // A fixed afternoon time shows the twelve-hour form: 14:05:09 on 21 December 2015 is written
    // as 12/21/2015 02:05:09 PM.
    const QDateTime when(QDate(2015, 12, 21), QTime(14, 5, 9));
    ASSERT_TRUE(writeValidationLog(log, when));
    const QString report = QString::fromUtf8(gwtest::readAll(log));
    EXPECT_EQ(report, "Validation of " + database().databaseName() + " on 12/21/2015 02:05:09 PM\r\n"
                          + (onServer() ? "The library is on a database server: there is no file of it here to check.\r\n"
                                        : "ok\r\n"));

    const QString indexMeta = QDir(g().datapath).filePath("IndexMetaData");
    // Kept to show that on a server the metadata file is left byte for byte as it was.
    const QByteArray before = gwtest::readAll(indexMeta);
    // This index is not in the shipped structure, so finding it in the written file shows that the
    // metadata was read from the live library.
    run("CREATE INDEX mine ON tblSongs (artist)");
    ScopedScriptedDialogs dialogs;
    // Declared outside the block, so the result outlives the dbcmaint object.
    bool built = false;
    {
        dbcmaint maint(databasePath(), "gengigwrightdb.krt");
        built = buildindexmetadata(maint);
    }
    if (onServer()) {
        EXPECT_FALSE(built);
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages()[0].text, "The metadata is built from a reference database in the file gigwright.db. "
                                               "The library is on a database server: nothing was written.");
        EXPECT_EQ(dialogs->messages()[0].title, "Build Metadata");
        EXPECT_EQ(dialogs->messages()[0].icon, MsgIcon::Information);
        EXPECT_EQ(gwtest::readAll(indexMeta), before);
    } else {
        EXPECT_TRUE(built);
        EXPECT_TRUE(gwtest::readAll(indexMeta).contains("mine | tblSongs | artist | regular"));
    }
}

// A TEST_P body runs only when its suite is given parameters, so the tests above depend on this
// line.
GW_ON_BOTH_BACKENDS(MaintOnBothEngines);
