// The song list from the command line on a working folder whose DATABASE setting names a server:
// the switches open the server's library, never a file made in the data folder.

#include "songstest.h"

#include "store/database.h"
#include "store/library.h"
#include "support/pgserver.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

struct Ran {
    int code = -1;
    QString err;
};

Ran runIn(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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

TEST(SongListCommandLineOnServer, OpensTheServersLibraryAndNoFileInTheDataFolder)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    QTemporaryDir dir;
    const QString work = dir.path();
    gwtest::writeAll(work + "/GIGWRIGHT.ini", ("[GIGWRIGHT]\nDATABASE=" + server->uri(name) + "\n").toUtf8());
    gwtest::writeAll(work + "/in.csv", "1,\"Amazing Grace\",\"Traditional\",\"03:40\",,,,,T\r\n"
                                       "2,\"Wild Mountain Thyme\",\"Traditional\",\"04:21\",,,,,F\r\n");

    // Whatever the switch then does, it works on the server: no file is made in the data folder.
    const Ran imported = runIn(work, {"--import-csv", "in.csv"});
    EXPECT_FALSE(imported.err.contains("could not be opened")) << imported.err.toStdString();
    EXPECT_FALSE(QFile::exists(work + "/Data/gigwright.db")) << "the switch opened a file beside a server library";

    // The switch opened the server's library and gave it its structure.
    qputenv("GW_NO_KEYRING", "1");
    ASSERT_TRUE(gw::configureLibrary(server->uri(name), &error)) << error.toStdString();
    ASSERT_TRUE(gw::openLibrary(&error)) << error.toStdString();
    {
        QSqlQuery q(gw::database());
        EXPECT_TRUE(q.exec("SELECT count(*) FROM tblSongs") && q.next()) << q.lastError().text().toStdString();
    }
    gw::closeDatabase();
    gw::configureLibrary(QString());
    qunsetenv("GW_NO_KEYRING");
}
