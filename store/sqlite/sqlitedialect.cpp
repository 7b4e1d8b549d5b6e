/*
 * Supplies SQLite's SQL fragments and catalogue queries, and sorts its errors into the store's
 * failure kinds. The text methods run nothing and keep no state; the caller executes what they
 * return and binds the table name where a query has a parameter. failureOfCode is static because
 * native statements use it directly, while classify feeds it the code from a Qt error.
 */
#include "store/sqlite/sqlitedialect.h"

#include "store/schema/schema.h"

#include <sqlite3.h>

namespace gw {

QString SqliteDialect::driverName() const
{
    return QStringLiteral("QSQLITE");
}

QString SqliteDialect::quoteName(const QString& name) const
{
    return quoteIdentifier(name);
}

QString SqliteDialect::columnSql(const FieldMeta& field) const
{
    return fieldColumnSql(field);
}

QString SqliteDialect::recnoColumnSql(const QString& name) const
{
    // INTEGER PRIMARY KEY makes the column another name for the row id, and AUTOINCREMENT keeps
    // the numbers of deleted rows from being given out again.
    return quoteIdentifier(name) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
}

QStringList SqliteDialect::deleteRuleSql(const TriggerMeta& rule, QString*) const
{
    // The stored-procedure file is written in this engine's trigger syntax.
    return {rule.sql};
}

QStringList SqliteDialect::dropDeleteRuleSql(const TriggerMeta& rule) const
{
    return {QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteIdentifier(rule.name)};
}

QString SqliteDialect::beginWriteSql() const
{
    // Taking the write lock at the start makes a busy file show up here, not halfway through the
    // work.
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString SqliteDialect::lockRowsSuffix() const
{
    // The transaction holds the whole file's write lock already.
    return {};
}

QString SqliteDialect::tablesSql() const
{
    // The name filter leaves out SQLite's own tables, such as the sqlite_sequence that
    // AUTOINCREMENT brings.
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                          "ORDER BY name");
}

QString SqliteDialect::indexesSql() const
{
    // Indexes SQLite makes itself for UNIQUE and PRIMARY KEY are left out. NOCASE follows its rule
    // that table names ignore case.
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE "
                          "AND name NOT LIKE 'sqlite_%' ORDER BY name");
}

QString SqliteDialect::triggersSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
                          "ORDER BY name");
}

Failure SqliteDialect::failureOfCode(int code, const QString& engineText)
{
    // Tested before the mask, which would hide it: 1811 & 0xff is 19, the plain SQLITE_CONSTRAINT.
    if (code == SQLITE_CONSTRAINT_TRIGGER)
        return Failure::Integrity;
    // The low byte holds the primary code, so 517 (a busy snapshot) becomes 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case 0: return Failure::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::Busy;
    case SQLITE_CONSTRAINT: return Failure::Constraint;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Failure::Corrupt;
    case SQLITE_CANTOPEN: return Failure::MissingTable;
    default: break;
    }
    // SQLite reports a missing table under its general error code, so only the message tells it
    // apart.
    if (engineText.startsWith(QLatin1String("no such table")))
        return Failure::MissingTable;
    return Failure::Other;
}

Failure SqliteDialect::classify(const QSqlError& error) const
{
    if (error.type() == QSqlError::NoError)
        return Failure::None;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? failureOfCode(code, error.databaseText()) : Failure::Other;
}

} // namespace gw

namespace gw {

QString SqliteDialect::tableNameSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
}

// pk is a column's place in the key, so the count is needed too: in a key of (a, b), a has pk 1
// but the count is 2, giving 0. One bound value fills both uses of ?1.
QString SqliteDialect::columnsSql() const
{
    // The rows are numbered by the table's INTEGER PRIMARY KEY when it has one of one column
    // (its row id under a name of its own); otherwise by the bare row id.
    return QStringLiteral("SELECT name, type, CASE WHEN pk = 1 AND upper(type) = 'INTEGER' "
                          "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 THEN 1 ELSE 0 END "
                          "FROM pragma_table_info(?1) ORDER BY cid");
}

QString SqliteDialect::indexColumnsSql() const
{
    return QStringLiteral("SELECT il.name, ii.name FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
                          "WHERE il.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY il.seq, ii.seqno");
}

QString SqliteDialect::implicitRecnoColumn() const
{
    // Every table has its row id.
    return QStringLiteral("rowid");
}

} // namespace gw
