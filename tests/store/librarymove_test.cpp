// Moving a library between a SQLite file and a server database and back.

#include "storetest.h"

#include "store/schema/connectionschema.h"
#include "store/move/librarymove.h"
#include "store/move/librarymovesql.h"
#include "store/schema/metadata.h"
#include "store/connection/ownconnection.h"
#include "support/pgserver.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace gw;

namespace {

// Runs one statement with its values bound on a connection of the test.
void exec(QSqlDatabase db, const QString& text, const QVariantList& values = {})
{
    // The ASSERT macros return from this helper only, not from the test that called it: after a
    // failed statement the test is marked as failed but carries on with its next line.
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(text)) << text << ": " << q.lastError().text();
    for (const QVariant& v : values)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << text << ": " << q.lastError().text();
}

// Reads the first column of the first row as a number. A statement that fails or gives no row
// fails the test through EXPECT, as ASSERT can't be used in a function that returns a value, and
// the caller gets -1, which no count or record number equals.
qint64 scalarOn(QSqlDatabase db, const QString& text)
{
    QSqlQuery q(db);
    const bool ok = q.exec(text) && q.next();
    EXPECT_TRUE(ok) << text << ": " << q.lastError().text();
    return ok ? q.value(0).toLongLong() : -1;
}

// A value with what it is: NULL, a number or a text, so an empty text never passes for NULL and a
// number never for its digits.
QString typed(const QVariant& v)
{
    // NULL must be sorted out before the type is looked at, because a null QVariant still carries
    // a type and would otherwise come out as "n:0" or "s:".
    if (v.isNull())
        return QStringLiteral("NULL");
    // The integer widths and bool share one prefix, so a difference in the type a driver reports
    // doesn't count as a difference in the data: an Int 5 and a LongLong 5 both give "n:5", while
    // the text "5" gives "s:5".
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return QStringLiteral("n:") + QString::number(v.toLongLong());
    default: return QStringLiteral("s:") + v.toString();
    }
}

// Every row of every table in the order rows were added (the counters by name), every column,
// and the counter behind each table's record numbers.
QStringList dump(QSqlDatabase db)
{
    QStringList lines;
    const Dialect& d = dialectOf(db);
    for (const TableMeta& table : shippedSchema().tables) {
        QStringList columns;
        for (const FieldMeta& f : table.fields)
            columns.append(f.name);
        // The record number is compared too, even where it isn't among the fields of the table.
        // Where it is one of them, it is in the list already and would be selected twice.
        if (!table.recno.isEmpty() && !table.recnoIsField())
            columns.append(table.recno);
        QStringList quoted;
        // Only the SQL uses the quoted names. The lines below are built from the plain ones, so
        // the quoting of a dialect can't make two equal databases look different.
        for (const QString& c : columns)
            quoted.append(d.quoteName(c));
        // The dumps are compared line by line and SQL promises no order without ORDER BY, so a
        // table without record numbers is sorted by its first field.
        const QString order = table.recno.isEmpty() ? table.fields.first().name : table.recno;
        QSqlQuery q(db);
        const QString text = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                 .arg(quoted.join(", "), d.quoteName(table.name), d.quoteName(order));
        EXPECT_TRUE(q.exec(text)) << text << ": " << q.lastError().text();
        while (q.next()) {
            QStringList row{table.name};
            for (int i = 0; i < columns.size(); ++i)
                row.append(columns[i] + QLatin1Char('=') + typed(q.value(i)));
            lines.append(row.join(QLatin1Char('|')));
        }
        if (!table.recno.isEmpty()) {
            // If the counter can't be read, the test fails and the line shows this -1 unless the
            // call has changed it.
            qint64 counter = -1;
            QString error;
            EXPECT_TRUE(movesql::readNumberCounter(db, table.name, table.recno, &counter, &error)) << error;
            lines.append(QStringLiteral("%1 counter %2").arg(table.name).arg(counter));
        }
    }
    return lines;
}

const QString kHardText = QStringLiteral("O'Brien said \"go\";\nline two\r\nÄrger, Ελληνικά, 日本語 🎸🥁 \\ %");

// A small library with every table filled: texts with quotes, line breaks, non-Latin letters and
// emoji, empty texts and NULL dates, keys whose record numbers have a gap and a counter that
// stands above the highest number (the newest song was deleted).
void fill(QSqlDatabase db)
{
    // The key act_pk is left to the database, which numbers the two acts 1 and 2; the songs and
    // set lists below rely on that. QString("") is an empty text, not a null one.
    exec(db, "INSERT INTO tblAct (act_nme, rpt_nme) VALUES (?, ?)", {kHardText, QString("")});
    exec(db, "INSERT INTO tblAct (act_nme, rpt_nme) VALUES (?, ?)", {QString("Second act"), QString("layout.gwl")});
    // These three go in out of name order on purpose or not, the dump sorts them by cTable, so
    // their order here doesn't matter.
    exec(db, "INSERT INTO tblNextKeys (cTable, iLastKey) VALUES (?, ?)", {QString("TBLSONGS"), 41});
    exec(db, "INSERT INTO tblNextKeys (cTable, iLastKey) VALUES (?, ?)", {QString("TBLSETLISTS"), 7});
    exec(db, "INSERT INTO tblNextKeys (cTable, iLastKey) VALUES (?, ?)", {QString("TBLSETSONGS"), 12});
    for (int song = 1; song <= 5; ++song) {
        // Songs get the keys 11 to 15 and the record numbers 1 to 5, so a mix-up of the two shows.
        // Songs 11 to 13 belong to act 1, the others carry act 0. Song 12 has the first 25
        // characters of the hard text as its artist, which ends inside the second line at "line
        // t"; tab_txt is NULL throughout.
        exec(db,
             "INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, isactive, "
             "album, releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg, lyrics_txt, tab_txt) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {10 + song, QString("Song %1").arg(song), song == 2 ? kHardText.left(25) : QString("Artist"),
              QString("3:4%1").arg(song), QString("E"), QString(""), QString("fast"), song == 3 ? kHardText : QString(""),
              song % 2, QString("Album"), QString("1999"), QString(""), QString("Lead"), song <= 3 ? 1 : 0, song == 1, 0,
              song == 4, song == 1 ? kHardText + kHardText : QString(""), QVariant(QMetaType::fromType<QString>())});
    }
    // The newest song goes: its number stays used, and the counter above the highest row.
    exec(db, "DELETE FROM tblSongs WHERE pksongid = ?", {15});
    exec(db, "INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg, set_txt, media_val) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {1, QString("Friday"), QString("2026-12-18"), 1, 1, kHardText, QString("/media/friday")});
    // A QVariant made from a type alone is a null of that type, which stores NULL for the date,
    // whereas set_txt and media_val hold empty texts.
    exec(db, "INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg, set_txt, media_val) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {2, QString("Undated"), QVariant(QMetaType::fromType<QString>()), 2, 0, QString(""), QString("")});
    // Entries are numbered through both set lists: 1 to 4 are songs 11 to 14 of set 1, and 5 to 8
    // the same songs of set 2, with norder 1 to 4 in each.
    int entry = 0;
    for (int set = 1; set <= 2; ++set)
        for (int song = 11; song <= 14; ++song)
            exec(db, "INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, ?, ?, ?)",
                 {++entry, set, song, song - 10});
    // Both linked files hang on songs of act 1, so deleting that act must empty this table.
    exec(db, "INSERT INTO tblAttach (fksongid, attach_txt) VALUES (?, ?)", {11, QString("/music/one.pdf")});
    exec(db, "INSERT INTO tblAttach (fksongid, attach_txt) VALUES (?, ?)", {12, kHardText});
}

// Gives each test an open SQLite library with the structure but no rows, and a way to get server
// databases of its own. The moves are given the file's path and the server's setting, while the
// connections held here serve to fill and inspect both sides.
class LibraryMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.makeFolders();
        QString error;
        // The server is shared between tests, so they stay apart only by each using a new database
        // on it. A fatal failure in SetUp keeps the test body from running, so the tests can use
        // the pointer unchecked.
        server = gwtest::PgServer::shared(&error);
        ASSERT_NE(server, nullptr) << error;
        file = folder.file("library.db");
        ASSERT_TRUE(sqlite.openFile(file, &error)) << error;
        ASSERT_TRUE(createSchemaOn(sqlite.db(), &error)) << error;
    }

    // A new empty database of the tests' server, with its own connection open.
    DatabaseSetting newServerDatabase(OwnConnection* c)
    {
        // Checks here are EXPECT because the function returns a value; after a failure the test
        // still goes on with whatever setting it got.
        QString error;
        const QString name = server->createDatabase(&error);
        EXPECT_FALSE(name.isEmpty()) << error;
        DatabaseSetting s;
        EXPECT_TRUE(parseDatabaseSetting(server->uri(name), &s, &error)) << error;
        EXPECT_TRUE(c->openServer(s, QString(), &error)) << error;
        return s;
    }

    gwtest::WorkFolder folder;
    gwtest::PgServer* server = nullptr;
    QString file;
    // Declared after the folder and therefore destroyed before it, so the connection is gone while
    // the folder object still exists.
    OwnConnection sqlite;
};

} // namespace

TEST_F(LibraryMove, ALibraryMovesToTheServerAndBackIdentical)
{
    fill(sqlite.db());
    const QStringList original = dump(sqlite.db());
    // Checks the premise of the test: the counter stands at 5 while the highest song row is 4.
    // Without that gap, a move that merely set the counter to the highest number would pass too.
    ASSERT_EQ(original.filter("tblSongs counter 5").size(), 1) << original.join('\n');

    OwnConnection pg;
    const DatabaseSetting s = newServerDatabase(&pg);
    std::vector<std::pair<qint64, qint64>> progress;
    MoveControl control;
    // With batches of 3, the 4 songs go as 3 and 1 and the 8 running order entries as 3, 3 and 2,
    // while the 3 key counters fill one batch exactly.
    control.batchRows = 3;  // several batches per table, and shorter last batches
    control.progress = [&](qint64 done, qint64 total) { progress.emplace_back(done, total); };
    const MoveResult there = moveLibraryToServer(file, s, QString(), control);
    ASSERT_TRUE(there.moved()) << there.message;
    EXPECT_EQ(dump(pg.db()), original);
    // The library of fill() dumps as 26 lines: 2 acts, 3 key counters, 4 songs, 2 set lists, 8
    // entries and 2 linked files make 21 rows, plus the 5 counter lines.
    const qint64 rows = original.size() - 5;  // the lines of the five counters are no rows
    EXPECT_EQ(there.rows, rows);
    ASSERT_FALSE(progress.empty());
    // The total has to be known at the first report, before a row is done, and the last report has
    // to reach it.
    EXPECT_EQ(progress.front(), std::make_pair(qint64(0), rows));
    EXPECT_EQ(progress.back(), std::make_pair(rows, rows));

    // Back into a folder whose library file is kept, not overwritten.
    const QString back = folder.file("back/gigwright.db");
    ASSERT_TRUE(QDir().mkpath(folder.file("back")));
    // This text is no SQLite database, so the move has to keep the old file without reading it as
    // a library.
    gwtest::writeAll(back, "the library that was here");
    const MoveResult home = moveLibraryToFile(s, QString(), back);
    ASSERT_TRUE(home.moved()) << home.message;
    EXPECT_EQ(home.keptFile, folder.file("back/gigwright-before-move.db"));
    EXPECT_EQ(gwtest::readAll(home.keptFile), QByteArray("the library that was here"));
    EXPECT_FALSE(QFile::exists(folder.file("back/gigwright-moving.db")));
    OwnConnection returned;
    QString error;
    ASSERT_TRUE(returned.openFile(back, &error)) << error;
    EXPECT_EQ(dump(returned.db()), original);

    // Rows added afterwards number on after the counter, on both.
    for (QSqlDatabase db : {pg.db(), returned.db()}) {
        exec(db, "INSERT INTO tblSongs (pksongid, songtitle) VALUES (?, ?)", {99, QString("New")});
        // The highest remaining song has record number 4 and the counter is 5. Numbering after the
        // counter gives 6; numbering after the highest row would give 5, the number of the deleted
        // song.
        EXPECT_EQ(scalarOn(db, "SELECT recno FROM tblSongs WHERE pksongid = 99"), 6);
    }
    // The delete rules act on the server: an act takes its set lists and songs, and they their
    // running order and linked files.
    exec(pg.db(), "DELETE FROM tblAct WHERE act_pk = ?", {1});
    EXPECT_EQ(scalarOn(pg.db(), "SELECT COUNT(*) FROM tblSongs WHERE act_fk = 1"), 0);
    // Set list 2 belongs to act 2 and stays.
    EXPECT_EQ(scalarOn(pg.db(), "SELECT COUNT(*) FROM tblSetlists"), 1);
    EXPECT_EQ(scalarOn(pg.db(), "SELECT COUNT(*) FROM tblSetSongs"), 1);  // set 2's entry of song 14
    EXPECT_EQ(scalarOn(pg.db(), "SELECT COUNT(*) FROM tblAttach"), 0);
}

TEST_F(LibraryMove, AMoveBackKeepsEveryEarlierFile)
{
    fill(sqlite.db());
    OwnConnection pg;
    const DatabaseSetting s = newServerDatabase(&pg);
    ASSERT_TRUE(moveLibraryToServer(file, s, QString()).moved());
    const QString back = folder.file("gigwright.db");
    gwtest::writeAll(back, "first");
    // The usual name for the kept file is taken, so the move must choose the next one, with -2,
    // instead of replacing this older copy.
    gwtest::writeAll(folder.file("gigwright-before-move.db"), "older");
    const MoveResult r = moveLibraryToFile(s, QString(), back);
    ASSERT_TRUE(r.moved()) << r.message;
    EXPECT_EQ(r.keptFile, folder.file("gigwright-before-move-2.db"));
    EXPECT_EQ(gwtest::readAll(r.keptFile), QByteArray("first"));
    EXPECT_EQ(gwtest::readAll(folder.file("gigwright-before-move.db")), QByteArray("older"));
}

TEST_F(LibraryMove, ATargetThatHoldsRowsIsRefusedAndLeftAsItWas)
{
    fill(sqlite.db());
    struct Case {
        const char* table;
        const char* insert;
    };
    const Case cases[] = {
        {"tblSongs", "INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'There already')"},
        {"tblNextKeys", "INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 3)"},
        {"tblAttach", "INSERT INTO tblAttach (fksongid, attach_txt) VALUES (1, 'x')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Each case gets a new database, so the row of one case can't be what refuses the next.
        OwnConnection pg;
        const DatabaseSetting s = newServerDatabase(&pg);
        QString error;
        ASSERT_TRUE(createSchemaOn(pg.db(), &error)) << error;
        exec(pg.db(), QString::fromLatin1(c.insert));
        // Taken after the insert, so the comparison below covers the row itself and the record
        // number counters.
        const QStringList before = dump(pg.db());
        const MoveResult r = moveLibraryToServer(file, s, QString());
        EXPECT_EQ(r.outcome, MoveOutcome::TargetNotEmpty);
        EXPECT_EQ(r.message, QStringLiteral("The target already holds a library: its table %1 has rows. A library "
                                            "is only moved into an empty database.")
                                 .arg(QLatin1String(c.table)));
        EXPECT_EQ(dump(pg.db()), before);
    }
}

TEST_F(LibraryMove, AnEmptySchemaAlreadyMadeIsFilled)
{
    fill(sqlite.db());
    OwnConnection pg;
    const DatabaseSetting s = newServerDatabase(&pg);
    QString error;
    ASSERT_TRUE(createSchemaOn(pg.db(), &error)) << error;
    const MoveResult r = moveLibraryToServer(file, s, QString());
    ASSERT_TRUE(r.moved()) << r.message;
    // The source is dumped after the move, through the connection that stayed open, and the
    // counters must match as well as the rows.
    EXPECT_EQ(dump(pg.db()), dump(sqlite.db()));
}

TEST_F(LibraryMove, AFailureInTheLastTableLeavesTheServerEmpty)
{
    fill(sqlite.db());
    // The file lost its unique index, and two songs share a key: the server's index refuses the
    // second when the songs, the last table, are copied.
    exec(sqlite.db(), "DROP INDEX pksongid");
    // Key 11 is already used by the first song. This insert works only because the index was
    // dropped just before.
    exec(sqlite.db(), "INSERT INTO tblSongs (pksongid, songtitle) VALUES (?, ?)", {11, QString("Twin")});
    OwnConnection pg;
    const DatabaseSetting s = newServerDatabase(&pg);
    const MoveResult r = moveLibraryToServer(file, s, QString());
    EXPECT_EQ(r.outcome, MoveOutcome::Failed);
    // Only the start is compared, since the rest of the message is the reason for the failure.
    EXPECT_TRUE(r.message.startsWith("The table tblSongs could not be written: ")) << r.message;
    // The other tables come before the songs, so an empty list here means that their rows and the
    // structure were undone as well, not just the failing table.
    const LibraryContents after = libraryContentsOn(pg.db());
    EXPECT_EQ(after.tables, QStringList()) << "not even the structure stays";
}

TEST_F(LibraryMove, ACancelLeavesTheTargetAsItWas)
{
    fill(sqlite.db());
    struct Case {
        const char* name;
        qint64 cancelAt;  // rows done when the cancel is set
    };
    // A limit of 0 is met by the first report, which comes with no rows done. With 6 the cancel is
    // set once at least 6 of the 21 rows are reported, so there is written data to undo.
    for (const Case& c : {Case{"at the start", 0}, Case{"part way", 6}}) {
        SCOPED_TRACE(c.name);
        OwnConnection pg;
        const DatabaseSetting s = newServerDatabase(&pg);
        std::atomic<bool> cancel{false};
        MoveControl control;
        control.batchRows = 2;
        control.cancel = &cancel;
        // Once set, the flag stays set. It is raised from inside the move's own progress call, so
        // the move must look at it again after reporting.
        control.progress = [&](qint64 done, qint64) { cancel = cancel || done >= c.cancelAt; };
        const MoveResult r = moveLibraryToServer(file, s, QString(), control);
        EXPECT_EQ(r.outcome, MoveOutcome::Cancelled);
        EXPECT_EQ(r.message, "The move was cancelled; the target was left as it was.");
        EXPECT_EQ(libraryContentsOn(pg.db()).tables, QStringList());
    }
}

TEST_F(LibraryMove, AFailedMoveBackLeavesTheFileAlone)
{
    // The server database holds no library: nothing to read, and the file stays as it is.
    OwnConnection pg;
    // The new database has no tables at all, as createSchemaOn isn't called on it.
    const DatabaseSetting s = newServerDatabase(&pg);
    const QString back = folder.file("gigwright.db");
    gwtest::writeAll(back, "mine");
    const MoveResult r = moveLibraryToFile(s, QString(), back);
    EXPECT_EQ(r.outcome, MoveOutcome::Failed);
    EXPECT_EQ(r.message, "The library has no table tblAct; open it in the program once, then move it.");
    EXPECT_EQ(gwtest::readAll(back), QByteArray("mine"));
    // Neither a half-made file nor a kept copy may appear: the existing file keeps its name when
    // the move fails.
    EXPECT_FALSE(QFile::exists(folder.file("gigwright-moving.db")));
    EXPECT_FALSE(QFile::exists(folder.file("gigwright-before-move.db")));
}

TEST_F(LibraryMove, ManySongsMoveThereAndBackIdentical)
{
    constexpr int kSongs = 5000;
    // One transaction around all inserts, as SQLite would otherwise commit each of the 5000 rows
    // by itself, which is far slower.
    exec(sqlite.db(), "BEGIN");
    QSqlQuery q(sqlite.db());
    ASSERT_TRUE(q.prepare("INSERT INTO tblSongs (pksongid, songtitle, artist, notes, lyrics_txt, act_fk) "
                          "VALUES (?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= kSongs; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Title %1 ♪").arg(i));
        q.addBindValue(QStringLiteral("Artist %1").arg(i % 97));
        // Every third song gets the hard text, 1666 in all; the others get a null string, not the
        // empty one that fill() uses.
        q.addBindValue(i % 3 ? QString() : kHardText);
        q.addBindValue(QStringLiteral("Verse %1\nChorus").arg(i));
        // This test adds no acts, so the act keys 1 to 4 point at no row. The songs must move with
        // them unchanged, and the other tables move empty.
        q.addBindValue(i % 5);
        ASSERT_TRUE(q.exec()) << q.lastError().text();
    }
    // The move opens the file by its path, and another connection sees only committed rows, so
    // this must come before it.
    exec(sqlite.db(), "COMMIT");
    const QStringList original = dump(sqlite.db());
    OwnConnection pg;
    const DatabaseSetting s = newServerDatabase(&pg);
    ASSERT_TRUE(moveLibraryToServer(file, s, QString()).moved());
    const QString back = folder.file("gigwright.db");
    ASSERT_TRUE(moveLibraryToFile(s, QString(), back).moved());
    OwnConnection returned;
    ASSERT_TRUE(returned.openFile(back));
    EXPECT_EQ(dump(returned.db()), original);
}
