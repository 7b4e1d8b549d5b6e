#include "store/move/librarymovesql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace gw::movesql {

namespace {

bool fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

bool onServer(QSqlDatabase db)
{
    return dialectOf(db).backend() == Backend::PostgreSQL;
}

} // namespace

QString beginSnapshotSql(Backend backend)
{
    return backend == Backend::PostgreSQL ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                          : QStringLiteral("BEGIN");
}

QString givenNumbersClause(Backend backend)
{
    // The identity column hands out its own numbers; the moved rows bring theirs.
    return backend == Backend::PostgreSQL ? QStringLiteral(" OVERRIDING SYSTEM VALUE") : QString();
}

bool readNumberCounter(QSqlDatabase db, const QString& table, const QString& column, qint64* value, QString* error)
{
    QSqlQuery q(db);
    if (onServer(db)) {
        // last_value is NULL until the sequence handed out a number.
        q.prepare(QStringLiteral("SELECT COALESCE(s.last_value, 0) FROM pg_catalog.pg_sequences AS s "
                                 "WHERE quote_ident(s.schemaname) || '.' || quote_ident(s.sequencename) "
                                 "= pg_catalog.pg_get_serial_sequence(?, ?)"));
        q.addBindValue(table.toLower());
        q.addBindValue(column.toLower());
    } else {
        q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"));
        q.addBindValue(table);
    }
    if (!q.exec())
        return fail(q, error);
    *value = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

bool writeNumberCounter(QSqlDatabase db, const QString& table, const QString& column, qint64 value, QString* error)
{
    QSqlQuery q(db);
    if (onServer(db)) {
        // setval(..., false) for an untouched sequence: the next number is then 1.
        q.prepare(QStringLiteral("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence(?, ?), ?, ?)"));
        q.addBindValue(table.toLower());
        q.addBindValue(column.toLower());
        q.addBindValue(value > 0 ? value : qint64(1));
        q.addBindValue(value > 0);
        return q.exec() || fail(q, error);
    }
    // Rows written with their numbers already raised the counter to the highest of them; a counter
    // that stood higher (the newest rows were deleted) is raised to where it stood.
    if (value <= 0)
        return true;
    q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"));
    q.addBindValue(value);
    q.addBindValue(table);
    q.addBindValue(value);
    if (!q.exec())
        return fail(q, error);
    QSqlQuery add(db);
    add.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? "
                               "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?)"));
    add.addBindValue(table);
    add.addBindValue(value);
    add.addBindValue(table);
    return add.exec() || fail(add, error);
}

} // namespace gw::movesql
