// The song list from the command line on a working folder whose DATABASE setting names a server:
// the switches import into and export from the server's library, never a file made in the data
// folder.

#include "songstest.h"

#include "store/connection/database.h"
#include "store/connection/library.h"
#include "support/pgserver.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The code stays -1 unless the process ended by itself, so a crash can never pass for an exit
// status of 0.
struct Ran {
    int code = -1;
    QString err;
};

Ran runIn(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these variables the program finds no display, so a switch that tried to open a
    // window would fail here.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("GW_NO_KEYRING", "1");
    p.setProcessEnvironment(env);
    p.start(gwtest::binDir() + QStringLiteral("/gigwright"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    Ran r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

TEST(SongListCommandLineOnServer, ImportsIntoAndExportsFromTheServersLibraryAndNoFileInTheDataFolder)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    // A database of its own on the shared server, so the counts and keys below are not touched by
    // other tests.
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    QTemporaryDir dir;
    const QString work = dir.path();
    // The setting is written before the program first runs in this folder, so even its first start
    // goes to the server.
    gwtest::writeAll(work + "/GIGWRIGHT.ini", ("[GIGWRIGHT]\nDATABASE=" + server->uri(name) + "\n").toUtf8());
    // Both records stop after the ninth field, the flag. The four fields left out must come back
    // from the export as empty quoted values. The first record also carries doubled quotes and a
    // line break through the server.
    gwtest::writeAll(work + "/in.csv", "1,\"Amazing Grace\",\"Traditional\",\"03:40\",,,,\"slow, then \"\"up\"\"\r\nend\",T\r\n"
                                       "2,\"Wild Mountain Thyme\",\"Traditional\",\"04:21\",,,,,F\r\n");

    const Ran imported = runIn(work, {"--import-csv", "in.csv"});
    EXPECT_EQ(imported.code, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.err.contains("Imported 2 songs from " + work + "/in.csv.")) << imported.err.toStdString();
    EXPECT_FALSE(QFile::exists(work + "/Data/gigwright.db")) << "the switch opened a file beside a server library";

    const Ran exported = runIn(work, {"--export-csv", "out.csv"});
    EXPECT_EQ(exported.code, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.err.contains("Exported 2 songs to " + work + "/out.csv.")) << exported.err.toStdString();
    EXPECT_FALSE(QFile::exists(work + "/Data/gigwright.db"));

    // The songs are in the server's library, under keys of its counter, and the file holds them.
    qputenv("GW_NO_KEYRING", "1");
    // The test process now opens the same library itself, to look at the tables without going
    // through the program under test.
    ASSERT_TRUE(gw::configureLibrary(server->uri(name), &error)) << error.toStdString();
    ASSERT_TRUE(gw::openLibrary(&error)) << error.toStdString();
    QByteArray expected;
    {
        // Both queries live in this block, so they are gone before closeDatabase() below; a query
        // that outlives its connection is not allowed in Qt.
        QSqlQuery q(gw::database());
        ASSERT_TRUE(q.exec("SELECT pksongid, songtitle FROM tblSongs ORDER BY recno")) << q.lastError().text().toStdString();
        QStringList titles;
        QList<qint64> keys;
        while (q.next()) {
            keys.append(q.value(0).toLongLong());
            titles.append(q.value(1).toString());
        }
        EXPECT_EQ(titles, QStringList({"Amazing Grace", "Wild Mountain Thyme"}));
        ASSERT_EQ(keys.size(), 2);
        QSqlQuery k(gw::database());
        EXPECT_TRUE(k.exec("SELECT iLastKey FROM tblNextKeys WHERE cTable = 'TBLSONGS'") && k.next());
        // The counter must stand at the key of the second song, and the two keys must follow each
        // other. Keys made up by the import would leave the counter behind, and the next new song
        // would collide.
        EXPECT_EQ(k.value(0).toLongLong(), keys.at(1));
        EXPECT_EQ(keys.at(0) + 1, keys.at(1));
        // The keys come from the table and not from the file's 1 and 2, so the expected text is
        // built only after they are read.
        expected = QByteArray::number(keys.at(0))
                   + ",\"Amazing Grace\",\"Traditional\",\"03:40\",\"\",\"\",\"\",\"slow, then \"\"up\"\"\r\nend\",T,"
                     "\"\",\"\",\"\",\"\"\r\n"
                   + QByteArray::number(keys.at(1))
                   + ",\"Wild Mountain Thyme\",\"Traditional\",\"04:21\",\"\",\"\",\"\",\"\",F,\"\",\"\",\"\",\"\"\r\n";
    }
    QFile out(work + "/out.csv");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), expected);
    // The open library, its setting and the variable belong to the whole test process, so they are
    // put back for the tests that follow.
    gw::closeDatabase();
    gw::configureLibrary(QString());
    qunsetenv("GW_NO_KEYRING");
}
