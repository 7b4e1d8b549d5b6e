// File > Backup Database with the library on a database server: the backup program copies a file,
// and the file in the data folder is not the library, so the command says why it does nothing and
// leaves the server's library open as it was.

#include "core/dialogs.h"
#include "core/scripteddialogs.h"
#include "shell/gkmenucommands.h"
#include "shell/makedbbackup.h"
#include "store/database.h"
#include "store/dialect.h"
#include "store/library.h"
#include "store/schema.h"
#include "support/pgserver.h"
#include "support/workfolder.h"

#include <QDir>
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

TEST(BackupOnServer, SaysBackupIsNotAvailableAndKeepsTheServersLibraryOpen)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    ServerBackup f;
    ASSERT_TRUE(configureLibrary(server->uri(name), &error)) << error.toStdString();
    ASSERT_TRUE(openLibrary(&error)) << error.toStdString();
    ASSERT_TRUE(ensureSchema(&error)) << error.toStdString();

    makedbbackup();

    const std::vector<MessageRequest> shown = f.dialogs->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Backup Database");
    EXPECT_EQ(shown[0].text, "The library is on a database server. Backup of a server library is not available in "
                             "Gigwright yet: back it up with the server's own dump tools.");
    EXPECT_EQ(shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
    EXPECT_FALSE(QFile::exists(f.tools + "/safecopy.ran")) << "the backup program ran on a file that is not the library";
    // Still the server's library, and no file was made in its place.
    ASSERT_TRUE(databaseOpen());
    EXPECT_EQ(dialectOf().backend(), Backend::PostgreSQL);
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("SELECT current_database()") && q.next());
    EXPECT_EQ(q.value(0).toString(), name);
    EXPECT_FALSE(QFile::exists(databasePath()));
}
