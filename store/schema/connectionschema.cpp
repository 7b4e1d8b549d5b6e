/*
 * Creates the library's tables, indexes and delete rules on the connection it is given, by
 * comparing the names the database lists with the shipped metadata and making what is absent.
 * createSchemaOn opens the transaction around makeSchemaOn, which runs completeTableOn for each
 * table; the first refusal travels back up and createSchemaOn rolls the whole lot back. Only names
 * are compared, so an existing object of another shape stays as it is. libraryContentsOn uses the
 * same name list but just reads.
 */
#include "store/schema/connectionschema.h"

#include "store/dialect.h"
#include "store/schema/metadata.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace gw {

QStringList namesOn(QSqlDatabase db, const QString& sql, const QString& table)
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return names;
    // The list of tables is asked for without a table name, so nothing may be bound then; the
    // index and trigger lists take the table as their one value.
    if (!table.isEmpty())
        q.addBindValue(table);
    if (q.exec()) {
        while (q.next())
            names.append(q.value(0).toString());
    }
    return names;
}

namespace {

bool runAll(QSqlDatabase db, const QStringList& statements, QString* error)
{
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool completeTableOn(QSqlDatabase db, const TableMeta& table, QString* error)
{
    const Dialect& d = dialectOf(db);
    const SchemaMeta& schema = shippedSchema();
    if (!namesOn(db, d.tablesSql()).contains(table.name, Qt::CaseInsensitive)
        && !runAll(db, {d.createTableSql(table)}, error))
        return false;
    const QStringList indexes = namesOn(db, d.indexesSql(), table.name);
    for (const IndexMeta& index : schema.indexesOf(table.name)) {
        if (!indexes.contains(index.tag, Qt::CaseInsensitive) && !runAll(db, {d.createIndexSql(index)}, error))
            return false;
    }
    const QStringList rules = namesOn(db, d.triggersSql(), table.name);
    for (const TriggerMeta& rule : schema.triggersOf(table.name)) {
        if (rules.contains(rule.name, Qt::CaseInsensitive))
            continue;
        // An empty list counts as a failure, or the table would be reported complete without its
        // delete rule.
        const QStringList sql = d.deleteRuleSql(rule, error);
        if (sql.isEmpty() || !runAll(db, sql, error))
            return false;
    }
    return true;
}

bool makeSchemaOn(QSqlDatabase db, QString* error)
{
    if (!shippedSchemaError().isEmpty()) {
        if (error)
            *error = QStringLiteral("The shipped structure is damaged: ") + shippedSchemaError();
        return false;
    }
    for (const TableMeta& table : shippedSchema().tables) {
        if (!completeTableOn(db, table, error))
            return false;
    }
    return true;
}

bool createSchemaOn(QSqlDatabase db, QString* error)
{
    QSqlQuery begin(db);
    if (!begin.exec(dialectOf(db).beginWriteSql())) {
        if (error)
            *error = begin.lastError().text();
        return false;
    }
    QSqlQuery end(db);
    if (!makeSchemaOn(db, error)) {
        end.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    if (!end.exec(QStringLiteral("COMMIT"))) {
        if (error)
            *error = end.lastError().text();
        // A refused COMMIT can leave the transaction open, and the connection would carry it into
        // its next statement.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

LibraryContents libraryContentsOn(QSqlDatabase db)
{
    LibraryContents contents;
    const Dialect& d = dialectOf(db);
    const QStringList live = namesOn(db, d.tablesSql());
    for (const TableMeta& table : shippedSchema().tables) {
        if (!live.contains(table.name, Qt::CaseInsensitive))
            continue;
        contents.tables.append(table.name);
        // Once a table with rows is found, the others are only listed: with rows in the second of
        // three tables, the third is never probed.
        if (!contents.tableWithRows.isEmpty())
            continue;
        // SQL made from the metadata's names, never from data.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(d.quoteName(table.name)))) {
            // The loop goes on after a refusal, so a later table can still be found to hold rows;
            // error keeps the latest refusal.
            contents.error = q.lastError().text();
            continue;
        }
        if (q.next())
            contents.tableWithRows = table.name;
    }
    return contents;
}

} // namespace gw
