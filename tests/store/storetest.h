#pragma once
// Shared helpers of the store tests: a fresh working folder with gigwright.db open and its
// schema made, and small SQL helpers for setting up and reading back rows.

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "support/workfolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Lets failure messages stream Qt texts.
inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

namespace storetest {

inline void sql(const QString& text)
{
    QSqlQuery q(gw::database());
    ASSERT_TRUE(q.exec(text)) << text << ": " << q.lastError().text();
}

inline long long scalar(const QString& text)
{
    QSqlQuery q(gw::database());
    const bool ok = q.exec(text) && q.next();
    EXPECT_TRUE(ok) << text << ": " << q.lastError().text();
    return ok ? q.value(0).toLongLong() : -1;
}

// One column of a query's rows, as texts (NULL reads as "").
inline QStringList column(const QString& text, int col = 0)
{
    QStringList values;
    QSqlQuery q(gw::database());
    EXPECT_TRUE(q.exec(text)) << text << ": " << q.lastError().text();
    while (q.next())
        values.append(q.value(col).toString());
    return values;
}

// A working folder with its Data folder, gigwright.db open and the schema made.
class DataFolder {
public:
    explicit DataFolder(bool withSchema = true)
    {
        folder.makeFolders();
        QString error;
        EXPECT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error;
        if (withSchema) {
            EXPECT_TRUE(gw::ensureSchema(&error)) << error;
        }
    }
    ~DataFolder() { gw::closeDatabase(); }
    gwtest::WorkFolder folder;
};

} // namespace storetest
