// Start-up with the library on a database server: the DATABASE setting of GIGWRIGHT.INI names it.

#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "shell/errorhandler.h"
#include "shell/startup.h"
#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/connection/library.h"
#include "support/pgserver.h"
#include "support/workfolder.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace gw;

namespace {

struct ServerStartup {
    ServerStartup()
    {
        qputenv("GW_NO_KEYRING", "1");
        setProgramEnd([this](int code) { ends.push_back(code); });
        startup.setSplashHold({});
    }
    ~ServerStartup()
    {
        closeDatabase();
        configureLibrary(QString());
        resetErrorHandlerHooks();
        setErrorRoutine({});
        setProgramEnd([](int code) { ADD_FAILURE() << "the program was ended with code " << code; });
        qunsetenv("GW_NO_KEYRING");
    }
    void setting(const QString& database)
    {
        gwtest::writeAll(work.file("GIGWRIGHT.INI"), ("[GIGWRIGHT]\nDATABASE=" + database + "\n").toUtf8());
    }

    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    std::vector<int> ends;
    Startup startup;
};

} // namespace

TEST(StartupServer, TheDatabaseSettingOpensTheServersLibraryWithItsSchema)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString name = server->createDatabase(&error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    ServerStartup f;
    f.setting(server->uri(name));

    f.startup.start();

    EXPECT_TRUE(f.dialogs->messages().empty()) << f.dialogs->messages()[0].text.toStdString();
    EXPECT_TRUE(f.ends.empty());
    ASSERT_TRUE(databaseOpen());
    EXPECT_EQ(dialectOf().backend(), Backend::PostgreSQL);
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("SELECT current_database(), count(*) FROM tblSongs") && q.next());
    EXPECT_EQ(q.value(0).toString(), name);
    EXPECT_FALSE(QFile::exists(f.work.file("Data/gigwright.db"))) << "the file is not made beside a server library";
}

TEST(StartupServer, ASettingThatCannotBeUsedStopsTheStartAndNamesWhy)
{
    const struct {
        const char* setting;
        const char* why;
    } cases[] = {
        {"postgresql://band:secret@nas/library", "The DATABASE setting in GIGWRIGHT.INI cannot be used: The database "
                                                 "address must not hold the password; it is kept in the system keyring."},
        {"postgresql://band@/library?host=/nonexistent-socket-folder", "Could not connect to the database server: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ServerStartup f;
        f.setting(c.setting);

        f.startup.start();

        ASSERT_EQ(f.dialogs->messages().size(), 1u);
        const MessageRequest m = f.dialogs->messages()[0];
        EXPECT_EQ(m.title, "Database Cannot Be Opened");
        EXPECT_TRUE(m.text.startsWith(c.why)) << m.text.toStdString();
        EXPECT_TRUE(m.text.endsWith("Gigwright cannot work without its database and will now close."))
            << m.text.toStdString();
        EXPECT_EQ(m.icon, MsgIcon::Stop);
        EXPECT_EQ(f.ends, std::vector<int>{1});
        EXPECT_FALSE(databaseOpen()) << "no library is worked on in place of the one named";
        EXPECT_FALSE(QFile::exists(f.work.file("Data/gigwright.db")));
    }
}

TEST(StartupServer, APasswordNoKeyringHoldsIsAskedForAndCancelStopsTheStart)
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    ASSERT_NE(server, nullptr) << error.toStdString();
    const QString name = server->createPasswordDatabase(QStringLiteral("on stage"), &error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "cancelled");
        ServerStartup f;
        f.setting(server->uriAs(server->passwordUser(), name));
        if (typed)
            f.dialogs->answerPassword(QStringLiteral("on stage"));
        else
            f.dialogs->cancelPassword();

        f.startup.start();

        ASSERT_EQ(f.dialogs->passwordPrompts().size(), 1u);
        EXPECT_EQ(f.dialogs->passwordPrompts()[0].title, "Database Server Password");
        if (typed) {
            EXPECT_TRUE(f.dialogs->messages().empty()) << f.dialogs->messages()[0].text.toStdString();
            EXPECT_TRUE(f.ends.empty());
            ASSERT_TRUE(databaseOpen());
            QSqlQuery q(database());
            ASSERT_TRUE(q.exec("SELECT current_user, count(*) FROM tblSongs") && q.next());
            EXPECT_EQ(q.value(0).toString(), "gwpassword");
        } else {
            ASSERT_EQ(f.dialogs->messages().size(), 1u);
            const MessageRequest m = f.dialogs->messages()[0];
            EXPECT_EQ(m.title, "Database Cannot Be Opened");
            EXPECT_TRUE(m.text.startsWith("No password was given for the database server.")) << m.text.toStdString();
            EXPECT_EQ(m.icon, MsgIcon::Stop);
            EXPECT_EQ(f.ends, std::vector<int>{1});
            EXPECT_FALSE(databaseOpen());
        }
        // The password typed is in no file of the working folder.
        EXPECT_FALSE(gwtest::readAll(f.work.file("GIGWRIGHT.INI")).contains("on stage"));
    }
}
