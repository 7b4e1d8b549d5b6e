// The repair program with the library on a database server: it mends files, and a file in the data
// folder is not the library, so a repair never opens it in the server library's place.

#include "shell/tablerepair.h"
#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/connection/library.h"
#include "support/pgserver.h"
#include "support/workfolder.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using namespace gw;

TEST(RepairOnServer, MendingTheDataFoldersFileLeavesTheServersLibraryOpen)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    qputenv("GW_NO_KEYRING", "1");
    gwtest::WorkFolder work;
    work.makeFolders();
    const QString mend = work.file("tablemend");
    gwtest::writeAll(mend, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(mend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setRepairProgram(mend);
    gwtest::writeAll(databasePath(), "");
    ASSERT_TRUE(configureLibrary(server->uri(name), &error)) << error.toStdString();
    ASSERT_TRUE(openLibrary(&error)) << error.toStdString();

    repairTable(databasePath(), QDateTime::currentDateTime());

    EXPECT_TRUE(databaseOpen());
    EXPECT_EQ(dialectOf().backend(), Backend::PostgreSQL);
    closeDatabase();
    configureLibrary(QString());
    setRepairProgram(QString());
    qunsetenv("GW_NO_KEYRING");
}
