#include "store/enginefailure.h"

#include "store/database.h"
#include "store/sqlerrors.h"

namespace gw {

int engineErrorNumber(int resultCode, const QString& engineText)
{
    return errorNumberForSqlite(resultCode, engineText);
}

ErrorAction raiseEngineError(int resultCode, const QString& message, const QString& routine,
                             const QString& lineText, const QString& alias)
{
    ErrorInfo info;
    info.number = resultCode == 0 ? err::ProgramError : engineErrorNumber(resultCode, message);
    // The handler's repair step takes the damaged file's name from between the first two quotes.
    info.message = info.number == err::TableCorrupt
                       ? QStringLiteral("Table '%1' has become corrupted: %2").arg(databasePath(), message)
                       : message;
    info.lineText = lineText;
    info.routine = routine;
    info.alias = alias;
    return raiseError(info);
}

} // namespace gw
