#pragma once
// The structure of the library on a PostgreSQL server, made from the same shipped metadata as
// gigwright.db (store/schema/schema.h): the tables with their fields and record numbers, the index tags,
// and the delete rules as PL/pgSQL trigger functions generated from the stored-procedure file.
// Like the file's schema it only ever adds.

#include "store/schema/metadata.h"

#include <QString>
#include <QStringList>

namespace gw {

// Makes every missing table (with its indexes and delete rules), every missing index and every
// missing delete rule, in one transaction on the open server connection. False with a message
// when no server database is open or the server refused (then nothing was changed).
bool ensureServerSchema(QString* error = nullptr);

// Makes one table of the shipped structure (with its indexes and delete rules) where it or a part
// of it is missing, in one transaction.
bool makeServerTable(const TableMeta& table, QString* error = nullptr);

// What the open server database holds, as the catalogue names it (lower case).
QStringList serverTables();
QStringList serverIndexes(const QString& table);
QStringList serverDeleteRules(const QString& table);

} // namespace gw
