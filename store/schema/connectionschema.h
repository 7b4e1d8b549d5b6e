#pragma once
// The library's structure made on a connection of its own (store/connection/ownconnection.h), in that
// connection's dialect: the same tables, index tags and delete rules as ensureSchema makes on the
// program's connection (store/schema/schema.h), from the same shipped metadata. Only ever adds.

#include "store/schema/metadata.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace gw {

// One column of names a catalogue statement of the dialect answers (tablesSql, or indexesSql /
// triggersSql of one table); empty when the database refuses.
QStringList namesOn(QSqlDatabase db, const QString& sql, const QString& table = {});
// Makes one table of the shipped structure where it, one of its index tags or one of its delete
// rules is missing, inside the caller's transaction.
bool completeTableOn(QSqlDatabase db, const TableMeta& table, QString* error = nullptr);

// Makes every missing table, index and delete rule inside the caller's transaction. False with
// the database's words; the caller then rolls back.
bool makeSchemaOn(QSqlDatabase db, QString* error = nullptr);
// The same in a transaction of its own: all of it made, or nothing.
bool createSchemaOn(QSqlDatabase db, QString* error = nullptr);

// Which tables of the library a database holds, and the first (in the metadata's order) that
// holds rows.
struct LibraryContents {
    QStringList tables;      // as the metadata spells them
    QString tableWithRows;   // "" when every table is empty
    QString error;           // the database refused to answer
};
LibraryContents libraryContentsOn(QSqlDatabase db);

} // namespace gw
