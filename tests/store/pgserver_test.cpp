// The tests' own PostgreSQL server: reachable through its socket folder only.

#include "support/pgserver.h"

#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/postgres/serverdatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

using namespace gw;

// Opens a database of the shared test server through the same settings parser and open call for a
// good and for a bad address. The first test needs its steps in order: the server must run before
// a database can be made, and the name made there goes into the address that is parsed and opened.
// The second feeds a well-formed address where no server listens.
TEST(PgServer, ListensOnItsSocketFolderOnly)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    // PostgreSQL names its socket file after its port number, so this also pins the port to 5432.
    EXPECT_TRUE(QFile::exists(server->socketFolder() + "/.s.PGSQL.5432"));
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    DatabaseSetting setting;
    ASSERT_TRUE(parseDatabaseSetting(server->uri(name), &setting, &error)) << error.toStdString();
    ASSERT_TRUE(openServerDatabase(setting, QString(), &error)) << error.toStdString();
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("SHOW listen_addresses") && q.next());
    EXPECT_EQ(q.value(0).toString(), "") << "no TCP port is open";
    ASSERT_TRUE(q.exec("SELECT current_database()") && q.next());
    EXPECT_EQ(q.value(0).toString(), name);
    q.finish();
    closeDatabase();
    // A second database of the same server is another, empty one.
    EXPECT_NE(server->createDatabase(&error), name);
}

TEST(PgServer, AnAddressOfNoServerIsRefusedWithTheServersWords)
{
    DatabaseSetting setting;
    QString error;
    // Parsing succeeds because it judges the form of the address alone; the missing folder shows
    // up when opening.
    ASSERT_TRUE(parseDatabaseSetting("postgresql://nobody@/nothing?host=/nonexistent-socket-folder", &setting, &error));
    EXPECT_FALSE(openServerDatabase(setting, QString(), &error));
    EXPECT_TRUE(error.startsWith("Could not connect to the database server: ")) << error.toStdString();
    EXPECT_FALSE(databaseOpen());
}
