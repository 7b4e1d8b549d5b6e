#pragma once
// How failures of the database engine map onto the error numbers that the error handler acts on.
//
//   engine result (extended code)            error number
//   SQLITE_BUSY and its variants              108  file in use: another process holds the database
//   SQLITE_LOCKED and its variants            109  record in use: a lock held on the same database
//   SQLITE_CORRUPT_INDEX                      114  an index is damaged: rebuild the indexes
//   SQLITE_CORRUPT (others), SQLITE_NOTADB   2091  the database file is corrupted: repair question
//   SQLITE_CONSTRAINT_TRIGGER                1539  a delete rule or other trigger refused a write
//                                                  (RAISE(ABORT, ...) / RAISE(FAIL, ...))
//   SQLITE_CANTOPEN, "no such table"            1  a file does not exist
//   anything else                            9999  program error
//
// The integrity check's findings about indexes are 20 (a row is missing from an index) and 19
// (an index does not match its table).

#include "core/errors.h"

#include <QSqlError>
#include <QString>

namespace gw {

// The error number of an engine result code (extended codes are understood, primary codes too).
int errorNumberForSqlite(int resultCode, const QString& engineText = QString());
int errorNumberFor(const QSqlError& error);

// The error number of one line of the integrity check's report ("ok" gives 0).
int errorNumberForIntegrityFinding(const QString& line);

// The ErrorInfo to raise for a failed statement on the database file dbFile. For a corrupted file
// the message names the file between single quotes, as the repair question needs it.
ErrorInfo sqlErrorInfo(const QSqlError& error, const QString& dbFile, const QString& lineText,
                       const QString& routine, int lineNo);

} // namespace gw
