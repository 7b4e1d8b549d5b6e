#include "store/postgres/serverschema.h"

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/postgres/servercolumnorigins.h"
#include "store/schema/connectionschema.h"
#include "store/schema/metadata.h"
#include "store/engine/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace gw {

namespace {

// The advisory lock (a number of the program's own) that serialises making the schema.
constexpr qint64 kSchemaLock = 0x6777'0001;

const Dialect& pg()
{
    return dialectFor(Backend::PostgreSQL);
}

} // namespace

QStringList serverTables()
{
    return namesOn(database(), pg().tablesSql());
}

QStringList serverIndexes(const QString& table)
{
    return namesOn(database(), pg().indexesSql(), table);
}

QStringList serverDeleteRules(const QString& table)
{
    return namesOn(database(), pg().triggersSql(), table);
}

namespace {

// Makes the tables (all of the shipped structure when `only` is null) in one transaction.
bool makeTables(const TableMeta* only, QString* error)
{
    if (!databaseOpen() || dialectOf().backend() != Backend::PostgreSQL) {
        if (error)
            *error = QStringLiteral("No server database is open.");
        return false;
    }
    if (!shippedSchemaError().isEmpty()) {
        if (error)
            *error = QStringLiteral("The shipped structure is damaged: ") + shippedSchemaError();
        return false;
    }
    Transaction tx(Transaction::Kind::Immediate);
    if (!tx.active()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    // Two copies of the program making the schema of an empty database at once: the second waits
    // here until the first has committed, then finds everything made.
    QSqlQuery lock(database());
    lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
    lock.addBindValue(kSchemaLock);
    if (!lock.exec()) {
        if (error)
            *error = lock.lastError().text();
        return false;
    }
    lock.finish();
    for (const TableMeta& table : shippedSchema().tables) {
        if ((!only || &table == only) && !completeTableOn(database(), table, error))
            return false;
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    // Tables made just now: their fields are known by name to the cursors from here on.
    loadColumnOrigins(database());
    return true;
}

} // namespace

bool ensureServerSchema(QString* error)
{
    return makeTables(nullptr, error);
}

bool makeServerTable(const TableMeta& table, QString* error)
{
    const TableMeta* shipped = shippedSchema().table(table.name);
    if (!shipped) {
        if (error)
            *error = QStringLiteral("No metadata describes the table %1.").arg(table.name);
        return false;
    }
    return makeTables(shipped, error);
}

} // namespace gw
