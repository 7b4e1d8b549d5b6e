// The DATABASE setting: which library the program opens.

#include "store/connection/databasesetting.h"

#include <gtest/gtest.h>

using namespace gw;

namespace {

struct Good {
    const char* text;
    const char* user;
    const char* host;
    int port;
    const char* database;
    const char* sslMode;
};

struct Bad {
    const char* text;
    const char* why;  // a part of the reason given
};

} // namespace

TEST(DatabaseSetting, MissingOrEmptyMeansTheFileInTheDataFolder)
{
    for (const char* text : {"", "   "}) {
        DatabaseSetting s;
        s.backend = Backend::PostgreSQL;
        QString error;
        ASSERT_TRUE(parseDatabaseSetting(QString::fromLatin1(text), &s, &error)) << error.toStdString();
        EXPECT_EQ(s.backend, Backend::SQLite);
        EXPECT_FALSE(s.onServer());
        EXPECT_EQ(databaseSettingText(s), QString());
    }
    EXPECT_EQ(databaseSettingSection(), "GIGWRIGHT");
    EXPECT_EQ(databaseSettingKey(), "DATABASE");
}

TEST(DatabaseSetting, ServerAddressesAreRead)
{
    const Good cases[] = {
        {"postgresql://band@nas.local:5433/library", "band", "nas.local", 5433, "library", "prefer"},
        {"postgresql://band@nas.local/library", "band", "nas.local", 5432, "library", "prefer"},
        {"postgres://band@192.168.1.20/library", "band", "192.168.1.20", 5432, "library", "prefer"},
        {"postgresql://band@/library?host=/var/run/postgresql", "band", "/var/run/postgresql", 5432, "library", "prefer"},
        {"postgresql://band@/library?host=%2Ftmp%2Fpg%20sock&port=6000", "band", "/tmp/pg sock", 6000, "library", "prefer"},
        {"postgresql://band@db.example.org/library?sslmode=require", "band", "db.example.org", 5432, "library", "require"},
        {"  postgresql://j%C3%B6rg@nas/library  ", "j\xc3\xb6rg", "nas", 5432, "library", "prefer"},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.text);
        DatabaseSetting s;
        QString error;
        ASSERT_TRUE(parseDatabaseSetting(QString::fromUtf8(c.text), &s, &error)) << error.toStdString();
        EXPECT_TRUE(s.onServer());
        EXPECT_EQ(s.user, QString::fromUtf8(c.user));
        EXPECT_EQ(s.host, QString::fromUtf8(c.host));
        EXPECT_EQ(s.port, c.port);
        EXPECT_EQ(s.databaseName, QString::fromUtf8(c.database));
        EXPECT_EQ(s.sslMode, QString::fromLatin1(c.sslMode));
        EXPECT_EQ(s.viaSocket(), c.host[0] == '/');
        // Written back, the text reads as the same setting.
        DatabaseSetting again;
        ASSERT_TRUE(parseDatabaseSetting(databaseSettingText(s), &again, &error))
            << databaseSettingText(s).toStdString() << ": " << error.toStdString();
        EXPECT_EQ(again, s) << databaseSettingText(s).toStdString();
    }
}

TEST(DatabaseSetting, APasswordOrAnIncompleteAddressIsRefused)
{
    const Bad cases[] = {
        {"postgresql://band:secret@nas/library", "password"},
        {"postgresql://band:@nas/library", "password"},
        {"postgresql://band@nas/library?password=secret", "password"},
        {"mysql://band@nas/library", "postgresql://"},
        {"C:/Data/gigwright.db", "postgresql://"},
        {"postgresql://nas/library", "no user"},
        {"postgresql://band@nas/", "no database"},
        {"postgresql://band@nas", "no database"},
        {"postgresql://band@nas/a/b", "no database"},
        {"postgresql://band@/library", "no host"},
        {"postgresql://band@nas/library?host=/tmp", "two hosts"},
        {"postgresql://band@nas:99999/library", "port"},
        {"postgresql://band@/library?host=/tmp&port=x", "port"},
        {"postgresql://band@nas/library?sslmode=sometimes", "sslmode"},
        {"postgresql://band@nas/library?options=-c", "unknown parameter"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        DatabaseSetting s;
        s.user = QStringLiteral("unchanged");
        QString error;
        EXPECT_FALSE(parseDatabaseSetting(QString::fromLatin1(c.text), &s, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.why))) << error.toStdString();
        EXPECT_EQ(s.user, "unchanged");
    }
}
