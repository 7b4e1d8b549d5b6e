/*
 * Brings the live database up to the shipped structure by adding what is missing. ensureSchema
 * does this for every shipped table and maketable for one; both first require an open database and
 * intact metadata, and both hand a PostgreSQL database to the server functions. On SQLite they run
 * completeTable inside one transaction, which compares the names from namesOf with the metadata
 * and runs the generated CREATE statements. The comparison is by name alone, so an existing index
 * or trigger with different content is left as it is.
 */
#include "store/schema/schema.h"

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/postgres/serverschema.h"
#include "store/engine/recnocolumn.h"
#include "store/engine/transaction.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace gw {

// An autoinc field returns early, without its type, width or default, because SQLite accepts
// AUTOINCREMENT only on an INTEGER PRIMARY KEY. Other fields get a type and a default: a Text
// field of width 30 becomes TEXT(30) DEFAULT and its literal. SQLite does not enforce that width.
QString fieldColumnSql(const FieldMeta& f)
{
    QString sql = quoteIdentifier(f.name) + QLatin1Char(' ');
    if (f.autoinc)
        return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    switch (f.type) {
    case FieldType::Text: sql += QStringLiteral("TEXT(%1)").arg(f.width); break;
    case FieldType::LongText: sql += QStringLiteral("TEXT"); break;
    case FieldType::Integer:
    case FieldType::Flag: sql += QStringLiteral("INTEGER"); break;
    case FieldType::Date: sql += QStringLiteral("TEXT(10)"); break;
    case FieldType::Real: sql += QStringLiteral("REAL"); break;
    }
    return sql + QStringLiteral(" DEFAULT ") + Dialect::defaultLiteral(f.defaultValue);
}

namespace {

// A server's catalogue names what it holds in lower case, and lists indexes and rules per table.
QStringList serverNamesOf(const QString& type, const QString& table)
{
    if (type == QLatin1String("table"))
        return serverTables();
    // Any type other than table or index is answered with the delete rules, the server's
    // counterpart of the triggers.
    const auto ofTable = type == QLatin1String("index") ? serverIndexes : serverDeleteRules;
    if (!table.isEmpty())
        return ofTable(table);
    // No table given means all of them, so the lists are joined and then sorted, matching the
    // ORDER BY name of the SQLite query.
    QStringList names;
    for (const QString& t : serverTables())
        names += ofTable(t);
    names.sort();
    return names;
}

// Gives the names of one type of object, for one table or, when table is empty, for the whole
// database. SQLite's own sqlite_ objects are left out, and a query that fails gives an empty list.
QStringList namesOf(const QString& type, const QString& table)
{
    if (dialectOf().backend() == Backend::PostgreSQL)
        return serverNamesOf(type, table);
    QStringList names;
    QSqlQuery q(database());
    if (table.isEmpty()) {
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                                 "ORDER BY name"));
        q.addBindValue(type);
    } else {
        q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND tbl_name = ? COLLATE NOCASE "
                                 "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        q.addBindValue(type);
        q.addBindValue(table);
    }
    if (q.exec()) {
        while (q.next())
            names.append(q.value(0).toString());
    }
    return names;
}

// Case is ignored because SQLite treats names that way and a server reports them in lower case.
bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}


bool shippedOk(QString* error)
{
    if (shippedSchemaError().isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("The shipped structure is damaged: ") + shippedSchemaError();
    return false;
}

bool databaseReady(QString* error)
{
    if (databaseOpen())
        return true;
    if (error)
        *error = QStringLiteral("The database is not open.");
    return false;
}

// Adds the table (when missing), then its missing indexes and triggers, inside the caller's
// transaction.
bool completeTable(const TableMeta& table, QString* error)
{
    const SchemaMeta& schema = shippedSchema();
    if (!tableExists(table.name) && !runSchemaStatement(createTableSql(table), error))
        return false;
    // Read after the table is made, so a new table starts with an empty list and gets all its
    // shipped indexes.
    const QStringList indexes = liveIndexes(table.name);
    for (const IndexMeta& index : schema.indexesOf(table.name)) {
        if (!containsName(indexes, index.tag) && !runSchemaStatement(createIndexSql(index), error))
            return false;
    }
    // Asked for the whole database, since a trigger name can exist only once in it, whichever
    // table it belongs to.
    const QStringList triggers = liveTriggers();
    for (const TriggerMeta& trigger : schema.triggersOf(table.name)) {
        if (!containsName(triggers, trigger.name) && !runSchemaStatement(trigger.sql, error))
            return false;
    }
    return true;
}

// Tables of an older database that number their rows without the record number are rebuilt
// with it. The delete rules name the tables, so they are dropped first and made again with the
// table's indexes afterwards (completeTable).
bool addRecnoColumns(QString* error)
{
    QList<const TableMeta*> rebuild;
    for (const TableMeta& table : shippedSchema().tables) {
        if (tableExists(table.name) && !hasRecnoColumn(table))
            rebuild.append(&table);
    }
    if (rebuild.isEmpty())
        return true;
    // Only triggers the shipped structure knows are dropped, as completeTable can make no others
    // again. They are dropped on all tables, not just the rebuilt ones, which is why the caller
    // must go on to complete every shipped table.
    for (const QString& trigger : liveTriggers()) {
        for (const TriggerMeta& shipped : shippedSchema().triggers) {
            if (shipped.name.compare(trigger, Qt::CaseInsensitive) == 0
                && !runSchemaStatement(QStringLiteral("DROP TRIGGER %1").arg(quoteIdentifier(trigger)), error))
                return false;
        }
    }
    for (const TableMeta* table : rebuild) {
        if (!rebuildWithRecno(*table, error))
            return false;
    }
    return true;
}

} // namespace

bool runSchemaStatement(const QString& sql, QString* error)
{
    QSqlQuery q(database());
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

QString createTableSql(const TableMeta& table)
{
    QStringList columns;
    for (const FieldMeta& f : table.fields)
        columns.append(fieldColumnSql(f));
    // The record number becomes an extra last column unless a field already plays that part; a
    // second primary key would make SQLite reject the statement. AUTOINCREMENT keeps numbers of
    // deleted rows from being given out again.
    if (!table.recno.isEmpty() && !table.recnoIsField())
        columns.append(quoteIdentifier(table.recno) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table.name), columns.join(QStringLiteral(", ")));
}

// The fields keep their metadata order, which decides what the index can sort and search by. A
// unique index on a and b gives CREATE UNIQUE INDEX tag ON table (a, b) with each name quoted.
QString createIndexSql(const IndexMeta& index)
{
    QStringList fields;
    for (const QString& f : index.fields)
        fields.append(quoteIdentifier(f));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(index.tag),
             quoteIdentifier(index.table), fields.join(QStringLiteral(", ")));
}

bool tableExists(const QString& name)
{
    return containsName(liveTables(), name);
}

QStringList liveTables()
{
    return namesOf(QStringLiteral("table"), {});
}

QStringList liveIndexes(const QString& table)
{
    return namesOf(QStringLiteral("index"), table);
}

QStringList liveTriggers(const QString& table)
{
    return namesOf(QStringLiteral("trigger"), table);
}

// Can be run on any start: when nothing is missing it creates nothing. Each failure returns before
// the commit, so a partly completed structure is not committed.
bool ensureSchema(QString* error)
{
    if (!databaseReady(error) || !shippedOk(error))
        return false;
    if (dialectOf().backend() == Backend::PostgreSQL)
        return ensureServerSchema(error);
    Transaction tx(Transaction::Kind::Immediate);
    if (!tx.active()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    // Has to come before the loop, which makes the dropped triggers and the indexes of rebuilt
    // tables again.
    if (!addRecnoColumns(error))
        return false;
    for (const TableMeta& table : shippedSchema().tables) {
        if (!completeTable(table, error))
            return false;
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    return true;
}

// Building from nothing needs no path of its own, because completeTable adds whatever is absent.
bool createSchema(QString* error)
{
    return ensureSchema(error);
}

// Creates or completes a single table named in the metadata. Unlike ensureSchema it does not
// rebuild an existing table that lacks the record number.
bool maketable(const QString& upperName, QString* error)
{
    if (!databaseReady(error) || !shippedOk(error))
        return false;
    const TableMeta* table = shippedSchema().table(upperName.trimmed());
    if (!table) {
        if (error)
            *error = QStringLiteral("No metadata describes the table %1.").arg(upperName.trimmed());
        return false;
    }
    if (dialectOf().backend() == Backend::PostgreSQL)
        return makeServerTable(*table, error);
    Transaction tx(Transaction::Kind::Immediate);
    if (!tx.active()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    if (!completeTable(*table, error))
        return false;
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    return true;
}

// Writes only the files the folder does not have, so existing ones keep their content. A failure
// does not stop the loop; the others are still written and the result is false.
bool installMetadataFiles(const QString& folder)
{
    bool ok = true;
    for (const char* name : {kTableMetaDataFile, kIndexMetaDataFile, kStoredProcFile}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        if (QFile::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(shippedText(QString::fromLatin1(name)).toUtf8()) < 0)
            ok = false;
    }
    return ok;
}

} // namespace gw
