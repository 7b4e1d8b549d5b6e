#pragma once
// What moving a library spells differently on the two engines, in one place: the read snapshot,
// inserting rows with their record numbers, and the counter behind the record numbers.
//
//   concern                SQLite                               PostgreSQL
//   one read snapshot      BEGIN (a read transaction)           BEGIN ... REPEATABLE READ READ ONLY
//   given record numbers   plain INSERT                         INSERT ... OVERRIDING SYSTEM VALUE
//   the numbers' counter   sqlite_sequence                      the identity column's sequence

#include "store/dialect.h"

#include <QSqlDatabase>
#include <QString>

namespace gw::movesql {

QString beginSnapshotSql(Backend backend);
// Put between an INSERT's column list and its VALUES.
QString givenNumbersClause(Backend backend);

// The highest record number the table ever handed out (0 when none); false with the database's
// words.
bool readNumberCounter(QSqlDatabase db, const QString& table, const QString& column, qint64* value, QString* error);
// Sets the counter so the next row added gets value + 1.
bool writeNumberCounter(QSqlDatabase db, const QString& table, const QString& column, qint64 value, QString* error);

} // namespace gw::movesql
