#pragma once
// One fixture for the store tests that run on both database engines: a fresh working folder with
// its Data folder, and the library open with its schema made, either as gigwright.db in the data
// folder or as a new database of the tests' own PostgreSQL server (support/pgserver.h).

#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/dialect.h"
#include "store/postgres/serverdatabase.h"
#include "store/schema/schema.h"
#include "support/pgserver.h"
#include "support/workfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace storetest {

class BackendTest : public ::testing::TestWithParam<gw::Backend> {
protected:
    void SetUp() override
    {
        folder.makeFolders();
        QString error;
        if (GetParam() == gw::Backend::PostgreSQL) {
            gwtest::PgServer* server = gwtest::PgServer::shared(&error);
            ASSERT_NE(server, nullptr) << error.toStdString();
            const QString name = server->createDatabase(&error);
            ASSERT_FALSE(name.isEmpty()) << error.toStdString();
            settingText = server->uri(name);
            gw::DatabaseSetting setting;
            ASSERT_TRUE(gw::parseDatabaseSetting(settingText, &setting, &error)) << error.toStdString();
            ASSERT_TRUE(gw::openServerDatabase(setting, QString(), &error)) << error.toStdString();
        } else {
            ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
        }
        ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
    }
    void TearDown() override { gw::closeDatabase(); }

    bool onServer() const { return GetParam() == gw::Backend::PostgreSQL; }

    gwtest::WorkFolder folder;
    // The DATABASE setting that reaches the same library from another process ("" for the file).
    QString settingText;
};

inline std::string backendName(const ::testing::TestParamInfo<gw::Backend>& info)
{
    return info.param == gw::Backend::PostgreSQL ? "PostgreSQL" : "SQLite";
}

} // namespace storetest

#define GW_ON_BOTH_BACKENDS(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(gw::Backend::SQLite, gw::Backend::PostgreSQL), \
                             storetest::backendName)
