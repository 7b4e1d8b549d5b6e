#pragma once
// The error number (gw::err) the error handler acts on for a result code of the database engine,
// as store/sqlerrors.h maps them.

#include "core/errors.h"

#include <QString>

namespace gw {

int engineErrorNumber(int resultCode, const QString& engineText = {});

// Hands a failed request of the store to the error routine.
ErrorAction raiseEngineError(int resultCode, const QString& message, const QString& routine,
                             const QString& lineText = {}, const QString& alias = {});

} // namespace gw
