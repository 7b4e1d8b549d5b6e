// The structure check on small data folders damaged in one point each: afterwards the database has
// the structure of a fresh one, and every row and value it held is still there.

#include "core/scripteddialogs.h"
#include "maintfixture.h"

#include <QRegularExpression>

#include <functional>

using namespace gw;
using namespace mainttest;

namespace {

QString dbFile()
{
    return databasePath();
}

// What a fresh data folder holds after the check: the structure every case must reach.
QStringList referenceStructure(MaintFolder& folder)
{
    // The check itself runs once on the undamaged folder, so anything it changes even there is
    // already part of the reference and does not count against a case.
    folder.reopen();
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
    EXPECT_TRUE(maint.checktablestructures());
    return structureDump();
}

// One kind of damage and what must come of it. The test runs damage, then the check, compares the
// structure with the reference as changed by differences, and calls afterwards last, on the
// checked database.
struct Case {
    // Also becomes the name of the generated test, so it must be unique and made of letters and
    // digits without spaces.
    const char* name;
    // Usually puts in rows as well. They are in place before the test takes its snapshots, so they
    // count among the values that must survive.
    std::function<void(MaintFolder&)> damage;
    // Lines of the reference structure this case keeps otherwise (a field wider than asked for,
    // a field of the user's), as pairs of reference line and line it has instead ("" for none).
    std::vector<std::pair<QString, QString>> differences;
    std::function<void()> afterwards;
};

// The keys 1, 2 and 5 leave a gap, so renumbering during a rebuild would show. The second name has
// exactly 20 characters and just fills a field of that width.
void addActs()
{
    exec("INSERT INTO tblAct (act_pk, act_nme, rpt_nme) VALUES (1, 'The Quiet Ones', 'rptSetlist')");
    exec("INSERT INTO tblAct (act_pk, act_nme, rpt_nme) VALUES (2, 'Twenty Characters Ab', '')");
    exec("INSERT INTO tblAct (act_pk, act_nme, rpt_nme) VALUES (5, 'Late Act', '')");
}

// Adds two songs to set 7, with song keys 101 and 102. The order values are passed as text so that
// the same helper serves while norder is a text field and while it is a number, where SQLite turns
// '1' into 1.
void addSetSongs(const QString& norder1 = "1", const QString& norder2 = "2")
{
    QSqlQuery q(database());
    q.prepare("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, 7, ?, ?)");
    for (const auto& [key, order] : {std::pair{1, norder1}, std::pair{2, norder2}}) {
        // Values bind by position, so these three calls must follow the order of the question
        // marks; the set key 7 is written into the statement.
        q.addBindValue(key);
        q.addBindValue(100 + key);
        q.addBindValue(order);
        // A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

// Field indexes in the lambdas count from 0 in the table's metadata: act_nme is 1 and rpt_nme is 2
// in tblAct, norder is 3 in tblSetSongs and songlength is 3 in tblSongs. Reordering the metadata
// would aim the damage at other fields.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"TableMissing",
         [](MaintFolder&) { exec("DROP TABLE tblSetSongs"); },
         {},
         [] { EXPECT_EQ(columnValues("tblSetSongs", "pksetsonid"), QStringList()); }},
        {"FieldMissing",
         [](MaintFolder&) {
             remakeTable("tblAct", tableSqlWith("tblAct", [](TableMeta& t) { t.fields.removeAt(2); }));
             // The row is stored while rpt_nme does not exist, so the empty text read later can
             // come only from the field the check adds.
             exec("INSERT INTO tblAct (act_pk, act_nme) VALUES (3, 'No Layout')");
         },
         {},
         [] {
             EXPECT_EQ(columnValues("tblAct", "act_nme"), QStringList({"No Layout"}));
             EXPECT_EQ(columnValues("tblAct", "rpt_nme"), QStringList({""}));
         }},
        {"FieldTooNarrowIsWidened",
         [](MaintFolder&) {
             // Narrower than the 50 the reference asks for, with one name that fills all 20
             // characters.
             remakeTable("tblAct", tableSqlWith("tblAct", [](TableMeta& t) { t.fields[1].width = 20; }));
             addActs();
         },
         {},
         [] {
             EXPECT_EQ(columnValues("tblAct", "act_nme"), QStringList({"The Quiet Ones", "Twenty Characters Ab", "Late Act"}));
             // The old keys, gap included, show that the rows were carried over and not numbered
             // afresh.
             EXPECT_EQ(columnValues("tblAct", "act_pk"), QStringList({"1", "2", "5"}));
         }},
        {"FieldTooWideKeepsItsWidth",
         [](MaintFolder&) {
             // Wider than the reference's 50 and holding a value of 70 characters. Narrowing the
             // field would cost 20 of them, so the expected line keeps TEXT(80).
             remakeTable("tblAct", tableSqlWith("tblAct", [](TableMeta& t) { t.fields[1].width = 80; }));
             exec(QStringLiteral("INSERT INTO tblAct (act_pk, act_nme) VALUES (1, '%1')").arg(QString(70, 'w')));
         },
         {{"column tblAct.act_nme #1 TEXT(50) pk=0 default=''", "column tblAct.act_nme #1 TEXT(80) pk=0 default=''"}},
         [] { EXPECT_EQ(columnValues("tblAct", "act_nme"), QStringList({QString(70, 'w')})); }},
        {"FieldOfAnotherTypeIsConverted",
         [](MaintFolder&) {
             remakeTable("tblSetSongs", tableSqlWith("tblSetSongs", [](TableMeta& t) {
                             // norder becomes a text field, with an empty text as its default,
                             // where the reference wants a number. Type, width and default have to
                             // change together to describe a consistent text field.
                             t.fields[3].type = FieldType::Text;
                             t.fields[3].width = 10;
                             t.fields[3].defaultValue = QString();
                         }));
             addSetSongs("1", "12");
         },
         {},
         [] {
             EXPECT_EQ(columnValues("tblSetSongs", "norder"), QStringList({"1", "12"}));
             // The values read above are texts either way, so "12" would look the same if nothing
             // had been converted. Only typeof shows how they are stored.
             EXPECT_EQ(strings("SELECT typeof(norder) FROM tblSetSongs"), QStringList({"integer", "integer"}));
             EXPECT_EQ(columnValues("tblSetSongs", "recno"), QStringList({"1", "2"}));
         }},
        {"NumberTooLongForItsNewTextWidthIsWidenedNeverCut",
         [](MaintFolder&) {
             remakeTable("tblSongs", tableSqlWith("tblSongs", [](TableMeta& t) {
                             // The reverse of the case before: a number where the reference asks
                             // for TEXT(5), without a width because numbers have none.
                             t.fields[3].type = FieldType::Integer;  // songlength
                             t.fields[3].width = 0;
                             t.fields[3].defaultValue = 0;
                         }));
             // Seven digits do not fit the five characters asked for, so the field is expected to
             // end up as TEXT(7). The shorter 345 in the next row shows that the longest value
             // decides.
             exec("INSERT INTO tblSongs (pksongid, songtitle, songlength) VALUES (1, 'Long One', 1234567)");
             exec("INSERT INTO tblSongs (pksongid, songtitle, songlength) VALUES (2, 'Short One', 345)");
         },
         {{"column tblSongs.songlength #3 TEXT(5) pk=0 default=''", "column tblSongs.songlength #3 TEXT(7) pk=0 default=''"}},
         [] {
             EXPECT_EQ(columnValues("tblSongs", "songlength"), QStringList({"1234567", "345"}));
             EXPECT_EQ(strings("SELECT typeof(songlength) FROM tblSongs"), QStringList({"text", "text"}));
         }},
        {"LongTextMadeTextKeepsItsLongestValue",
         [](MaintFolder&) {
             remakeTable("tblAct", tableSqlWith("tblAct", [](TableMeta& t) {
                             // A long text has no width to compare with the 50 asked for, so the
                             // check has to measure the values. The longest has 64 characters,
                             // which gives TEXT(64).
                             t.fields[1].type = FieldType::LongText;
                             t.fields[1].width = 0;
                         }));
             exec(QStringLiteral("INSERT INTO tblAct (act_pk, act_nme) VALUES (1, '%1')").arg(QString(64, 'n')));
         },
         {{"column tblAct.act_nme #1 TEXT(50) pk=0 default=''", "column tblAct.act_nme #1 TEXT(64) pk=0 default=''"}},
         [] { EXPECT_EQ(columnValues("tblAct", "act_nme"), QStringList({QString(64, 'n')})); }},
        {"ExtraUserFieldsAreKept",
         [](MaintFolder&) {
             // act_nme too narrow makes the table anew; the user's own field goes with it.
             remakeTable("tblAct", tableSqlWith("tblAct", [](TableMeta& t) {
                             t.fields[1].width = 20;
                             FieldMeta extra;
                             extra.name = "agent_tel";
                             extra.type = FieldType::Text;
                             extra.width = 30;
                             extra.defaultValue = QString();
                             // Appended behind act_pk, act_nme and rpt_nme, the field gets
                             // position 3, as the expected line says. The reference half of that
                             // pair is empty because a fresh database has no such field.
                             t.fields.append(extra);
                         }));
             exec("INSERT INTO tblAct (act_pk, act_nme, agent_tel) VALUES (4, 'Band', '555-0100')");
         },
         {{"", "column tblAct.agent_tel #3 TEXT(30) pk=0 default=''"}},
         [] {
             EXPECT_EQ(columnValues("tblAct", "agent_tel"), QStringList({"555-0100"}));
             EXPECT_EQ(columnValues("tblAct", "act_nme"), QStringList({"Band"}));
         }},
        {"TriggersDifferingOrMissingAreMadeEqual",
         [](MaintFolder&) {
             // One trigger is missing, one keeps its name but does something else, and one is
             // extra. No differences are listed, so the result must equal the plain reference.
             exec("DROP TRIGGER tblsongs_delete");
             exec("DROP TRIGGER tblact_delete");
             exec("CREATE TRIGGER tblact_delete AFTER DELETE ON tblAct BEGIN DELETE FROM tblSetlists; END");
             exec("CREATE TRIGGER tblsongs_stray AFTER INSERT ON tblSongs BEGIN SELECT 1; END");
         },
         {},
         [] {}},
        {"IndexesMissingAreMade",
         [](MaintFolder&) {
             exec("DROP INDEX songtitle");
             exec("DROP INDEX tblsongs_list");
             exec("DROP INDEX pksetid");
             // The reference has no index of this name. As no difference is listed for it, the
             // structure is expected to match the reference exactly here too.
             exec("CREATE INDEX my_own ON tblSongs (artist)");
         },
         {},
         [] {}},
        {"TableWithoutRecordNumbersGetsThemKeepingEveryRow",
         [](MaintFolder& folder) {
             // Written out as SQL because the table must lack the recno field that its metadata
             // describes.
             remakeTable("tblAttach", "CREATE TABLE tblAttach (fksongid INTEGER DEFAULT 0, attach_txt TEXT(1024) DEFAULT '')");
             // The hidden row numbers 3 and 8 are set by hand. If the check numbered the rows anew
             // they would become 1 and 2, so finding 3 and 8 in recno proves that the old numbers
             // were taken over.
             exec("INSERT INTO tblAttach (rowid, fksongid, attach_txt) VALUES (3, 11, '/music/a.mp3')");
             exec("INSERT INTO tblAttach (rowid, fksongid, attach_txt) VALUES (8, 12, '/music/b.mp3')");
             // An installed metadata file of an earlier release names no record numbers.
             QString meta = folder.readData("TableMetaData");
             // Removes each whole line that has a table name starting with tbl and recno as its
             // second part. The multiline option lets ^ match at every line start instead of only
             // at the start of the text.
             meta.remove(QRegularExpression("^tbl\\w+\\s*\\|\\s*recno[^\\n]*\\n", QRegularExpression::MultilineOption));
             // Guards the premise of the case: if the layout of the metadata changed and the
             // pattern missed, the test would pass without testing anything.
             ASSERT_FALSE(meta.contains("| recno"));
             folder.writeData("TableMetaData", meta);
         },
         {},
         [] {
             EXPECT_EQ(columnValues("tblAttach", "recno"), QStringList({"3", "8"}));
             EXPECT_EQ(columnValues("tblAttach", "attach_txt"), QStringList({"/music/a.mp3", "/music/b.mp3"}));
         }},
    };
    return all;
}

// GoogleTest finds this function by the argument's type and prints the case name instead of the
// object's raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class StructureCheckCase : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(StructureCheckCase, ReachesTheReferenceStructureKeepingEveryValue)
{
    const Case& c = GetParam();
    MaintFolder folder;
    const QStringList reference = referenceStructure(folder);
    // The check has just run in this folder to make the reference, so the folder is reopened
    // before the damage goes in.
    folder.reopen();
    c.damage(folder);
    // Both snapshots come after the damage, so rows that the damage added must survive, while
    // those lost with a dropped table are not asked for.
    const QStringList rowsBefore = rowDump();
    const QMap<QString, QString> valuesBefore = storedValues();
    // Created only now, so the messages looked at below come from the check under test and not
    // from the reference run.
    ScopedScriptedDialogs dialogs;
    {
        // The inner block ends maint before anything is inspected, so whatever its destructor does
        // is part of the result.
        dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
        ASSERT_TRUE(maint.checktablestructures());
    }
    EXPECT_TRUE(databaseOpen());
    // The text behind << is built only when the expectation fails, and then there is a first
    // message to read.
    EXPECT_TRUE(dialogs->messages().empty()) << dialogs->messages().front().text.toStdString();
    QStringList expected = reference;
    // A pair with both halves replaces a reference line, an empty first half adds a line, and an
    // empty second half only removes one.
    for (const auto& [line, instead] : c.differences) {
        if (!line.isEmpty()) {
            // A mistyped reference line would otherwise remove nothing and show up later as a
            // puzzling mismatch.
            ASSERT_TRUE(expected.contains(line)) << line.toStdString();
            expected.removeAll(line);
        }
        if (!instead.isEmpty())
            expected << instead;
    }
    // Replacement lines were appended at the end, and lists compare in order, so they must be
    // sorted into place to match the dump.
    expected.sort();
    EXPECT_EQ(structureDump(), expected);
    // Only the number of rows is compared, because a converted field may change how a row prints;
    // the next check looks after the values.
    EXPECT_EQ(rowDump().size(), rowsBefore.size());
    EXPECT_EQ(lostValues(valuesBefore, storedValues()), QStringList());
    c.afterwards();
    EXPECT_EQ(strings("PRAGMA integrity_check"), QStringList({"ok"}));
    EXPECT_TRUE(QFile::exists(folder.data(kPrecheckCopy)));
}

INSTANTIATE_TEST_SUITE_P(Damage, StructureCheckCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Each stop has values that cannot be converted without loss. The check must then return false,
// show one message, log the same text and leave structure and rows exactly as they were.
TEST(StructureCheck, ValuesThatWouldNotSurviveStopTheCheckNamingTableAndFieldAndChangeNothing)
{
    struct Stop {
        const char* what;
        std::function<void()> damage;
        QString text;
    };
    const std::vector<Stop> stops = {
        {"text made a whole number",
         [] {
             remakeTable("tblSetSongs", tableSqlWith("tblSetSongs", [](TableMeta& t) {
                             t.fields[3].type = FieldType::Text;
                             t.fields[3].width = 10;
                             t.fields[3].defaultValue = QString();
                         }));
             // Of the two values "1" converts and "first" does not, which is why the message
             // counts one value and not two.
             addSetSongs("1", "first");
         },
         "The field TBLSETSONGS.NORDER cannot take its new type without losing data: 1 of its values are not whole "
         "numbers. The structure check changed nothing."},
        {"text made a date",
         [] {
             remakeTable("tblSetlists", tableSqlWith("tblSetlists", [](TableMeta& t) {
                             t.fields[2].type = FieldType::Integer;
                             t.fields[2].defaultValue = 0;
                         }));
             // The number's digits could be read as a date, yet the expected message counts it as
             // not a date: the check refuses instead of guessing.
             exec("INSERT INTO tblSetlists (pksetid, setdesc, dcreated) VALUES (1, 'Gig', 20260101)");
         },
         "The field TBLSETLISTS.DCREATED cannot take its new type without losing data: 1 of its values are not dates. "
         "The structure check changed nothing."},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.what);
        MaintFolder folder;
        stop.damage();
        exec("DROP INDEX songtitle");  // a change the check would make, had it gone on
        // Taken after the index was dropped, so the comparison at the end also demands that the
        // index is still missing.
        const QStringList structure = structureDump();
        const QStringList rows = rowDump();
        ScopedScriptedDialogs dialogs;
        {
            dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
            EXPECT_FALSE(maint.checktablestructures());
        }
        // Must stop the test on failure, because front() on an empty list is undefined.
        ASSERT_EQ(dialogs->messages().size(), 1u);
        const MessageRequest m = dialogs->messages().front();
        EXPECT_EQ(m.text, stop.text);
        EXPECT_EQ(m.title, "Structure Check Stopped");
        EXPECT_EQ(m.icon, MsgIcon::Stop);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
        EXPECT_EQ(structureDump(), structure);
        EXPECT_EQ(rowDump(), rows);
        EXPECT_TRUE(folder.readData(kMaintLog).contains(stop.text));
    }
}

TEST(StructureCheck, AFieldNameCutToTenCharactersGetsItsFullNameBackWithItsData)
{
    MaintFolder folder;
    QString meta = folder.readData("TableMetaData");
    // The metadata now asks for a field name longer than ten characters, while the table made
    // below has report_lay, exactly the first ten characters of report_layout_name.
    meta.replace(QRegularExpression("tblAct\\s*\\|\\s*rpt_nme"), "tblAct | report_layout_name");
    folder.writeData("TableMetaData", meta);
    remakeTable("tblAct", "CREATE TABLE tblAct (act_pk INTEGER PRIMARY KEY AUTOINCREMENT, act_nme TEXT(50) DEFAULT '', "
                          "report_lay TEXT(100) DEFAULT '')");
    // An index named after the shortened field, so the test can see that it goes away along with
    // the old name.
    exec("CREATE INDEX report_lay ON tblAct (report_lay)");
    exec("INSERT INTO tblAct (act_pk, act_nme, report_lay) VALUES (1, 'Act', 'rptSetlistLarge')");
    const QMap<QString, QString> before = storedValues();
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
        ASSERT_TRUE(maint.checktablestructures());
    }
    EXPECT_EQ(columnValues("tblAct", "report_layout_name"), QStringList({"rptSetlistLarge"}));
    // The extra pair tells the comparison where the values moved; without it the contents of
    // report_lay would count as lost.
    EXPECT_EQ(lostValues(before, storedValues(), {{"report_lay", "report_layout_name"}}), QStringList());
    // An empty declared type means that the table no longer has the field, so the old name was not
    // left beside the new one.
    EXPECT_EQ(declaredType("tblAct", "report_lay"), QString());
    EXPECT_FALSE(strings("SELECT name FROM sqlite_master WHERE type = 'index'").contains("report_lay"));
    EXPECT_TRUE(folder.readData(kMaintLog).contains("tblAct.report_layout_name: renamed from report_lay"));
}

TEST(StructureCheck, ATableMadeAnewHandsOutNoRecordNumberTwice)
{
    MaintFolder folder;
    // The wrong type of norder is there only to force the check to make the table anew.
    remakeTable("tblSetSongs", tableSqlWith("tblSetSongs", [](TableMeta& t) {
                    t.fields[3].type = FieldType::Text;
                    t.fields[3].width = 4;
                    t.fields[3].defaultValue = QString();
                }));
    addSetSongs();
    exec("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (3, 7, 103, '3')");
    // The highest number left in the table is 2, but 3 has been given out. A rebuild that copied
    // only the rows would forget that.
    exec("DELETE FROM tblSetSongs WHERE pksetsonid = 3");  // the newest number, 3, was handed out
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
        ASSERT_TRUE(maint.checktablestructures());
    }
    // Confirms that the table really was converted; otherwise the numbering below would prove
    // nothing about a rebuild.
    EXPECT_EQ(declaredType("tblSetSongs", "norder"), "INTEGER");
    exec("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (4, 7, 104, 3)");
    // The new row must get 4. A 3 here would mean that a deleted row's number had been handed out
    // again.
    EXPECT_EQ(columnValues("tblSetSongs", "recno"), QStringList({"1", "2", "4"}));
}

TEST(StructureCheck, ShowsItsProgressAndTheDeleteRulesWorkAfterwards)
{
    MaintFolder folder;
    // This trigger removes a set's songs along with the set. It is dropped here so that the delete
    // at the end works only if the check has made it again.
    exec("DROP TRIGGER tblsetlists_delete");
    exec("INSERT INTO tblSetlists (pksetid, setdesc) VALUES (7, 'Gig')");
    addSetSongs();
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
        ASSERT_TRUE(maint.checktablestructures());
    }
    const QStringList notices = dialogs->notices();
    // Table names appear in capitals in the notices, and every table is announced, not only the
    // damaged one.
    for (const char* table : {"TBLACT", "TBLATTACH", "TBLNEXTKEYS", "TBLSETLISTS", "TBLSETSONGS", "TBLSONGS"})
        EXPECT_TRUE(notices.contains(QStringLiteral("Checking structure of %1 table--please wait...").arg(table))) << table;
    exec("DELETE FROM tblSetlists WHERE pksetid = 7");
    // Both songs belonged to set 7, so an empty list shows that the restored rule reached them.
    EXPECT_EQ(columnValues("tblSetSongs", "pksetsonid"), QStringList());
}

TEST(StructureCheck, WithoutTableMetaDataNothingIsChanged)
{
    MaintFolder folder;
    // Gives the check something to repair, so an unchanged structure shows that it really stopped.
    exec("DROP INDEX songtitle");
    QFile::remove(folder.data("TableMetaData"));
    const QStringList structure = structureDump();
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
        EXPECT_FALSE(maint.checktablestructures());
    }
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().front().title, "Structure Check Stopped");
    EXPECT_TRUE(dialogs->messages().front().text.endsWith("the file is missing. The structure check changed nothing."));
    EXPECT_EQ(structureDump(), structure);
    // The missing metadata is noticed before the safety copy is made, so a refused check leaves no
    // copy behind.
    EXPECT_FALSE(QFile::exists(folder.data(kPrecheckCopy)));
}

TEST(StructureCheck, TheCopyTakenFirstHoldsTheDatabaseAsItWas)
{
    MaintFolder folder;
    // The width of 20 marks the state before the check, which widens the field to 50; finding 20
    // in the copy proves that it was taken first.
    remakeTable("tblAct", tableSqlWith("tblAct", [](TableMeta& t) { t.fields[1].width = 20; }));
    addActs();
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(dbFile(), QStringLiteral("gengigwrightdb.krt"));
        ASSERT_TRUE(maint.checktablestructures());
    }
    // The helpers below read whichever database is open, so the copy is opened in place of the
    // checked one.
    closeDatabase();
    ASSERT_TRUE(openDatabase(folder.data(kPrecheckCopy)));
    EXPECT_EQ(declaredType("tblAct", "act_nme"), "TEXT(20)");
    EXPECT_EQ(columnValues("tblAct", "act_nme").size(), 3);
}

TEST(StructureCheck, ADatabaseThatCannotBeOpenedIsSaidNotOpen)
{
    MaintFolder folder;
    // Closed first, so that the check cannot go on with a connection that is already open.
    closeDatabase();
    const QString elsewhere = folder.folder.file("Other");
    // A folder with the database's name makes the path exist and yet impossible to open as a file.
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/gigwright.db"));  // a folder where the file should be
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(elsewhere + "/gigwright.db", QStringLiteral("gengigwrightdb.krt"));
        EXPECT_FALSE(maint.checktablestructures());
    }
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest m = dialogs->messages().front();
    // The name shown comes from the file name, without folder and extension and in capitals.
    EXPECT_EQ(m.text, "The database GIGWRIGHT is not open.");
    EXPECT_EQ(m.title, "Database Not Open");
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_EQ(m.timeoutMs, 20000);
}

TEST(StructureCheck, WithoutADatabaseNameTheUserPicksTheFile)
{
    MaintFolder folder;
    ScopedScriptedDialogs dialogs;
    // The answer must be queued before maint is made, because the file dialog already appears in
    // the constructor.
    dialogs->answerFile(folder.dbPath());
    dbcmaint maint(QString(), QStringLiteral("gengigwrightdb.krt"));
    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    const FileRequest request = dialogs->fileDialogs().front();
    EXPECT_EQ(request.title, "What's The Database Container Name?");
    EXPECT_EQ(request.caption, "OK");
    EXPECT_EQ(request.label, "DBC Name");
    EXPECT_EQ(maint.dbcname, "gigwright");
    // The data path is expected in cleaned form and with one slash at its end, so file names can
    // be appended directly.
    EXPECT_EQ(maint.datapath, QDir::cleanPath(g().datapath) + "/");
    EXPECT_EQ(maint.storedprocfile, "gengigwrightdb.krt");
    // The constructor also notes the current folder of the process; the test changes nothing
    // there, so the two must agree.
    EXPECT_EQ(maint.cOldDefa, QDir::currentPath());
}
