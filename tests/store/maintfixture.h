#pragma once
// Small data folders for the tests of the structure check and the index rebuild: the shipped
// structure made and damaged on purpose, and dumps of what the database holds (its structure, and
// every row) to compare before and after.

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/schema/dbcmaint.h"
#include "store/schema/metadata.h"
#include "store/schema/schema.h"
#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <gtest/gtest.h>

namespace mainttest {

inline QSqlQuery exec(const QString& sql)
{
    QSqlQuery q(gw::database());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}

inline QStringList strings(const QString& sql)
{
    QStringList values;
    QSqlQuery q = exec(sql);
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// The structure of the open database, one line per table column, index and trigger, sorted:
// what two databases must share to be of the same structure.
inline QStringList structureDump()
{
    QStringList lines;
    for (const QString& table : strings("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        QSqlQuery info = exec(QStringLiteral("PRAGMA table_info(%1)").arg(gw::quoteIdentifier(table)));
        int position = 0;
        while (info.next())
            lines << QStringLiteral("column %1.%2 #%3 %4 pk=%5 default=%6")
                         .arg(table, info.value(1).toString())
                         .arg(position++)
                         .arg(info.value(2).toString(), info.value(5).toString(), info.value(4).toString());
        QSqlQuery sql(gw::database());
        sql.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        sql.addBindValue(table);
        if (sql.exec() && sql.next() && sql.value(0).toString().contains("AUTOINCREMENT", Qt::CaseInsensitive))
            lines << QStringLiteral("autoincrement %1").arg(table);
    }
    QSqlQuery indexes = exec("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    while (indexes.next()) {
        QStringList columns;
        QSqlQuery info = exec(QStringLiteral("PRAGMA index_info(%1)").arg(gw::quoteIdentifier(indexes.value(0).toString())));
        while (info.next())
            columns << info.value(2).toString();
        QSqlQuery unique = exec(QStringLiteral("PRAGMA index_list(%1)").arg(gw::quoteIdentifier(indexes.value(1).toString())));
        QString isUnique;
        while (unique.next()) {
            if (unique.value(1).toString() == indexes.value(0).toString())
                isUnique = unique.value(2).toString();
        }
        lines << QStringLiteral("index %1 on %2 (%3) unique=%4")
                     .arg(indexes.value(0).toString(), indexes.value(1).toString(), columns.join(','), isUnique);
    }
    QSqlQuery triggers = exec("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger'");
    while (triggers.next())
        lines << QStringLiteral("trigger %1 on %2: %3")
                     .arg(triggers.value(0).toString(), triggers.value(1).toString(), triggers.value(2).toString().simplified());
    lines.sort();
    return lines;
}

// Every row of every table (but the rebuild's own log), by record number, values as text.
inline QStringList rowDump(const QStringList& skipTables = {"optimizlog"})
{
    QStringList lines;
    for (const QString& table : strings("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                        "ORDER BY name")) {
        if (skipTables.contains(table, Qt::CaseInsensitive))
            continue;
        QSqlQuery q = exec(QStringLiteral("SELECT rowid AS gw_rowid, * FROM %1 ORDER BY rowid").arg(gw::quoteIdentifier(table)));
        while (q.next()) {
            QStringList values;
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                values << record.fieldName(i) + '=' + (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString())
                          + ':' + QString::fromLatin1(q.value(i).metaType().name());
            lines << table + ": " + values.join(" | ");
        }
    }
    return lines;
}

// Every stored value, keyed "table#rowid.column", as text (NULL as "NULL"): what must still be
// there after a change of structure, whatever the type the value is stored with now.
inline QMap<QString, QString> storedValues(const QStringList& skipTables = {"optimizlog"})
{
    QMap<QString, QString> values;
    for (const QString& table : strings("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
        if (skipTables.contains(table, Qt::CaseInsensitive))
            continue;
        QSqlQuery q = exec(QStringLiteral("SELECT rowid AS gw_rowid, * FROM %1").arg(gw::quoteIdentifier(table)));
        while (q.next()) {
            const QSqlRecord record = q.record();
            for (int i = 1; i < record.count(); ++i)
                values.insert(QStringLiteral("%1#%2.%3").arg(table, q.value(0).toString(), record.fieldName(i).toLower()),
                              q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        }
    }
    return values;
}

// The values of `before` that `after` does not hold (renamed columns given as old -> new).
inline QStringList lostValues(const QMap<QString, QString>& before, const QMap<QString, QString>& after,
                              const QMap<QString, QString>& renamed = {})
{
    QStringList lost;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QString key = it.key();
        for (auto r = renamed.cbegin(); r != renamed.cend(); ++r) {
            if (key.endsWith('.' + r.key()))
                key = key.left(key.size() - r.key().size()) + r.value();
        }
        if (!after.contains(key) || after.value(key) != it.value())
            lost << it.key() + '=' + it.value();
    }
    return lost;
}

// The values of one column, by record number.
inline QStringList columnValues(const QString& table, const QString& column)
{
    QStringList values;
    QSqlQuery q = exec(QStringLiteral("SELECT %2 FROM %1 ORDER BY rowid").arg(gw::quoteIdentifier(table), gw::quoteIdentifier(column)));
    while (q.next())
        values << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
    return values;
}

inline QString declaredType(const QString& table, const QString& column)
{
    QSqlQuery info = exec(QStringLiteral("PRAGMA table_info(%1)").arg(gw::quoteIdentifier(table)));
    while (info.next()) {
        if (info.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            return info.value(2).toString();
    }
    return {};
}

// The shipped definition of a table, changed by the caller, as a CREATE TABLE statement: the
// way to make a live table that differs from its metadata in one point.
inline QString tableSqlWith(const QString& table, const std::function<void(gw::TableMeta&)>& change)
{
    gw::TableMeta meta = *gw::shippedSchema().table(table);
    change(meta);
    return gw::createTableSql(meta);
}

// Replaces a live table by one made from the statement, keeping nothing.
inline void remakeTable(const QString& table, const QString& createSql)
{
    exec(QStringLiteral("DROP TABLE %1").arg(gw::quoteIdentifier(table)));
    exec(createSql);
}

// A data folder with the shipped metadata files and gigwright.db open with the shipped structure.
class MaintFolder {
public:
    MaintFolder()
    {
        folder.makeFolders();
        reopen();
    }
    ~MaintFolder() { gw::closeDatabase(); }
    QString dbPath() const { return gw::databasePath(); }
    QString data(const QString& name) const { return QDir(gw::g().datapath).filePath(name); }
    // A fresh, empty database with the shipped structure.
    void reopen()
    {
        gw::closeDatabase();
        for (const QString& f : QDir(gw::g().datapath).entryList(QDir::Files))
            QFile::remove(data(f));
        QString error;
        ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
        ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
        ASSERT_TRUE(gw::installMetadataFiles(gw::g().datapath));
    }
    void writeData(const QString& name, const QString& text) { gwtest::writeAll(data(name), text.toUtf8()); }
    QString readData(const QString& name) const { return QString::fromUtf8(gwtest::readAll(data(name))); }
    gwtest::WorkFolder folder;
};

} // namespace mainttest
