// File > Backup Database with the library on a database server: the program lets go of the
// server's library (no use lock of its own left on it), runs the backup program, which dumps the
// library with the server's tools, and opens the same server library again afterwards.

#include "core/dialogs.h"
#include "core/scripteddialogs.h"
#include "shell/gkmenucommands.h"
#include "shell/makedbbackup.h"
#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/connection/library.h"
#include "store/schema/schema.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"
#include "support/pgserver.h"
#include "support/workfolder.h"

#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace gw;

namespace {

struct ServerBackup {
    ServerBackup()
    {
        qputenv("GW_NO_KEYRING", "1");
        work.makeFolders();
        tools = work.file("tools");
        QDir().mkpath(tools);
        gwtest::writeAll(tools + "/safecopy", "#!/bin/sh\ntouch \"$(dirname \"$0\")/safecopy.ran\"\n");
        QFile::setPermissions(tools + "/safecopy",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setCompanionFolder(tools);
    }
    ~ServerBackup()
    {
        closeDatabase();
        configureLibrary(QString());
        setCompanionFolder(QString());
        qunsetenv("GW_NO_KEYRING");
    }

    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    QString tools;
};

} // namespace

TEST(BackupOnServer, RunsTheBackupProgramWithTheLibraryLetGoAndOpensTheServersLibraryAgain)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    ServerBackup f;
    // The stand-in backup program notes how many advisory locks (the use locks) are held on the
    // server while it runs.
    gwtest::writeAll(f.tools + "/safecopy",
                     ("#!/bin/sh\n" + gwtest::pgBinDir() + "/psql -h '" + server->socketFolder() + "' -U " + server->user()
                      + " -d " + name + " -Atc \"SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'\""
                      + " > \"$(dirname \"$0\")/safecopy.ran\"\n")
                         .toUtf8());
    ASSERT_TRUE(configureLibrary(server->uri(name), &error)) << error.toStdString();
    ASSERT_TRUE(openLibrary(&error)) << error.toStdString();
    ASSERT_TRUE(ensureSchema(&error)) << error.toStdString();
    // A window of the program uses the library through a workspace of its own.
    auto* window = new QDialog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Workspace> workspace = new Workspace("frmsetlist", window);
    window->show();
    ASSERT_EQ(workspace->useLock()->state(), LibraryUseLock::State::Shared);
    {
        QSqlQuery held(database());
        ASSERT_TRUE(held.exec("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'") && held.next());
        ASSERT_EQ(held.value(0).toInt(), 1) << "the window's share is not the server's use lock";
    }

    makedbbackup();

    EXPECT_TRUE(f.dialogs->messages().empty()) << f.dialogs->messages().front().text.toStdString();
    ASSERT_TRUE(QFile::exists(f.tools + "/safecopy.ran")) << "the backup program did not run";
    EXPECT_EQ(gwtest::readAll(f.tools + "/safecopy.ran").trimmed(), "0") << "the program still held the library";
    // The server's library is open again, and no file was made in its place.
    ASSERT_TRUE(databaseOpen());
    EXPECT_EQ(dialectOf().backend(), Backend::PostgreSQL);
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("SELECT current_database()") && q.next());
    EXPECT_EQ(q.value(0).toString(), name);
    EXPECT_FALSE(QFile::exists(databasePath()));
    EXPECT_TRUE(workspace.isNull()) << "the window was not closed";
}
