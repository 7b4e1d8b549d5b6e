#pragma once
// The error number (gw::err) the error handler acts on for a result code of the database engine,
// as store/engine/sqlerrors.h maps them.

#include "core/errors.h"

#include <QString>

namespace gw {

int engineErrorNumber(int resultCode, const QString& engineText = {});

// The full path of the database file the store works on: the open connection's file, else
// gigwright.db in the data folder.
QString storeDatabaseFile();

// The error to raise when a statement meets a damaged database (SQLITE_CORRUPT, 11, or
// SQLITE_NOTADB, 26, extended codes included): number 2091, file the database's full path (also
// between single quotes in the message, where the repair question looks for it), engineCode the
// code. The caller fills lineText, routine and alias before raising it.
ErrorInfo corruptionError(int sqliteCode, const QString& text);

// The error to raise for any failed request of the store: corruptionError for a damaged
// database, otherwise the mapped number with the engine's text.
ErrorInfo engineError(int resultCode, const QString& text);

// Hands a failed request of the store to the error routine.
ErrorAction raiseEngineError(int resultCode, const QString& message, const QString& routine,
                             const QString& lineText = {}, const QString& alias = {});

} // namespace gw
