// Opening the library the DATABASE setting names.

#include "backendfixture.h"
#include "storetest.h"

#include "store/library.h"
#include "store/serverpassword.h"

using namespace gw;

namespace {

class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("GW_NO_KEYRING", "1");
        folder.makeFolders();
    }
    void TearDown() override
    {
        closeDatabase();
        configureLibrary(QString());
        qunsetenv("GW_NO_KEYRING");
    }
    gwtest::WorkFolder folder;
};

} // namespace

TEST_F(Library, AnEmptySettingOpensTheFileInTheDataFolder)
{
    QString error;
    ASSERT_TRUE(configureLibrary(QString(), &error)) << error;
    ASSERT_TRUE(openLibrary(&error)) << error;
    EXPECT_EQ(dialectOf().backend(), Backend::SQLite);
    EXPECT_EQ(database().databaseName(), databasePath());
}

TEST_F(Library, AServerSettingOpensThatServersDatabase)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error;
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error;
    ASSERT_TRUE(configureLibrary(server->uri(name), &error)) << error;
    EXPECT_TRUE(librarySetting().onServer());
    ASSERT_TRUE(openLibrary(&error)) << error;
    EXPECT_EQ(dialectOf().backend(), Backend::PostgreSQL);
    EXPECT_EQ(storetest::column("SELECT current_database()"), QStringList{name});
    // Opened again (as after a backup), it is the same library, not the file.
    closeDatabase();
    ASSERT_TRUE(openLibrary(&error)) << error;
    EXPECT_EQ(dialectOf().backend(), Backend::PostgreSQL);
    EXPECT_FALSE(QFile::exists(databasePath())) << "no gigwright.db is made beside a server library";
}

TEST_F(Library, ASettingThatIsNoAddressKeepsTheFileAndSaysWhy)
{
    QString error;
    EXPECT_FALSE(configureLibrary(QStringLiteral("postgresql://band:secret@nas/library"), &error));
    EXPECT_TRUE(error.contains("password")) << error;
    EXPECT_FALSE(librarySetting().onServer());
}

TEST_F(Library, WithoutAKeyringNoPasswordIsStored)
{
    DatabaseSetting s;
    ASSERT_TRUE(parseDatabaseSetting(QStringLiteral("postgresql://band@nas:5433/library"), &s));
    EXPECT_EQ(serverPasswordKey(s), "band@nas:5433/library");
    QString error;
    EXPECT_FALSE(storeServerPassword(s, QStringLiteral("secret"), &error));
    const ServerPasswordAnswer answer = readServerPassword(s);
    EXPECT_FALSE(answer.keyringAnswered);
    EXPECT_EQ(answer.password, "");
}
