// The structure of gigwright.db made from the shipped metadata, and its delete rules.

#include "storetest.h"

#include "store/engine/recnocolumn.h"
#include "store/engine/workspace.h"
#include "store/schema/metadata.h"

#include <QFile>

namespace {

using storetest::column;
using storetest::scalar;
using storetest::sql;

class SchemaTest : public ::testing::Test {
protected:
    // With false the database holds no tables yet. MaketableMakesOneTableWithItsIndexesAndRules
    // relies on this when it expects tblSongs to be the one table there is.
    storetest::DataFolder data{false};
};

TEST_F(SchemaTest, FirstOpenMakesEveryTableIndexAndTrigger)
{
    QString error;
    ASSERT_TRUE(gw::createSchema(&error)) << error;

    // The lists are compared whole, so a surplus name fails as well as a missing one. Order counts
    // too: capitals sort before small letters, which puts tblSetSongs ahead of tblSetlists.
    EXPECT_EQ(gw::liveTables(), (QStringList{"tblAct", "tblAttach", "tblNextKeys", "tblSetSongs", "tblSetlists",
                                             "tblSongs"}));
    EXPECT_EQ(gw::liveIndexes(), (QStringList{"act_nme", "act_pk", "ctable", "fksongid", "pksetid", "pksetsonid",
                                              "pksongid", "songtitle", "tblsetlists_act_fk", "tblsetsongs_fksetid",
                                              "tblsetsongs_fksongid", "tblsetsongs_set_song", "tblsetsongs_song_set",
                                              "tblsongs_act_fk", "tblsongs_list"}));
    EXPECT_EQ(gw::liveTriggers(), (QStringList{"tblact_delete", "tblsetlists_delete", "tblsongs_delete"}));

    // The song list export's thirteen fields come first, in the export's order.
    const QStringList songFields = column("PRAGMA table_info(tblSongs)", 1);
    EXPECT_EQ(songFields,
              (QStringList{"pksongid", "songtitle", "artist", "songlength", "keyof", "style", "tempo", "notes",
                           "isactive", "album", "releaseyr", "soloist", "leadvox", "act_fk", "fave_flg", "place_flg",
                           "pagebr_flg", "lyrics_txt", "tab_txt", "recno"}));
    EXPECT_EQ(column("PRAGMA table_info(tblNextKeys)", 2), (QStringList{"TEXT(15)", "INTEGER"}));
    EXPECT_EQ(column("PRAGMA index_list(tblNextKeys)", 2), QStringList{"1"}) << "ctable is unique";
    EXPECT_EQ(column("PRAGMA index_info(songtitle)", 2), QStringList{"songtitle"});

    // The act's key is assigned by the database from 1; a new song starts active, other flags off.
    sql("INSERT INTO tblAct (act_nme) VALUES ('First')");
    EXPECT_EQ(scalar("SELECT act_pk FROM tblAct"), 1);
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'Tune')");
    EXPECT_EQ(scalar("SELECT isactive FROM tblSongs"), 1);
    // One sum covers four defaults. act_fk belongs in it because 0 there marks a song of no act,
    // which the act's delete rule has to spare.
    EXPECT_EQ(scalar("SELECT fave_flg + place_flg + pagebr_flg + act_fk FROM tblSongs"), 0);
    sql("INSERT INTO tblSetlists (pksetid, setdesc) VALUES (1, 'Gig')");
    EXPECT_EQ(scalar("SELECT dcreated IS NULL FROM tblSetlists"), 1) << "an empty date is NULL";
}

TEST_F(SchemaTest, EnsureSchemaRestoresWhatIsMissingAndKeepsData)
{
    ASSERT_TRUE(gw::ensureSchema());
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (7, 'Kept')");
    // One loss of each kind, an index, a trigger and a whole table, is repaired by a single
    // ensureSchema() call, while song 7 in a table that was only partly damaged must come through.
    sql("DROP INDEX songtitle");
    sql("DROP TRIGGER tblsongs_delete");
    sql("DROP TABLE tblAttach");

    QString error;
    ASSERT_TRUE(gw::ensureSchema(&error)) << error;
    EXPECT_TRUE(gw::liveIndexes("tblSongs").contains("songtitle"));
    EXPECT_TRUE(gw::liveTriggers().contains("tblsongs_delete"));
    // The name is given in capitals on purpose: the lookup must find tblAttach whatever the case.
    EXPECT_TRUE(gw::tableExists("TBLATTACH"));
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs"), QStringList{"Kept"});
}

// A database made before the running orders' two-key indexes gains them when it is opened, with
// their fields in order, and keeps its rows.
TEST_F(SchemaTest, AnOlderDatabaseGainsTheRunningOrdersTwoKeyIndexes)
{
    ASSERT_TRUE(gw::ensureSchema());
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (1, 10, 20, 1)");
    const struct {
        const char* tag;
        QStringList fields;
    } cases[] = {
        {"tblsetsongs_set_song", {"fksetid", "fksongid"}},
        {"tblsetsongs_song_set", {"fksongid", "fksetid"}},
    };
    // Dropping both indexes from a current database gives the state of an older one. The row is
    // already in, so the indexes are built over existing data.
    for (const auto& c : cases)
        sql(QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(c.tag)));

    QString error;
    ASSERT_TRUE(gw::ensureSchema(&error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_TRUE(gw::liveIndexes("tblSetSongs").contains(QString::fromLatin1(c.tag)));
        // index_info lists fields by their position in the index. Both tags cover the same two
        // fields, so only this order tells them apart: fksetid first serves a search by set list,
        // fksongid first a search by song.
        EXPECT_EQ(column(QStringLiteral("PRAGMA index_info(%1)").arg(QString::fromLatin1(c.tag)), 2), c.fields);
    }
    EXPECT_EQ(column("SELECT fksongid FROM tblSetSongs"), QStringList{"20"});
    EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});
}

// Row identity is never reused: the newest row deleted, the next row added gets a number of
// its own, and cursors never see the record-number column as a field.
TEST_F(SchemaTest, RecordNumbersAreNeverReused)
{
    ASSERT_TRUE(gw::ensureSchema());
    // These are five of the six tables; tblNextKeys is not checked for a record number.
    for (const char* table : {"tblSongs", "tblSetlists", "tblSetSongs", "tblAttach", "tblAct"}) {
        const gw::TableMeta* meta = gw::shippedSchema().table(table);
        ASSERT_NE(meta, nullptr);
        ASSERT_FALSE(meta->recno.isEmpty()) << table;
        EXPECT_TRUE(gw::hasRecnoColumn(*meta)) << table;
    }
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'One')");
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (2, 'Two')");
    // The newest number is 2 here. A plain SQLite rowid is one above the highest left in the
    // table, so after the delete it would be 2 again; the new song must get more than that.
    const long long newest = scalar("SELECT max(rowid) FROM tblSongs");
    sql("DELETE FROM tblSongs WHERE pksongid = 2");
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (3, 'Three')");
    EXPECT_GT(scalar("SELECT recno FROM tblSongs WHERE pksongid = 3"), newest);
    sql("INSERT INTO tblAct (act_nme) VALUES ('A')");
    sql("INSERT INTO tblAct (act_nme) VALUES ('B')");
    sql("DELETE FROM tblAct WHERE act_pk = 2");
    sql("INSERT INTO tblAct (act_nme) VALUES ('C')");
    // A and B took 1 and 2. With B deleted, C still gets 3, so a key stored elsewhere for B can't
    // come to mean C.
    EXPECT_EQ(scalar("SELECT act_pk FROM tblAct WHERE act_nme = 'C'"), 3);

    gw::Workspace ws;
    gw::Cursor* songs = ws.openTable("tblSongs");
    ASSERT_NE(songs, nullptr);
    EXPECT_FALSE(songs->hasField("recno"));
    // In the table recno is a real column, the last of twenty. The cursor must hide it from its
    // fields and yet, as the check after last() shows, still give its value through recno().
    EXPECT_EQ(songs->fieldCount(), gw::shippedSchema().table("tblSongs")->fields.size());
    songs->last();
    EXPECT_EQ(songs->recno(), scalar("SELECT recno FROM tblSongs WHERE pksongid = 3"));
}

// A database made before the record numbers: its tables are rebuilt with them, every row keeping
// its number and values, columns and indexes of its own kept, the delete rules working again.
TEST_F(SchemaTest, AnOlderDatabaseGetsRecordNumbersAndKeepsEverything)
{
    // The mood column and its index are unknown to the metadata, so a rebuild that copied only the
    // described fields would lose them.
    sql("CREATE TABLE tblSongs (pksongid INTEGER DEFAULT 0, songtitle TEXT(50) DEFAULT '', mood TEXT(10))");
    sql("INSERT INTO tblSongs (pksongid, songtitle, mood) VALUES (1, 'One', 'calm')");
    sql("INSERT INTO tblSongs (pksongid, songtitle, mood) VALUES (2, 'Two', 'wild')");
    sql("INSERT INTO tblSongs (pksongid, songtitle, mood) VALUES (3, 'Three', 'odd')");
    // The delete leaves a gap, so the rows are numbered 1 and 3. A rebuild that numbered afresh
    // would make them 1 and 2 and fail the comparison.
    sql("DELETE FROM tblSongs WHERE pksongid = 2");
    sql("CREATE INDEX by_mood ON tblSongs (mood)");
    sql("CREATE TABLE tblSetSongs (pksetsonid INTEGER, fksetid INTEGER, fksongid INTEGER, norder INTEGER)");
    sql("INSERT INTO tblSetSongs VALUES (1, 1, 3, 1)");
    // This reads rowid because recno does not exist yet. The strings are "1:1:One:calm" and
    // "3:3:Three:odd", and the same expression with recno in place of rowid must give them again
    // after the rebuild.
    const QStringList before = column("SELECT rowid || ':' || pksongid || ':' || songtitle || ':' || mood FROM tblSongs");

    QString error;
    ASSERT_TRUE(gw::ensureSchema(&error)) << error;
    EXPECT_TRUE(gw::hasRecnoColumn(*gw::shippedSchema().table("tblSongs")));
    EXPECT_TRUE(gw::hasRecnoColumn(*gw::shippedSchema().table("tblSetSongs")));
    EXPECT_EQ(column("SELECT recno || ':' || pksongid || ':' || songtitle || ':' || mood FROM tblSongs"), before);
    EXPECT_EQ(column("SELECT isactive FROM tblSongs"), (QStringList{"1", "1"})) << "fields it lacked take defaults";
    EXPECT_TRUE(gw::liveIndexes("tblSongs").contains("by_mood"));
    EXPECT_TRUE(gw::liveIndexes("tblSongs").contains("songtitle"));
    EXPECT_EQ(gw::liveTriggers(), (QStringList{"tblact_delete", "tblsetlists_delete", "tblsongs_delete"}));
    // The rebuild must leave no table of this name behind.
    EXPECT_FALSE(gw::tableExists("tblSongs_gwrebuild"));

    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (4, 'Four')");
    // The highest number carried over is 3, so counting has to go on from there and not from the
    // number of rows, which would give 3 a second time.
    EXPECT_EQ(scalar("SELECT recno FROM tblSongs WHERE pksongid = 4"), 4);
    sql("DELETE FROM tblSongs WHERE pksongid = 3");
    // The one running order entry points to song 3, so it goes only if the trigger was put back on
    // the rebuilt table.
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSetSongs"), 0) << "the song's delete rule runs";
    ASSERT_TRUE(gw::ensureSchema(&error)) << error << " (a second run finds nothing to rebuild)";
    EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});
}

TEST_F(SchemaTest, MaketableMakesOneTableWithItsIndexesAndRules)
{
    QString error;
    // The request is in capitals, but the table is made under the metadata's spelling, as the next
    // check shows.
    ASSERT_TRUE(gw::maketable("TBLSONGS", &error)) << error;
    EXPECT_EQ(gw::liveTables(), QStringList{"tblSongs"});
    EXPECT_EQ(gw::liveIndexes(), (QStringList{"pksongid", "songtitle", "tblsongs_act_fk", "tblsongs_list"}));
    // The rule is made although the tables it clears are absent: SQLite looks up the tables in a
    // trigger's body when it fires, not when it is created. Deleting a song would fail until they
    // exist.
    EXPECT_EQ(gw::liveTriggers(), QStringList{"tblsongs_delete"});
    EXPECT_TRUE(gw::maketable("tblsongs")) << "an existing table is left as it is";

    EXPECT_FALSE(gw::maketable("TBLNOSUCH", &error));
    EXPECT_EQ(error, "No metadata describes the table TBLNOSUCH.");
    EXPECT_FALSE(gw::tableExists("TBLNOSUCH"));
}

TEST_F(SchemaTest, DeleteRulesCascadeInTheDatabase)
{
    ASSERT_TRUE(gw::ensureSchema());
    sql("INSERT INTO tblAct (act_nme) VALUES ('Doomed'), ('Other')");  // keys 1 and 2
    sql("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (10, 'Doomed song', 1), (11, 'Other song', 2), "
        "(12, 'Any act', 0), (13, 'Other song 2', 2)");
    sql("INSERT INTO tblSetlists (pksetid, setdesc, act_fk) VALUES (100, 'Doomed gig', 1), (101, 'Other gig', 2)");
    // The doomed act's song also stands, twice, in the other act's set list.
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES "
        "(1000, 100, 10, 1), (1001, 100, 12, 2), (1002, 101, 10, 1), (1003, 101, 11, 2), (1004, 101, 10, 3), "
        "(1005, 101, 12, 4), (1006, 101, 13, 5)");
    sql("INSERT INTO tblAttach (fksongid, attach_txt) VALUES (10, '/a.mp3'), (11, '/b.mp3'), (13, '/c.mp3')");

    // Act 1 takes set list 100 and song 10 with it. Entries 1000 and 1001 go with the set list,
    // 1002 and 1004 with the song, which leaves 1003, 1005 and 1006; of the attachments only
    // /a.mp3 goes.
    sql("DELETE FROM tblAct WHERE act_pk = 1");
    EXPECT_EQ(column("SELECT pksetid FROM tblSetlists ORDER BY 1"), QStringList{"101"});
    EXPECT_EQ(column("SELECT pksongid FROM tblSongs ORDER BY 1"), (QStringList{"11", "12", "13"}))
        << "a song of no act survives";
    EXPECT_EQ(column("SELECT pksetsonid FROM tblSetSongs ORDER BY 1"), (QStringList{"1003", "1005", "1006"}))
        << "the act's set list lost its entries, the other set list lost the act's song";
    EXPECT_EQ(column("SELECT attach_txt FROM tblAttach ORDER BY 1"), (QStringList{"/b.mp3", "/c.mp3"}));

    // Song 11 stands in entry 1003 and owns /b.mp3, so both go. Songs 12 and 13 keep theirs.
    sql("DELETE FROM tblSongs WHERE pksongid = 11");
    EXPECT_EQ(column("SELECT pksetsonid FROM tblSetSongs ORDER BY 1"), (QStringList{"1005", "1006"}));
    EXPECT_EQ(column("SELECT attach_txt FROM tblAttach"), QStringList{"/c.mp3"});

    sql("DELETE FROM tblSetlists WHERE pksetid = 101");
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSetSongs"), 0);
    // Entries 1005 and 1006 went with set list 101, but the songs they named, 12 and 13, remain:
    // the rule runs from a set list to its entries and no further.
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs"), 2) << "a set list takes no songs";
}

TEST(SchemaFile, NotADatabaseFailsClearlyAndIsLeftUntouched)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    QByteArray garbage(4096, '\0');
    // The bytes run 11, 48, 85 and so on, so the file can't begin with the header text SQLite
    // looks for. The pattern is fixed, which lets the file be compared byte for byte afterwards.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 37 + 11) & 0xff);
    gwtest::writeAll(gw::databasePath(), garbage);

    QString error;
    EXPECT_FALSE(gw::openDatabase(gw::databasePath(), &error));
    EXPECT_TRUE(error.contains("not a database")) << error;
    EXPECT_FALSE(gw::databaseOpen());
    // After a refused open there is no database to work on, so ensureSchema() must report that and
    // not make a new file over the old one.
    EXPECT_FALSE(gw::ensureSchema(&error));
    EXPECT_EQ(error, "The database is not open.");
    EXPECT_EQ(gwtest::readAll(gw::databasePath()), garbage);
    // SQLite puts these files beside a database when it writes to it; their absence shows that no
    // write was begun.
    EXPECT_FALSE(QFile::exists(gw::databasePath() + "-wal"));
    EXPECT_FALSE(QFile::exists(gw::databasePath() + "-journal"));
}

TEST(SchemaFile, ShippedFilesParseAndAreInstalledWhenMissing)
{
    ASSERT_EQ(gw::shippedSchemaError(), "");
    gwtest::WorkFolder folder;
    folder.makeFolders();
    // The text is not valid metadata, so the last check shows that installing goes by whether the
    // file exists, not by what is in it.
    gwtest::writeAll(gw::g().datapath + "/IndexMetaData", "mine");
    ASSERT_TRUE(gw::installMetadataFiles(gw::g().datapath));
    EXPECT_EQ(gwtest::readAll(gw::g().datapath + "/TableMetaData"), gw::shippedText("TableMetaData").toUtf8());
    EXPECT_EQ(gwtest::readAll(gw::g().datapath + "/gengigwrightdb.krt"),
              gw::shippedText("gengigwrightdb.krt").toUtf8());
    EXPECT_EQ(gwtest::readAll(gw::g().datapath + "/IndexMetaData"), "mine") << "an existing copy is kept";
}

TEST(SchemaFile, MalformedMetadataNamesTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case tableCases[] = {
        {"tblA | f | text | 10 |", "line 1: expected 6 columns, found 5"},
        {"# c\ntblA | f | blob | 0 | | x", "line 2: unknown type \"blob\""},
        {"tblA | f | text | 0 | | x", "line 1: a text field has a width above 0, other fields 0"},
        {"tblA | f | integer | 4 | | x", "line 1: a text field has a width above 0, other fields 0"},
        {"tblA | f g | integer | 0 | | x", "line 1: table and field names are letters, digits and _"},
        {"tblA | f | integer | 0 | default=x | x", "line 1: a numeric default must be a number"},
        {"tblA | f | integer | 0 | | x\ntblA | f | flag | 0 | | x", "line 2: field f is listed twice"},
        {"tblA | f | integer | 0 | | x\ntblB | g | flag | 0 | | x\ntblA | h | flag | 0 | | x",
         "line 3: the fields of tblA are not together"},
        {"", "no tables"},
    };
    for (const Case& c : tableCases) {
        QList<gw::TableMeta> tables;
        QString error;
        EXPECT_FALSE(gw::parseTableMetaData(QString::fromUtf8(c.text), &tables, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    QList<gw::TableMeta> tables;
    QString error;
    // The other two parsers check names against a table list, so one valid table with the single
    // field f is parsed first and serves all the cases below.
    ASSERT_TRUE(gw::parseTableMetaData("tblA | f | integer | 0 | | x", &tables, &error)) << error;
    // Tags are compared without regard to case, as SQLite does with index names, so t and T clash.
    const Case indexCases[] = {
        {"t | tblB | f | unique", "line 1: unknown table tblB"},
        {"t | tblA | g | unique", "line 1: tblA has no field g"},
        {"t | tblA | f | primary", "line 1: kind is unique or regular"},
        {"t | tblA | f | unique\nT | tblA | f | regular", "line 2: tag T is listed twice"},
    };
    for (const Case& c : indexCases) {
        QList<gw::IndexMeta> indexes;
        EXPECT_FALSE(gw::parseIndexMetaData(QString::fromUtf8(c.text), tables, &indexes, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // The last case has a semicolon inside the trigger's body; that one does not end the
    // statement, which needs its END.
    const Case procCases[] = {
        {"DROP TABLE tblA;", "line 1: only CREATE TRIGGER statements belong here"},
        {"-- c\nCREATE TRIGGER x AFTER DELETE ON tblZ BEGIN SELECT 1; END;",
         "line 2: trigger x is on unknown table tblZ"},
        {"CREATE TRIGGER x AFTER DELETE ON tblA BEGIN SELECT 1;", "line 1: the last statement does not end"},
    };
    for (const Case& c : procCases) {
        QList<gw::TriggerMeta> triggers;
        EXPECT_FALSE(gw::parseStoredProcedures(QString::fromUtf8(c.text), tables, &triggers, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

} // namespace
