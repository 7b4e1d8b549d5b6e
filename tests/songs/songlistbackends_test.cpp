// The song list import and export on both database engines: the file in, under keys drawn from
// the key counter, and out again; a bad line, a refused insert or a cancel writes nothing.

#include "store/backendfixture.h"

#include "core/scripteddialogs.h"
#include "songs/songlistexport.h"
#include "songs/songlistimport.h"
#include "songs/songlistprogress.h"
#include "songs/songlistroutines.h"
#include "store/keys/newid.h"
#include "store/songliststorage.h"
#include "store/engine/transaction.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace gw;
using storetest::BackendTest;

namespace {

// Binds the values in order to the question marks of the SQL and returns the first column of the
// first row. A failure is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value, and gives -1, which no count or key in these tests can match.
qint64 scalarOf(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(database());
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    const bool ok = q.exec() && q.next();
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return ok ? q.value(0).toLongLong() : -1;
}

qint64 songs()
{
    return scalarOf(QStringLiteral("SELECT COUNT(*) FROM tblSongs"));
}

// MAX without a GROUP BY gives one row even when the counter has no line for the song table, and
// COALESCE turns its NULL into 0. A library that has never handed out a song key therefore reads
// as 0 and not as a failed query.
qint64 lastSongKey()
{
    return scalarOf(QStringLiteral("SELECT COALESCE(MAX(iLastKey), 0) FROM tblNextKeys WHERE cTable = 'TBLSONGS'"));
}

// Builds n records of thirteen fields, one record to a physical line, so record numbers and line
// numbers agree. For i = 2 the line is 2,"Song 2","A","03:00", then four empty fields, the flag T
// and four more empty fields.
QByteArray goodLines(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += QByteArray::number(i) + ",\"Song " + QByteArray::number(i) + "\",\"A\",\"03:00\",,,,,T,,,,\r\n";
    return out;
}

// A file with what a spreadsheet writes around awkward values: doubled quotes, commas and line
// breaks inside quotes, leading blanks, a backslash and braces, an empty value, a flag in lower
// case, a text too long for its field.
const QByteArray kAwkwardFile =
    "7,\"Say \"\"Hi\"\", then go\",\"Crosby, Stills\",\"04:10\",\"Bb\",\"Swing\",\"Medium\","
    "\"verse\r\nchorus\nbridge\",t,\"Album, one\",\"1971\",\"Sax\",\"Ann \"\"Big\"\" Lee\"\r\n"
    "8,\"  Back\\slash {a,b} \"\"q\"\"\",,\"03:00\",,,,,F,,,,\r\n"
    "9,\"" + QByteArray(60, 'x') + "\",\"Trailing   \",\"02:00\",,,,,T,,1999,,\r\n";

// GoogleTest makes a new fixture object for each test and engine, so no test sees rows staged by
// another.
class SongListOnBothEngines : public BackendTest {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f goes out of scope on return, so the bytes are on disk before
        // the import opens the path.
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // Shared by the staging and the storing step of a test. Staging a second file replaces the
    // rows of the first, and a cancelled store leaves the rows here to be stored again.
    SongListStaging staging;
};

TEST_P(SongListOnBothEngines, AnImportStoresEveryValueUnderKeysFromTheCounter)
{
    // Keys handed out before move the counter: the import takes the ones after them.
    ASSERT_GT(newids(QStringLiteral("tblsongs"), 40), 0);
    // Read after the 40 keys are taken, so the expected keys start behind them. The three songs
    // must get before + 1 to before + 3; the numbers 7, 8 and 9 in the file are not used as keys.
    const qint64 before = lastSongKey();
    ASSERT_TRUE(stageSongListFile(write("in.csv", kAwkwardFile), staging).ok);
    const SongListStoreOutcome stored = storeStagedSongs(staging);
    ASSERT_TRUE(stored.ok) << stored.message.toStdString();
    EXPECT_EQ(stored.firstKey, before + 1);
    EXPECT_EQ(lastSongKey(), before + 3);

    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("SELECT pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, isactive, album, "
                       "releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg FROM tblSongs "
                       "ORDER BY recno"))
        << q.lastError().text().toStdString();
    // The third title goes in with 60 letters and comes out with 50, and the blanks after
    // "Trailing" are gone, while the blanks before "Back" stay. The flags t and T become 1 and F
    // becomes 0. The last four columns have no field in the file and must hold 0.
    const QList<QStringList> expected = {
        {QString::number(before + 1), "Say \"Hi\", then go", "Crosby, Stills", "04:10", "Bb", "Swing", "Medium",
         "verse\r\nchorus\nbridge", "1", "Album, one", "1971", "Sax", "Ann \"Big\" Lee", "0", "0", "0", "0"},
        {QString::number(before + 2), "  Back\\slash {a,b} \"q\"", "", "03:00", "", "", "", "", "0", "", "", "", "",
         "0", "0", "0", "0"},
        {QString::number(before + 3), QString(50, 'x'), "Trailing", "02:00", "", "", "", "", "1", "", "1999", "", "",
         "0", "0", "0", "0"},
    };
    QList<QStringList> got;
    while (q.next()) {
        QStringList row;
        // The 17 must match the number of columns in the SELECT above. Reading them as text lets
        // one list compare numbers, flags and strings on both engines; a NULL would read as an
        // empty string and compare equal to "".
        for (int c = 0; c < 17; ++c)
            row.append(q.value(c).toString());
        got.append(row);
    }
    EXPECT_EQ(got, expected);
}

TEST_P(SongListOnBothEngines, TheStagedRowsComeBackInFileOrderForThePreview)
{
    // The awkward part ends with a line break, so the good lines start a record of their own: 3 +
    // 1200 = 1203 rows. The first record covers several physical lines because of the breaks
    // inside its notes.
    ASSERT_TRUE(stageSongListFile(write("in.csv", kAwkwardFile + goodLines(1200)), staging).ok);
    const std::vector<SongListRow> rows = staging.rows();
    ASSERT_EQ(rows.size(), 1203u);
    // A staged row still carries the number from the file; the key from the counter comes with the
    // store.
    EXPECT_EQ(rows[0].pksongid, 7);
    EXPECT_EQ(rows[0].songtitle, QStringLiteral("Say \"Hi\", then go"));
    EXPECT_EQ(rows[0].notes, QStringLiteral("verse\r\nchorus\nbridge"));
    EXPECT_TRUE(rows[0].isactive);
    EXPECT_EQ(rows[2].songtitle, QString(50, 'x'));
    EXPECT_EQ(rows[2].artist, QStringLiteral("Trailing"));
    // The good lines start at index 3, so row 3 is "Song 1" and row 1202 is "Song 1200". ASSERT
    // stops at the first row out of order instead of reporting hundreds.
    for (size_t i = 3; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].songtitle, QStringLiteral("Song %1").arg(i - 2)) << i;
    // Nothing is in the song table until the rows are stored.
    EXPECT_EQ(songs(), 0);
}

TEST_P(SongListOnBothEngines, TheExportWritesEverySongInStoredOrderAndImportsBack)
{
    ASSERT_TRUE(stageSongListFile(write("in.csv", kAwkwardFile), staging).ok);
    const SongListStoreOutcome stored = storeStagedSongs(staging);
    ASSERT_TRUE(stored.ok) << stored.message.toStdString();
    const QString path = folder.file("out.csv");
    const SongListWriteOutcome written = writeSongListFile(path);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    EXPECT_EQ(written.rows, 3);
    // The export is not a copy of the import file. Text is quoted even when empty, so a missing
    // artist comes out as "", while the key and the flag stay bare and a lower case t comes out as
    // T. The long title is written as stored, with 50 letters.
    const QByteArray expected =
        QByteArray::number(stored.firstKey)
        + ",\"Say \"\"Hi\"\", then go\",\"Crosby, Stills\",\"04:10\",\"Bb\",\"Swing\",\"Medium\","
          "\"verse\r\nchorus\nbridge\",T,\"Album, one\",\"1971\",\"Sax\",\"Ann \"\"Big\"\" Lee\"\r\n"
        + QByteArray::number(stored.firstKey + 1) + ",\"  Back\\slash {a,b} \"\"q\"\"\",\"\",\"03:00\",\"\",\"\",\"\",\"\",F,\"\",\"\",\"\",\"\"\r\n"
        + QByteArray::number(stored.firstKey + 2) + ",\"" + QByteArray(50, 'x')
        + "\",\"Trailing\",\"02:00\",\"\",\"\",\"\",\"\",T,\"\",\"1999\",\"\",\"\"\r\n";
    EXPECT_EQ(read(path), expected);

    // Read back in, the file gives the same songs again under new keys.
    ASSERT_TRUE(stageSongListFile(path, staging).ok);
    // Restaging replaced the three rows of the first import, so this store adds three songs and
    // makes six. Had the rows been added to the old ones, the count would be nine.
    ASSERT_TRUE(storeStagedSongs(staging).ok);
    EXPECT_EQ(songs(), 6);
    EXPECT_EQ(scalarOf("SELECT COUNT(DISTINCT pksongid) FROM tblSongs"), 6);
    // One match is from the first import and one from the exported file. Both need the doubled
    // quotes and the mixed line breaks to survive the way out and back in.
    EXPECT_EQ(scalarOf("SELECT COUNT(*) FROM tblSongs WHERE songtitle = ? AND notes = ?",
                       {QStringLiteral("Say \"Hi\", then go"), QStringLiteral("verse\r\nchorus\nbridge")}),
              2);
}

TEST_P(SongListOnBothEngines, ABadLineWritesNothing)
{
    // Two songs are stored first, so the checks below can tell a library left alone from one that
    // was emptied.
    ASSERT_TRUE(stageSongListFile(write("first.csv", goodLines(2)), staging).ok);
    ASSERT_TRUE(storeStagedSongs(staging).ok);
    const qint64 keys = lastSongKey();
    // The bad line comes last, after 12,000 good ones, so the reader has a long run of valid rows
    // behind it when it fails. The error must name the line on which the open quote starts.
    const QString path = write("bad.csv", goodLines(12000) + "12001,\"never closed,T\r\n");
    const SongListReadOutcome read = stageSongListFile(path, staging);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.badLine, 12001);
    // The good rows before the bad line must not stay staged either, or the store below would
    // bring in part of a file.
    EXPECT_EQ(staging.count(), 0);
    EXPECT_TRUE(staging.rows().empty());
    EXPECT_TRUE(storeStagedSongs(staging).ok);  // nothing to store
    EXPECT_EQ(songs(), 2);
    // Storing an empty staging table succeeds but must not draw keys: the counter stands where it
    // stood after the first file.
    EXPECT_EQ(lastSongKey(), keys);
    EXPECT_FALSE(inTransaction());
}

TEST_P(SongListOnBothEngines, AnInsertRefusedByTheDatabaseStoresNothing)
{
    ASSERT_TRUE(stageSongListFile(write("big.csv", goodLines(8000)), staging).ok);
    // A song already holds the key the second chunk of the insert would take.
    const qint64 blocker = lastSongKey() + 6000;
    QSqlQuery q(database());
    ASSERT_TRUE(q.prepare("INSERT INTO tblSongs (pksongid, songtitle) VALUES (?, 'In the way')"));
    q.addBindValue(blocker);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The key field is unique only through its index; without one the test proves nothing.
    QSqlQuery twice(database());
    ASSERT_TRUE(twice.prepare("INSERT INTO tblSongs (pksongid) VALUES (?)"));
    twice.addBindValue(blocker);
    ASSERT_FALSE(twice.exec());
    const SongListStoreOutcome out = storeStagedSongs(staging);
    EXPECT_FALSE(out.ok);
    // A refusal and a cancel both leave ok false or the table unchanged, so the two are told apart
    // by this flag.
    EXPECT_FALSE(out.cancelled);
    EXPECT_TRUE(out.message.startsWith("The songs could not be stored: ")) << out.message.toStdString();
    // The one song left is the blocker itself.
    EXPECT_EQ(songs(), 1);
    EXPECT_FALSE(inTransaction());
}

TEST_P(SongListOnBothEngines, ACancelledInsertLeavesTheSongTableAsItWas)
{
    ASSERT_TRUE(stageSongListFile(write("big.csv", goodLines(20000)), staging).ok);
    ASSERT_EQ(staging.count(), 20000);
    // The callback gets the number of rows stored so far and stops the insert by returning false.
    // At 5000 and 10000 it lets the work go on; at 15000 it cancels with rows already written and
    // 5,000 still to come.
    const SongListStoreOutcome out = storeStagedSongs(staging, [](qint64 done) { return done < 15000; });
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(songs(), 0);
    EXPECT_FALSE(inTransaction());
    // The same staged rows are stored again without reading the file a second time, which shows
    // that the cancel cost neither the staging table nor the connection.
    ASSERT_TRUE(storeStagedSongs(staging).ok);
    EXPECT_EQ(songs(), 20000);
}

// A second connection to the same library, as another copy of the program has it.
class PeerConnection {
public:
    explicit PeerConnection(const QString& settingText)
    {
        DatabaseSetting setting;
        EXPECT_TRUE(parseDatabaseSetting(settingText, &setting));
        // The connection has a name of its own. Without one, addDatabase would replace the default
        // connection of the process.
        m_db = QSqlDatabase::addDatabase(setting.onServer() ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                         QStringLiteral("songlist-peer"));
        if (setting.onServer()) {
            m_db.setHostName(setting.host);
            m_db.setPort(setting.port);
            m_db.setUserName(setting.user);
            m_db.setDatabaseName(setting.databaseName);
        } else {
            // On SQLite the peer opens the very file the library has open, so a table missing here
            // is missing because of the connection and not because of another file.
            m_db.setDatabaseName(databasePath());
        }
        EXPECT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
    }
    // Qt wants no QSqlDatabase object to refer to a connection when it is removed, so the member
    // is emptied before removeDatabase.
    ~PeerConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("songlist-peer"));
    }
    // True when a statement on the staging table works on this connection.
    bool seesStaging()
    {
        QSqlQuery q(m_db);
        // A closed connection would give false as well; the EXPECT on open in the constructor
        // keeps that from passing as a hidden table.
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM tmpimport"));
    }

private:
    QSqlDatabase m_db;
};

TEST_P(SongListOnBothEngines, TheStagingTableIsTheConnectionsOwnAndGoesWithTheImport)
{
    ASSERT_TRUE(stageSongListFile(write("in.csv", kAwkwardFile), staging).ok);
    QSqlQuery own(database());
    EXPECT_TRUE(own.exec(QStringLiteral("SELECT COUNT(*) FROM tmpimport")) && own.next());
    EXPECT_EQ(own.value(0).toInt(), 3);
    own.finish();  // a statement still reading the table would keep SQLite from dropping it
    {
        // The peer lives in this inner block, so its connection is closed before the staging table
        // is dropped.
        PeerConnection peer(settingText);
        EXPECT_FALSE(peer.seesStaging());
    }
    staging.drop();
    // Asked on the connection that made the table: the statement now fails because the table
    // itself is gone, not just its rows.
    EXPECT_FALSE(QSqlQuery(database()).exec(QStringLiteral("SELECT COUNT(*) FROM tmpimport")));
}

// The menu's routines as the user runs them: export, then the same file imported after the
// preview and a Yes, every box as on the file.
TEST_P(SongListOnBothEngines, TheMenusExportAndImportRunOnTheLibrary)
{
    using namespace songlisttext;
    ASSERT_TRUE(stageSongListFile(write("in.csv", kAwkwardFile), staging).ok);
    ASSERT_TRUE(storeStagedSongs(staging).ok);
    ScopedScriptedDialogs dialogs;
    setSongListProgressDelay(0);
    std::vector<SongListRow> previewed;
    // The preview is replaced by a function that keeps the rows, so the test can look at what the
    // user would have been shown.
    setSongListPreview([&](std::vector<SongListRow> rows, const QString&) { previewed = std::move(rows); });

    const QString out = folder.file("menu.csv");
    // Answers are queued in the order the routines ask for them. The export takes a file name and
    // one OK; the import takes the file name, OK on the preview box, Yes to go on and OK at the
    // end.
    dialogs->answerFile(out).answer(MsgResult::Ok);
    exportsonglist();
    dialogs->answerFile(out).answer(MsgResult::Ok).answer(MsgResult::Yes).answer(MsgResult::Ok);
    importsonglist();
    // The preview function refers to a local of this test, so it is taken out before the test
    // ends. No ASSERT stands between setting it and this line, since an early return would leave
    // it behind.
    setSongListPreview({});
    setSongListProgressDelay(SongListProgress::kDefaultDelayMs);

    std::vector<std::pair<QString, QString>> boxes;
    for (const MessageRequest& m : dialogs->messages())
        boxes.emplace_back(m.title, m.text);
    const std::vector<std::pair<QString, QString>> expected = {
        {kExportDoneTitle, exportDoneText(out)},
        {kPreviewTitle, kPreviewText},
        {kContinueTitle, kContinueText},
        {kImportDoneTitle, kImportDoneText},
    };
    // Comparing the whole list also catches a box too many or two boxes in the wrong order. The
    // file choices are not among the messages.
    EXPECT_EQ(boxes, expected);
    ASSERT_EQ(previewed.size(), 3u);
    EXPECT_EQ(previewed[0].notes, QStringLiteral("verse\r\nchorus\nbridge"));
    // Three songs stored at the start and three more from the exported file.
    EXPECT_EQ(songs(), 6);
}

} // namespace

GW_ON_BOTH_BACKENDS(SongListOnBothEngines);
