#pragma once
// A fresh working folder with gigwright.db open and its schema made, and helpers that store and
// read rows of tblAct and tblSongs through a workspace of their own (as another window would).

#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"
#include "support/workfolder.h"

#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace gwtest {

class DataFolder {
public:
    DataFolder()
    {
        folder.makeFolders();
        QString error;
        EXPECT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
        EXPECT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
    }
    ~DataFolder() { gw::closeDatabase(); }
    WorkFolder folder;
};

// Stores one row per entry into the table.
inline void storeRows(const QString& table, const QList<QVariantMap>& rows)
{
    gw::Workspace ws(QStringLiteral("setup"));
    gw::Cursor* c = ws.openTable(table);
    ASSERT_NE(c, nullptr);
    c->setBufferMode(5);
    for (const QVariantMap& row : rows)
        ASSERT_TRUE(c->append(row));
    ASSERT_TRUE(c->commit().ok);
}

inline void storeActs(const QStringList& names)
{
    QList<QVariantMap> rows;
    for (const QString& n : names)
        rows.append({{QStringLiteral("act_nme"), n}});
    storeRows(QStringLiteral("tblAct"), rows);
}

// One field of every stored row of the table, in record order.
inline QStringList storedValues(const QString& table, const QString& field)
{
    gw::Workspace ws(QStringLiteral("readback"));
    gw::Cursor* c = ws.openTable(table);
    QStringList values;
    if (!c)
        return values;
    for (int i = 0; i < c->visibleCount(); ++i)
        values << c->visibleRow(i).value(field).toString();
    return values;
}

// Opens the table in the workspace with table buffering, positioned on its first row.
inline gw::Cursor* openBuffered(gw::Workspace& ws, const QString& table)
{
    QString error;
    gw::Cursor* c = ws.openTable(table, {}, &error);
    EXPECT_NE(c, nullptr) << error.toStdString();
    if (c) {
        c->setBufferMode(5);
        c->first();
    }
    return c;
}

} // namespace gwtest
