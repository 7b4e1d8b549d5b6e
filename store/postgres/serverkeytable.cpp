/*
 * Finds and creates the key counter table by asking the server's catalogue and running the
 * dialect's statements. Every statement goes through runOn, which turns a server error into an
 * SqlResult. The two checks write their yes or no through the pointer only when the statement
 * succeeded, so callers must look at the result first.
 */
#include "store/postgres/serverkeytable.h"

#include "store/dialect.h"
#include "store/schema/metadata.h"
#include "store/postgres/serverkeys.h"

#include <QSqlQuery>
#include <QVariant>

namespace gw {

namespace {

SqlResult runOn(QSqlDatabase db, const QString& sql, const QVariantList& values, QSqlQuery* answer = nullptr)
{
    // With a query from the caller the rows stay readable after the return; otherwise this local
    // one serves and its rows are dropped. Values are bound by position, in the order of the
    // question marks.
    QSqlQuery own(db);
    QSqlQuery& q = answer ? *answer : own;
    // The server prepares no change of the schema: a statement without values runs as it is.
    if (values.isEmpty())
        return q.exec(sql) ? SqlResult::done() : serverResult(q.lastError());
    if (!q.prepare(sql))
        return serverResult(q.lastError());
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() ? SqlResult::done() : serverResult(q.lastError());
}

} // namespace

// lower() matches the server's folding of unquoted names, so tblNextKeys is looked up as
// tblnextkeys. A view of that name does not count, as pg_tables lists tables only.
SqlResult serverTableExists(QSqlDatabase db, const QString& name, bool* exists)
{
    QSqlQuery q(db);
    const SqlResult r = runOn(db, QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables "
                                                 "WHERE schemaname = current_schema() AND tablename = lower(?)"),
                              {name}, &q);
    if (r.ok())
        *exists = q.next();
    return r;
}

// Index names are unique per schema, not per table, so the query also demands that ctable belongs
// to tblnextkeys. The attribute count of 1 rules out an index with further columns.
SqlResult serverKeyIndexPresent(QSqlDatabase db, bool* indexed)
{
    QSqlQuery q(db);
    const SqlResult r = runOn(db, QStringLiteral("SELECT pg_catalog.pg_get_indexdef(x.indexrelid, 1, true) "
                                                 "FROM pg_catalog.pg_index AS x "
                                                 "JOIN pg_catalog.pg_class AS i ON i.oid = x.indexrelid "
                                                 "JOIN pg_catalog.pg_class AS t ON t.oid = x.indrelid "
                                                 "JOIN pg_catalog.pg_namespace AS n ON n.oid = t.relnamespace "
                                                 "WHERE n.nspname = current_schema() AND t.relname = 'tblnextkeys' "
                                                 "AND i.relname = 'ctable' AND x.indisunique AND x.indnatts = 1"),
                              {}, &q);
    // The definition of the first index column is its plain name for a field but the expression's
    // text otherwise, so an index over lower(ctable) is not accepted.
    if (r.ok())
        *indexed = q.next() && q.value(0).toString().compare(QLatin1String("ctable"), Qt::CaseInsensitive) == 0;
    return r;
}

// No transaction is opened here: if the index fails after the table was made, the table stays
// unless the caller's own transaction is rolled back.
SqlResult serverCreateKeyTable(QSqlDatabase db)
{
    const Dialect& dialect = dialectFor(Backend::PostgreSQL);
    const TableMeta* table = shippedSchema().table(QStringLiteral("tblNextKeys"));
    if (!table) {
        SqlResult missing;
        missing.outcome = SqlOutcome::Failed;
        missing.error = QStringLiteral("The shipped structure has no table tblNextKeys.");
        return missing;
    }
    SqlResult r = runOn(db, dialect.createTableSql(*table), {});
    // After a failure the loop runs nothing more, so r keeps the first error.
    for (const IndexMeta& index : shippedSchema().indexesOf(table->name)) {
        if (r.ok())
            r = runOn(db, dialect.createIndexSql(index), {});
    }
    return r;
}

} // namespace gw
