#pragma once
// Bringing one live table of the library (gigwright.db, or on a server through
// store/postgres/serverstructure.h) to the structure its metadata describes, without losing
// a row or a value: missing fields are added, fields cut to ten characters get their full names
// back, narrower fields are widened, fields of another kind are converted only when every value
// survives (a text that would not fit is widened instead), and fields the metadata does not list
// stay. Record numbers are kept: a table rebuilt here carries its record-number column with the
// numbers its rows had, and its counter of numbers handed out.
//
// Everything runs inside the caller's transaction, on the open connection.

#include "store/schema/metadata.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace gw {

// A column of a live table, as the database describes it.
struct LiveColumn {
    QString name;
    QString declared;  // the declared type, e.g. TEXT(50), INTEGER
    bool primaryKey = false;
    QString defaultSql;  // the default as the schema gives it (SQL text); "" for none
};
QList<LiveColumn> liveColumnsOf(const QString& table);
// The live column of that name (letters of either case), or nullptr.
const LiveColumn* findLiveColumn(const QList<LiveColumn>& columns, const QString& name);
// The one number a statement on the open connection answers (a count, a length); nothing, with the
// database's words in *error, when it fails.
std::optional<qint64> numberAnswered(const QString& sql, QString* error);

// The declared type a field is made with (TEXT(50), TEXT, INTEGER).
QString declaredTypeOf(const FieldMeta& field);

// What happened to one table, for the log and for tests.
struct TableCheckOutcome {
    bool ok = true;
    QString table;
    QString field;          // the field that stopped the check (when !ok)
    QString problem;        // why (when !ok)
    QStringList changes;    // one line per change made, for the log
};

// Gives fields whose names were cut to ten characters their full names back, with their data; an
// index named like the cut name goes (the index rebuild makes the shipped ones again). *live is
// read again through columnsOf after each rename. False with the field and the reason in *outcome.
bool restoreCutFieldNames(const TableMeta& table, QList<LiveColumn> (*columnsOf)(const QString&),
                          QList<LiveColumn>* live, TableCheckOutcome* outcome);

// Brings the live table (which exists) to the metadata's structure. Drops the table's triggers
// only when the table has to be made anew; the caller makes every trigger again afterwards.
TableCheckOutcome checkTableStructure(const TableMeta& table);

} // namespace gw
