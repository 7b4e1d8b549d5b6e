#pragma once
// The structure of gigwright.db, made from the shipped metadata (store/schema/metadata.h): its tables
// with their fields, the index tags and the delete rules (triggers). Everything here works on the
// open connection (store/connection/database.h) and only ever adds: no table, index or row is dropped.

#include "store/schema/metadata.h"

#include <QString>
#include <QStringList>

namespace gw {

// Makes every missing table (with its indexes), every missing index and every missing trigger
// of the shipped structure, in one transaction. False with a message when no database is open,
// the shipped files are malformed, or the database refused (then nothing was changed).
bool ensureSchema(QString* error = nullptr);
// The first start's name for the same work.
bool createSchema(QString* error);

// The table maker: creates the named table (any case) with its fields, index tags and triggers
// from the metadata. True when the table exists afterwards; false when the metadata does not
// describe it or the database refused.
bool maketable(const QString& upperName, QString* error = nullptr);

// What the open database holds (names as stored).
bool tableExists(const QString& name);
QStringList liveTables();
QStringList liveIndexes(const QString& table = {});
QStringList liveTriggers(const QString& table = {});

// SQL text made from metadata (names checked, never data): one table, one index, one field's
// column definition.
QString fieldColumnSql(const FieldMeta& field);
QString createTableSql(const TableMeta& table);
QString createIndexSql(const IndexMeta& index);

// Runs one statement of SQL text made from metadata; false with the database's message.
bool runSchemaStatement(const QString& sql, QString* error);

// Copies the shipped metadata files into the folder (the data folder) where they are missing,
// for the structure check and the index rebuild. False when a file could not be written.
bool installMetadataFiles(const QString& folder);

} // namespace gw
