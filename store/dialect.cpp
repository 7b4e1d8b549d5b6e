/*
 * Composes the SQL text both engines share, takes what they spell differently from the concrete
 * dialect's virtual methods, and finds the dialect that fits a connection. dialectOf() turns a
 * connection's driver into a backend, and dialectFor() turns the backend into one shared object.
 * Nothing here runs a statement: callers get text, or an error number for a failure.
 */
#include "store/dialect.h"

#include "core/errors.h"
#include "store/connection/database.h"
#include "store/postgres/postgresdialect.h"
#include "store/sqlite/sqlitedialect.h"

#include <QSqlDriver>

namespace gw {

QString Dialect::createTableSql(const TableMeta& table) const
{
    QStringList columns;
    // An autoinc field gets the engine's record number definition, which is handed just its name,
    // so nothing else in its metadata reaches the statement.
    for (const FieldMeta& f : table.fields)
        columns.append(f.autoinc ? recnoColumnSql(f.name) : columnSql(f));
    if (!table.recno.isEmpty() && !table.recnoIsField())
        columns.append(recnoColumnSql(table.recno));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table.name), columns.join(QStringLiteral(", ")));
}

QString Dialect::createIndexSql(const IndexMeta& index) const
{
    QStringList fields;
    for (const QString& f : index.fields)
        fields.append(quoteName(f));
    // The index is named after its tag; index names are unique in the whole database.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(index.tag), quoteName(index.table),
             fields.join(QStringLiteral(", ")));
}

QString Dialect::defaultLiteral(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString) {
        QString s = value.toString();
        // Quotes inside the text are doubled so that they do not end the literal: it's becomes
        // 'it''s'.
        s.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    return QString::number(value.toLongLong());
}

QString Dialect::rowIdentitySql() const
{
    return backend() == Backend::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString Dialect::dropIndexSql(const QString& index) const
{
    return QStringLiteral("DROP INDEX ") + quoteName(index);
}

QStringList Dialect::packSql(const QStringList& tables) const
{
    // The list of tables is ignored here; on a server an empty list gives no statements.
    if (backend() == Backend::SQLite)
        return {QStringLiteral("VACUUM")};
    QStringList statements;
    for (const QString& table : tables)
        statements << QStringLiteral("VACUUM (ANALYZE) ") + quoteName(table);
    return statements;
}

int errorNumberOfFailure(Failure failure)
{
    switch (failure) {
    case Failure::None: return 0;
    case Failure::Busy: return err::FileInUse;
    case Failure::Integrity: return err::TriggerFailed;
    case Failure::MissingTable: return err::FileNotFound;
    case Failure::Corrupt: return err::TableCorrupt;
    // No number of their own: these leave the switch and share ProgramError.
    case Failure::Constraint:
    case Failure::ConnectionLost:
    case Failure::Other: break;
    }
    return err::ProgramError;
}

const Dialect& dialectFor(Backend backend)
{
    // Built on the first call and kept until the program ends, so a returned reference stays good.
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    return backend == Backend::PostgreSQL ? static_cast<const Dialect&>(postgres) : sqlite;
}

const Dialect& dialectOf(QSqlDatabase db)
{
    // With no program connection either, db stays invalid and the answer is SQLite's dialect.
    if (!db.isValid())
        db = database();
    return dialectFor(db.isValid() && db.driverName() == QLatin1String("QPSQL") ? Backend::PostgreSQL
                                                                                  : Backend::SQLite);
}

} // namespace gw
