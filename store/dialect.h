#pragma once
// The differences between the two database engines the store runs on, in one place: the embedded
// SQLite file (the default) and a PostgreSQL server shared by several computers. Every statement
// of the store is written once in the SQL both understand; what they spell differently comes from
// the connection's Dialect:
//
//   concern                     SQLite                              PostgreSQL
//   record numbers              INTEGER PRIMARY KEY AUTOINCREMENT   BIGINT identity column
//   a write transaction         BEGIN IMMEDIATE (the write lock)    BEGIN, rows locked FOR UPDATE
//   names                       as the metadata spells them         folded to lower case
//   text order                  BINARY (by character code)          COLLATE "C" (by character code)
//   delete rules                triggers with a statement body      PL/pgSQL trigger functions
//   schema introspection        sqlite_master                       the catalogue (pg_catalog)
//   failures                    result codes                        SQLSTATE codes
//
// Both understand the same upsert (INSERT ... ON CONFLICT (key) DO UPDATE / DO NOTHING) and
// INSERT ... RETURNING, so those are no dialect matter.

#include "store/schema/metadata.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace gw {

enum class Backend { SQLite, PostgreSQL };

// What a failed statement means to the engine, whichever engine answered.
enum class Failure {
    None,
    Busy,            // another connection holds a lock: worth waiting and trying again
    Constraint,      // a unique index, NOT NULL or CHECK refused the write
    Integrity,       // a delete rule or other trigger refused the write
    MissingTable,    // the statement names a table that does not exist
    ConnectionLost,  // the server went away: nothing of the open transaction was kept
    Corrupt,         // the database or one of its indexes is damaged
    Other,
};

class Dialect {
public:
    virtual ~Dialect() = default;

    virtual Backend backend() const = 0;
    // The Qt SQL driver (QSQLITE, QPSQL).
    virtual QString driverName() const = 0;

    // A table, field, index or trigger name as a quoted identifier of this engine.
    virtual QString quoteName(const QString& name) const = 0;
    // A field's column definition (name, type, collation, default).
    virtual QString columnSql(const FieldMeta& field) const = 0;
    // The column that numbers rows in the order they were added and never reuses a number.
    virtual QString recnoColumnSql(const QString& name) const = 0;
    // The statements that make one delete rule of the shipped stored-procedure file (written as a
    // SQLite trigger there); empty with *error when the rule's text is not understood.
    virtual QStringList deleteRuleSql(const TriggerMeta& rule, QString* error) const = 0;
    // The statements that remove a delete rule made by deleteRuleSql.
    virtual QStringList dropDeleteRuleSql(const TriggerMeta& rule) const = 0;

    // Starts a transaction that writes: on SQLite it takes the write lock at once.
    virtual QString beginWriteSql() const = 0;
    // Appended to a SELECT of one row that is read to be written back in the same transaction.
    virtual QString lockRowsSuffix() const = 0;

    // Introspection, each answering one column of names in order: the tables (no parameter), the
    // indexes of one table and the delete rules (triggers) of one table (the table name bound).
    virtual QString tablesSql() const = 0;
    virtual QString indexesSql() const = 0;
    virtual QString triggersSql() const = 0;

    // The live structure a cursor opens a table by, the table's name bound (in any case) as the
    // one parameter. Names come as the engine spells them (liveName() gives the metadata's).
    //   tableNameSql: the table's name, no row when there is no such table
    //   columnsSql: per column in order its name, its declared type and 1 for the column that
    //     numbers the rows (else 0)
    //   indexColumnsSql: per column of an index that is not the record number's own its index's
    //     name and the column's name (NULL for an expression), index by index in column order
    virtual QString tableNameSql() const = 0;
    virtual QString columnsSql() const = 0;
    virtual QString indexColumnsSql() const = 0;
    // The column that numbers the rows of a table without a column of its own for it; "" when the
    // engine has none (such a table cannot be opened as a cursor there).
    virtual QString implicitRecnoColumn() const = 0;

    virtual Failure classify(const QSqlError& error) const = 0;

    // A default value of the metadata as SQL text, the same on both (metadata, never data).
    static QString defaultLiteral(const QVariant& value);

    // Composed from the above, the same for both.
    QString createTableSql(const TableMeta& table) const;
    QString createIndexSql(const IndexMeta& index) const;

    // The key counter table and the named queries on both engines.
    // The hidden column that tells apart the rows of a table without a key of its own (rowid on
    // SQLite, ctid on PostgreSQL); min() of it picks one row of a group on both.
    QString rowIdentitySql() const;

    // Maintenance (structure check, index rebuild, pack).
    // Removes an index tag by its live name.
    QString dropIndexSql(const QString& index) const;
    // Gives back the room deleted rows took and refreshes the engine's counts of the tables:
    // VACUUM of the whole file, or VACUUM (ANALYZE) of each table on a server. Neither runs
    // inside a transaction.
    QStringList packSql(const QStringList& tables) const;
};

// The error number (core/errors.h) the error handler acts on for a failure.
int errorNumberOfFailure(Failure failure);

const Dialect& dialectFor(Backend backend);
// The dialect of a connection (of the program's connection when db is not valid); SQLite's for a
// connection of any other driver.
const Dialect& dialectOf(QSqlDatabase db = {});

} // namespace gw
