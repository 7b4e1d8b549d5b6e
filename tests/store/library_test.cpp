// Opening the library the DATABASE setting names.

#include "backendfixture.h"
#include "storetest.h"

#include "store/connection/library.h"
#include "store/connection/ownconnection.h"
#include "store/connection/serverpassword.h"
#include "core/scripteddialogs.h"

#include <QDirIterator>

#include <vector>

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

namespace {

const char kSecret[] = "s3cret 'quoted' ü";

struct PasswordCase {
    const char* name;
    std::vector<const char*> typed;  // nullptr is Cancel
    bool opens;
    int prompts;
    const char* error;  // the start of the reason when it does not open
};

} // namespace

TEST_F(Library, WhereNoKeyringAnswersThePasswordIsAskedForAndTriedThreeTimesAtMost)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error;
    const QString name = server->createPasswordDatabase(QString::fromUtf8(kSecret), &error);
    ASSERT_FALSE(name.isEmpty()) << error;
    const QString question = QStringLiteral("Type the password of the user gwpassword for the library %1 on this "
                                            "computer.")
                                 .arg(name);
    const QString again = QStringLiteral("The server did not accept that password. ") + question;
    const PasswordCase cases[] = {
        {"right at once", {kSecret}, true, 1, ""},
        {"right the second time", {"wrong", kSecret}, true, 2, ""},
        {"right the third time", {"wrong", "", kSecret}, true, 3, ""},
        {"wrong three times", {"wrong", "wrong", "wrong", kSecret}, false, 3,
         "Could not connect to the database server: "},
        {"cancelled", {nullptr}, false, 1, "No password was given for the database server."},
        {"cancelled after a wrong one", {"wrong", nullptr}, false, 2, "No password was given for the database server."},
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        closeDatabase();
        // A new setting forgets what was typed for the one before.
        configureLibrary(QString());
        ASSERT_TRUE(configureLibrary(server->uriAs(server->passwordUser(), name), &error)) << error;
        ScopedScriptedDialogs script;
        for (const char* p : c.typed) {
            if (p)
                script->answerPassword(QString::fromUtf8(p));
            else
                script->cancelPassword();
        }
        error.clear();
        EXPECT_EQ(openLibrary(&error), c.opens) << error;
        const auto prompts = script->passwordPrompts();
        ASSERT_EQ(int(prompts.size()), c.prompts);
        for (size_t i = 0; i < prompts.size(); ++i) {
            EXPECT_EQ(prompts[i].title, "Database Server Password");
            EXPECT_EQ(prompts[i].text, i == 0 ? question : again);
        }
        if (c.opens) {
            EXPECT_EQ(storetest::column("SELECT current_user"), QStringList{"gwpassword"});
            // Opened again in the same run (after a backup): not asked again.
            closeDatabase();
            ASSERT_TRUE(openLibrary(&error)) << error;
            EXPECT_EQ(int(script->passwordPrompts().size()), c.prompts);
        } else {
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error;
            EXPECT_FALSE(databaseOpen());
        }
        EXPECT_EQ(script->messages().size(), 0u);
    }
    // Nothing of it reached a file of the working folder.
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(gwtest::readAll(path).contains(QByteArray(kSecret))) << path;
    }
}

TEST_F(Library, AServerThatTrustsTheSocketIsNeverAskedForAPassword)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error;
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error;
    ASSERT_TRUE(configureLibrary(server->uri(name), &error)) << error;
    ScopedScriptedDialogs script;
    ASSERT_TRUE(openLibrary(&error)) << error;
    EXPECT_TRUE(script->passwordPrompts().empty());
}

TEST_F(Library, AServerThatIsNotThereIsNotAskedForAPassword)
{
    QString error;
    ASSERT_TRUE(configureLibrary(QStringLiteral("postgresql://band@/library?host=") + folder.file("nosocket"), &error))
        << error;
    ScopedScriptedDialogs script;
    EXPECT_FALSE(openLibrary(&error));
    EXPECT_TRUE(script->passwordPrompts().empty());
    EXPECT_TRUE(error.startsWith("Could not connect to the database server: ")) << error;
}

TEST_F(Library, TheClientLibraryItselfSaysWhetherTheServerWantsAPassword)
{
    // The answer that does not depend on the language of the server's messages.
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error;
    const QString trusted = server->createDatabase(&error);
    ASSERT_FALSE(trusted.isEmpty()) << error;
    const QString guarded = server->createPasswordDatabase(QStringLiteral("pw"), &error);
    ASSERT_FALSE(guarded.isEmpty()) << error;
    const struct {
        QString uri;
        bool needs;
    } cases[] = {
        {server->uri(trusted), false},
        {server->uriAs(server->passwordUser(), guarded), true},
        {server->uri(QStringLiteral("nosuchdb")), false},
        {QStringLiteral("postgresql://band@/library?host=") + folder.file("nosocket"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        DatabaseSetting s;
        ASSERT_TRUE(parseDatabaseSetting(c.uri, &s, &error)) << error;
        EXPECT_EQ(serverNeedsPassword(s), c.needs);
    }
}
