/*
 * Checks whether a live SQLite table carries its record-number column and, where it does not,
 * rebuilds the table with one. The check compares the schema SQLite reports with the metadata. The
 * rebuild merges metadata fields and unknown live columns into a scratch table, copies the rows,
 * drops the old table and renames the scratch one into its place. It runs many statements and
 * undoes none of them itself, so it relies on the transaction the caller holds.
 */
#include "store/engine/recnocolumn.h"

#include "store/connection/database.h"
#include "store/schema/schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace gw {

namespace {

struct LiveColumn {
    QString name;
    QString declared;
    QVariant defaultSql;  // the default as SQL text, as the database keeps it
    // Set from the pk value of table_info, the 1-based place of a column in the primary key, so it
    // marks the first key column and stays false for the rest.
    bool primaryKey = false;
};

QList<LiveColumn> liveColumns(const QString& table)
{
    QList<LiveColumn> columns;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table))))
        return columns;
    while (q.next())
        columns.append({q.value(1).toString(), q.value(2).toString(), q.value(4), q.value(5).toInt() == 1});
    return columns;
}

// The CREATE TABLE text is the place to look for AUTOINCREMENT, which table_info does not report.
// A failed or empty lookup gives an empty string, so the search for the keyword then fails too.
QString tableSql(const QString& table)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

bool run(const QString& sql, QString* error)
{
    return runSchemaStatement(sql, error);
}

// The pointer leads into the caller's list and holds only while that list lives unchanged.
const LiveColumn* findColumn(const QList<LiveColumn>& columns, const QString& name)
{
    for (const LiveColumn& c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// The type must be spelled INTEGER: only then does SQLite make the primary key an alias of the row
// id, and AUTOINCREMENT is refused on anything else.
QString recnoColumnSql(const QString& name)
{
    return quoteIdentifier(name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

} // namespace

bool hasRecnoColumn(const TableMeta& table)
{
    // A table without a record number in its metadata has nothing to rebuild.
    if (table.recno.isEmpty())
        return true;
    const QList<LiveColumn> columns = liveColumns(table.name);
    const LiveColumn* c = findColumn(columns, table.recno);
    if (!c || !c->primaryKey || c->declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
        return false;
    int keys = 0;
    for (const LiveColumn& column : columns)
        keys += column.primaryKey ? 1 : 0;
    return keys == 1 && tableSql(table.name).contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

bool rebuildWithRecno(const TableMeta& table, QString* error)
{
    const QList<LiveColumn> live = liveColumns(table.name);
    if (live.isEmpty()) {
        if (error)
            *error = QStringLiteral("The table %1 cannot be read.").arg(table.name);
        return false;
    }
    // The new table: the metadata's fields, then every column of the live table the metadata
    // does not know (nothing stored is dropped), then the record number.
    QStringList definitions;
    // Holds the columns present on both sides. A metadata field the live table lacks goes into the
    // definitions alone, so the copy does not select a column that is not there.
    QStringList copied;
    for (const FieldMeta& f : table.fields) {
        if (f.name.compare(table.recno, Qt::CaseInsensitive) == 0)
            continue;
        definitions.append(fieldColumnSql(f));
        if (findColumn(live, f.name))
            copied.append(quoteIdentifier(f.name));
    }
    for (const LiveColumn& c : live) {
        if (table.fieldIndex(c.name) >= 0 || c.name.compare(table.recno, Qt::CaseInsensitive) == 0)
            continue;
        if (!isPlainIdentifier(c.name)) {
            if (error)
                *error = QStringLiteral("The table %1 has a column named %2, which this program cannot use.")
                             .arg(table.name, c.name);
            return false;
        }
        // The declared type is pasted into SQL, so it is kept only in a simple form: VARCHAR(40)
        // and DECIMAL(10,2) pass, while DECIMAL(10, 2), with a space, leaves the column without a
        // type.
        QString sql = quoteIdentifier(c.name);
        static const QRegularExpression plainType(QStringLiteral("^[A-Za-z ]*(\\(\\d+(,\\d+)?\\))?$"));
        if (plainType.match(c.declared).hasMatch())
            sql += QLatin1Char(' ') + c.declared;
        definitions.append(sql);
        copied.append(quoteIdentifier(c.name));
    }
    definitions.append(recnoColumnSql(table.recno));

    const QString target = quoteIdentifier(table.name);
    const QString scratch = quoteIdentifier(table.name + QStringLiteral("_gwrebuild"));
    const QString columns = copied.join(QStringLiteral(", "));
    // The numbers the rows have now become their record numbers, so nothing that remembered a
    // row by its number loses it.
    const QString oldRecno = QStringLiteral("rowid");
    // Read before the old table is dropped, because its indexes vanish from sqlite_master with it.
    // Rows with null sql are indexes SQLite makes by itself for constraints, and they cannot be
    // created by statement.
    const QStringList ownIndexes = [&] {
        QStringList sqls;
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                                 "AND sql IS NOT NULL"));
        q.addBindValue(table.name);
        if (q.exec()) {
            while (q.next())
                sqls.append(q.value(0).toString());
        }
        return sqls;
    }();
    // The first failure ends the chain. The rows must be copied before the old table goes, and the
    // old table must go before its name is free for the rename. Row ids 3 and 7 stay 3 and 7, and
    // the next new row gets 8. With no columns to copy, the insert carries the record number
    // alone.
    if (!run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(scratch), error)
        || !run(QStringLiteral("CREATE TABLE %1 (%2)").arg(scratch, definitions.join(QStringLiteral(", "))), error)
        || !run(QStringLiteral("INSERT INTO %1 (%2%3) SELECT %4%5 FROM %6 ORDER BY %4")
                    .arg(scratch, quoteIdentifier(table.recno), copied.isEmpty() ? QString() : QStringLiteral(", ") + columns,
                         oldRecno, copied.isEmpty() ? QString() : QStringLiteral(", ") + columns, target),
                error)
        || !run(QStringLiteral("DROP TABLE %1").arg(target), error)
        || !run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(scratch, target), error))
        return false;
    // The saved statements name the original table, so they can run only after the rename.
    for (const QString& sql : ownIndexes) {
        if (!run(sql, error))
            return false;
    }
    return true;
}

} // namespace gw
