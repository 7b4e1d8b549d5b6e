#pragma once
// A fresh data folder with gigwright.db open, a scripted dialog facade, and small readers of what
// the key routines leave in the database.

#include "core/scripteddialogs.h"
#include "store/connection/database.h"
#include "support/workfolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>

namespace gwtest {

class KeysFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.makeFolders();
        ASSERT_TRUE(gw::openDatabase(gw::databasePath()));
    }
    void TearDown() override { gw::closeDatabase(); }

    static void exec(const QString& sql)
    {
        QSqlQuery q(gw::database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    static void execAll(const QStringList& statements)
    {
        for (const QString& sql : statements)
            exec(sql);
    }
    // Counter name -> last key of a counter table (empty when the table is missing).
    static std::map<QString, qint64> counters(const QString& table = QStringLiteral("tblNextKeys"))
    {
        std::map<QString, qint64> out;
        QSqlQuery q(gw::database());
        if (q.exec(QStringLiteral("SELECT cTable, iLastKey FROM %1").arg(table)))
            while (q.next())
                out[q.value(0).toString()] = q.value(1).toLongLong();
        return out;
    }
    static bool tableExists(const QString& table)
    {
        QSqlQuery q(gw::database());
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        q.addBindValue(table);
        return q.exec() && q.next();
    }
    // True when tblNextKeys has its unique index ctable on cTable.
    static bool counterIndexed()
    {
        QSqlQuery q(gw::database());
        return q.exec(QStringLiteral("SELECT 1 FROM pragma_index_list('tblNextKeys') AS l, "
                                     "pragma_index_info(l.name) AS i WHERE l.name = 'ctable' "
                                     "AND l.\"unique\" = 1 AND i.name = 'cTable'"))
            && q.next();
    }
    static int busyTimeout()
    {
        QSqlQuery q(gw::database());
        return q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next() ? q.value(0).toInt() : -1;
    }

    WorkFolder folder;
    gw::ScopedScriptedDialogs dialogs;
};

} // namespace gwtest
