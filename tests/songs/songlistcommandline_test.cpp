// The song list from the command line, as a script runs it: real gigwright processes on a working
// folder, their exit statuses and messages, and a process killed in the middle of a big import.

#include "songstest.h"

#include "store/connection/database.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

using namespace songstest;

namespace {

QString program()
{
    return gwtest::binDir() + QStringLiteral("/gigwright");
}

// A process that did not end normally keeps -1, which matches neither the 0 of success nor the 1
// of an error.
struct Outcome {
    int code = -1;
    QString err;
};

// Runs gigwright in the working folder with no display at all.
Outcome run(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Removed too, so that an offscreen platform set for the test run cannot stand in for the
    // missing display.
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(program(), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    Outcome r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

QByteArray lines(int n)
{
    QByteArray out;
    // A little more than the longest line needs, so the text for 100,000 lines, about 29 million
    // bytes reserved, is built without growing again and again.
    out.reserve(n * 290);
    for (int i = 1; i <= n; ++i) {
        const QByteArray k = QByteArray::number(i);
        out += k + ",\"Song number " + k + "\",\"The Traditional Players\",\"03:" + QByteArray::number(10 + i % 50)
               + "\",\"G\",\"Folk\",\"Medium\",\"Start with the chorus; watch the singer for the end of verse "
                 "two, then the fiddle takes the break and we close on the tonic " + k + "\",T,\"Old Songs, New "
               "Hands\",\"1999\",\"Fiddle\",\"Maggie Lee\"\r\n";
    }
    return out;
}

// Each test gets a temporary folder, runs the real program in it and then looks into the database
// file the program left under Data.
class SongListCommandLine : public ::testing::Test {
protected:
    // A working folder of its own, its data made by a first run of the program itself.
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(program())) << program().toStdString();
        work = dir.path();
    }
    // Reads the folder's database (the program's own connection is closed afterwards).
    qint64 count(QString* integrity = nullptr)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cli_check");
        db.setDatabaseName(work + "/Data/gigwright.db");
        // Stays -1 when the database cannot be opened or has no song table, which keeps "never
        // made" apart from an empty library with 0 songs. SQLite opens a missing file as an empty
        // database, so there it is the query that fails.
        qint64 n = -1;
        if (db.open()) {
            // The query ends with this block, before the connection is removed below. It is used
            // again for the integrity check, which drops the result of the count.
            QSqlQuery q(db);
            if (q.exec("SELECT COUNT(*) FROM tblSongs") && q.next())
                n = q.value(0).toLongLong();
            if (integrity && q.exec("PRAGMA integrity_check") && q.next())
                *integrity = q.value(0).toString();
        }
        // The last handle has to go before removeDatabase, or Qt warns that the connection is
        // still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("cli_check");
        return n;
    }

    QTemporaryDir dir;
    QString work;
};

TEST_F(SongListCommandLine, ImportThenExportWithoutADisplay)
{
    // The second record holds the single bytes E9 and 96, which are not valid UTF-8. The import
    // has to read them as Windows-1252, an accented e and a dash, and the export below has to
    // write them as UTF-8.
    gwtest::writeAll(work + "/in.csv", "1,\"Amazing Grace\",\"Traditional\",\"03:40\",,,,,T\r\n"
                                       "2,\"Beyonc\xE9 \x96 Halo\",\"Beyonc\xE9\",\"04:21\",,,,,F\r\n");
    const Outcome imported = run(work, {"--import-csv", "in.csv"});
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains("Imported 2 songs from " + work + "/in.csv.")) << imported.err.toStdString();
    EXPECT_EQ(count(), 2);

    // The import was given a name relative to the working folder and the export gets a full path;
    // both messages must show the full path.
    const Outcome exported = run(work, {"--export-csv", work + "/out.csv"});
    EXPECT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains("Exported 2 songs to " + work + "/out.csv.")) << exported.err.toStdString();
    const QString text = QString::fromUtf8(gwtest::readAll(work + "/out.csv"));
    const QStringList got = text.split("\r\n");
    // Two songs give three pieces, the last one empty, because the file ends with a line break
    // after its last record.
    ASSERT_EQ(got.size(), 3);
    // Compared from the end, as the key at the front of the line is not fixed by this test.
    EXPECT_TRUE(got[0].endsWith(",\"Amazing Grace\",\"Traditional\",\"03:40\",\"\",\"\",\"\",\"\",T,\"\",\"\",\"\",\"\""))
        << got[0].toStdString();
    EXPECT_TRUE(got[1].contains(QString::fromUtf8("\"Beyonc\u00e9 \u2013 Halo\",\"Beyonc\u00e9\""))) << got[1].toStdString();
    EXPECT_TRUE(got[1].contains(",F,"));
    EXPECT_EQ(got[2], "");
    // The folders and settings of a first start were made, and no window was needed for it.
    EXPECT_TRUE(QDir(work + "/Data").exists());
}

// The text $W in args and says stands for the working folder, whose path is not known until the
// test runs.
struct ExitCase {
    const char* name;
    QStringList args;
    QByteArray file;  // written as bad.csv when not empty
    int code;
    const char* says;
};

// Adds the parameter to the fixture above, which stays usable for the plain TEST_F cases.
class ExitStatuses : public SongListCommandLine, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatuses, AreOneWithAMessageOnAnyError)
{
    const ExitCase& c = GetParam();
    // An empty value means that no bad.csv is made. This is why the empty file case holds a single
    // line break rather than nothing.
    if (!c.file.isEmpty())
        gwtest::writeAll(work + "/bad.csv", c.file);
    // The parameter is const and shared, so the folder is filled into a copy.
    QStringList args = c.args;
    for (QString& a : args)
        a.replace("$W", work);
    const Outcome r = run(work, args);
    EXPECT_EQ(r.code, c.code) << r.err.toStdString();
    QString says = QString::fromUtf8(c.says);
    says.replace("$W", work);
    EXPECT_TRUE(r.err.contains(says)) << r.err.toStdString();
    // Some errors come before a library is ever made, and count() then gives -1, which is
    // accepted. Where there is a library, a failed run must have left it without songs.
    if (c.code != 0 && count() >= 0) {
        EXPECT_EQ(count(), 0);
    }
}

// The NUL case gives its length, 7 bytes for the first line and 8 for the second, because a plain
// literal would end at the NUL. Messages that stop at a colon leave out the reason that follows,
// which comes from the system. The last two cases are no errors: an empty library and an empty
// file both end with 0. The names become test names, so they must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatuses,
    ::testing::Values(
        ExitCase{"import_missing_file", {"--import-csv", "none.csv"}, {}, 1,
                 "gigwright: The file $W/none.csv could not be read: "},
        ExitCase{"import_bad_line", {"--import-csv", "bad.csv"}, "1,\"A\"\r\n2,\"B\r\n", 1,
                 "gigwright: Line 2 of the file $W/bad.csv cannot be imported: a value in double quotes that starts "
                 "there is never closed. Nothing has been imported."},
        ExitCase{"import_nul", {"--import-csv", "bad.csv"}, QByteArray("1,\"A\"\r\n2,\"B\0\"\r\n", 15), 1,
                 "gigwright: Line 2 of the file $W/bad.csv cannot be imported: it holds a NUL character"},
        ExitCase{"no_file_name", {"--import-csv"}, {}, 1, "Usage: gigwright --import-csv FILE"},
        ExitCase{"too_many", {"--export-csv", "a.csv", "b.csv"}, {}, 1, "Usage: gigwright --export-csv FILE"},
        ExitCase{"export_to_missing_folder", {"--export-csv", "$W/no/such/out.csv"}, {}, 1,
                 "gigwright: The Song List could not be written to $W/no/such/out.csv: "},
        ExitCase{"empty_library_export", {"--export-csv", "$W/empty.csv"}, {}, 0, "Exported 0 songs to $W/empty.csv."},
        ExitCase{"empty_file_import", {"--import-csv", "bad.csv"}, "\r\n", 0, "Imported 0 songs from $W/bad.csv."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SongListCommandLine, AProcessKilledDuringABigImportLeavesTheSongTableAsBefore)
{
    // A small import is finished first, so the table has 25 rows that must outlive the kill.
    gwtest::writeAll(work + "/small.csv", lines(25));
    ASSERT_EQ(run(work, {"--import-csv", "small.csv"}).code, 0);
    ASSERT_EQ(count(), 25);
    gwtest::writeAll(work + "/big.csv", lines(100000));

    QProcess p;
    p.setWorkingDirectory(work);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // waitForReadyRead watches the current read channel, which is standard output by default. The
    // progress comes on standard error, and without this line the wait below would not wake for
    // it.
    p.setReadChannel(QProcess::StandardError);
    p.start(program(), {"--import-csv", "big.csv"});
    ASSERT_TRUE(p.waitForStarted());
    // The insert tells every chunk of 5,000 rows it stores: once two are in, the one write
    // transaction holds 10,000 rows that must not survive the kill.
    QByteArray err;
    while (!err.contains("Storing: 10000 of 100000 songs")) {
        ASSERT_TRUE(p.waitForReadyRead(60000)) << err.toStdString();
        // The text is collected, since a message can arrive split over two reads.
        err += p.readAllStandardError();
    }
    // On Unix this is SIGKILL, so the program gets no chance to roll back or tidy up by itself.
    p.kill();
    ASSERT_TRUE(p.waitForFinished(10000));
    // Shows that the process was really cut off; a normal exit here would mean the import had
    // finished first and the counts below would prove nothing.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(err.contains("Imported ")) << err.toStdString();

    QString integrity;
    // This is the first time the file is opened after the kill, so SQLite itself has to discard
    // the unfinished transaction. The 10,000 rows already reported must not be counted.
    EXPECT_EQ(count(&integrity), 25);
    EXPECT_EQ(integrity, "ok");
    // The folder is still usable: the same import run to its end adds every row.
    const Outcome again = run(work, {"--import-csv", "big.csv"});
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    // 25 rows from the small file and 100,000 from the big one, with none left over from the
    // killed run.
    EXPECT_EQ(count(&integrity), 100025);
    EXPECT_EQ(integrity, "ok");
}

} // namespace

namespace {

// The demo library, filled as scripts/run --demo fills it, in a folder of its own.
TEST(DemoLibrary, IsFilledThroughTheImportAndTheEngine)
{
    if (QStandardPaths::findExecutable("sox").isEmpty())
        GTEST_SKIP() << "sox is not installed (scripts/deps installs it)";
    QTemporaryDir dir;
    QProcess fill;
    fill.setWorkingDirectory(dir.path());
    fill.start(gwtest::sourceDir() + "/scripts/demo-fill", {gwtest::binDir(), gwtest::sourceDir() + "/songs/demo"});
    ASSERT_TRUE(fill.waitForFinished(120000));
    ASSERT_EQ(fill.exitCode(), 0) << fill.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(".demo-filled")));
    {
        // The connection and its queries stay inside this block, so nothing holds it when
        // removeDatabase is called after the block.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "demo_check");
        db.setDatabaseName(dir.filePath("Data/gigwright.db"));
        ASSERT_TRUE(db.open());
        // Returns the first column of the first row. A failing query is recorded and the checks go
        // on, so one run shows every count that is off.
        auto one = [&](const QString& sql) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
            return q.value(0).toLongLong();
        };
        EXPECT_EQ(one("SELECT COUNT(*) FROM tblAct"), 2);
        EXPECT_GE(one("SELECT COUNT(*) FROM tblSongs WHERE place_flg = 0"), 55);
        // No ordinary song may be left without an act.
        EXPECT_EQ(one("SELECT COUNT(*) FROM tblSongs WHERE place_flg = 0 AND act_fk = 0"), 0);
        EXPECT_GE(one("SELECT COUNT(*) FROM tblSongs WHERE place_flg = 1"), 2);
        EXPECT_EQ(one("SELECT COUNT(*) FROM tblSongs WHERE pagebr_flg = 1"), 1);
        EXPECT_GE(one("SELECT COUNT(*) FROM tblSongs WHERE lyrics_txt <> ''"), 5);
        EXPECT_GE(one("SELECT COUNT(*) FROM tblSongs WHERE tab_txt <> ''"), 3);
        EXPECT_EQ(one("SELECT COUNT(*) FROM tblSetlists"), 12);
        // Every set list holds its cues and the set break.
        EXPECT_EQ(one("SELECT COUNT(DISTINCT e.fksetid) FROM tblSetSongs e JOIN tblSongs s ON s.pksongid = e.fksongid "
                      "WHERE s.pagebr_flg = 1"),
                  12);
        // The left join keeps set list entries whose song does not exist, so a count above 0 means
        // a set list points at nothing.
        EXPECT_EQ(one("SELECT COUNT(*) FROM tblSetSongs e LEFT JOIN tblSongs s ON s.pksongid = e.fksongid "
                      "WHERE s.pksongid IS NULL"),
                  0);
        EXPECT_GE(one("SELECT COUNT(*) FROM tblAttach"), 3);
        // QFileInfo gives size 0 for a file that does not exist, so the size check below also
        // finds an attachment whose file was never made.
        QSqlQuery files(db);
        ASSERT_TRUE(files.exec("SELECT attach_txt FROM tblAttach"));
        while (files.next())
            EXPECT_GT(QFileInfo(files.value(0).toString()).size(), 1000) << files.value(0).toString().toStdString();
    }
    QSqlDatabase::removeDatabase("demo_check");
    // A second run leaves the filled library as it is.
    QProcess again;
    again.setWorkingDirectory(dir.path());
    again.start(gwtest::sourceDir() + "/scripts/demo-fill", {gwtest::binDir(), gwtest::sourceDir() + "/songs/demo"});
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.exitCode(), 0);
}

} // namespace

namespace {

// Starts the program offscreen in the folder and waits until the file appears (or the time is up).
bool startUntil(const QString& folder, const QString& file, QProcess& p)
{
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program(), {});
    if (!p.waitForStarted())
        return false;
    // Up to 300 waits of 100 ms, about 30 seconds. Waiting on the process instead of sleeping
    // means that a program that ends early does not cost the full time, since the wait then
    // returns at once.
    for (int i = 0; i < 300 && !QFile::exists(QDir(folder).filePath(file)); ++i)
        p.waitForFinished(100);
    return QFile::exists(QDir(folder).filePath(file));
}

// The program started above is a windowed one that would run on until closed, so it is killed, and
// the wait makes sure it is gone before its folder is read or removed.
void stop(QProcess& p)
{
    p.kill();
    p.waitForFinished(10000);
}

TEST(SongListTemplateAtStartUp, IsPlacedInTheWorkingFolderWhenMissing)
{
    QTemporaryDir dir;
    QProcess p;
    const bool placed = startUntil(dir.path(), "songslist.xlt", p);
    // Stopped before the ASSERT, which would otherwise return from the test with the program still
    // running.
    stop(p);
    ASSERT_TRUE(placed);
    EXPECT_TRUE(gwtest::readAll(dir.filePath("songslist.xlt")).startsWith("\xD0\xCF\x11\xE0"));
}

TEST(SongListTemplateAtStartUp, NeverReplacesAUsersCopy)
{
    QTemporaryDir dir;
    // The user's copy differs from the shipped name in letter case only, so the program must
    // compare names without regard to case to find it.
    gwtest::writeAll(dir.filePath("SongsList.xlt"), "my own template");
    QProcess p;
    // The database is opened after the shipped files are placed.
    const bool started = startUntil(dir.path(), "Data/gigwright.db", p);
    stop(p);
    ASSERT_TRUE(started);
    EXPECT_EQ(gwtest::readAll(dir.filePath("SongsList.xlt")), "my own template");
    // On a case-sensitive file system a second file could appear beside the user's copy without
    // touching it; the content check above would not notice that.
    EXPECT_FALSE(QFile::exists(dir.filePath("songslist.xlt")));
}

} // namespace
