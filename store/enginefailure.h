#pragma once
// The error number (gw::err) the error handler acts on for a result code of the database engine:
// busy 108, locked 109, a refused constraint or trigger 1539, a damaged file 2091, a missing
// table 1, anything else 9999.

#include "core/errors.h"

#include <QString>

namespace gw {

int engineErrorNumber(int resultCode, const QString& engineText = {});

// Hands a failed request of the store to the error routine.
ErrorAction raiseEngineError(int resultCode, const QString& message, const QString& routine,
                             const QString& lineText = {}, const QString& alias = {});

} // namespace gw
