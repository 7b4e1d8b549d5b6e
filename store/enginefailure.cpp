/*
 * Turns SQLite result codes into the error handler's own numbers and packs a failed store request
 * into one record for raiseError, whose answer goes back to the caller.
 */
#include "store/enginefailure.h"

namespace gw {

int engineErrorNumber(int resultCode, const QString& engineText)
{
    // The low byte is the primary result code, so an extended code is treated like its family:
    // 2067 is 8 * 256 + 19 and lands on 19.
    switch (resultCode & 0xff) {
    case 5: return err::FileInUse;
    case 6: return err::RecordInUse;
    case 11:
    case 26: return err::TableCorrupt;
    case 14: return err::FileNotFound;
    case 19: return err::TriggerFailed;
    default: break;
    }
    // SQLite reports a missing table under its general error code, so only the text tells it
    // apart.
    if (engineText.contains(QLatin1String("no such table"), Qt::CaseInsensitive))
        return err::FileNotFound;
    return err::ProgramError;
}

ErrorAction raiseEngineError(int resultCode, const QString& message, const QString& routine,
                             const QString& lineText, const QString& alias)
{
    ErrorInfo info;
    info.number = resultCode == 0 ? err::ProgramError : engineErrorNumber(resultCode, message);
    info.message = message;
    info.lineText = lineText;
    info.routine = routine;
    info.alias = alias;
    return raiseError(info);
}

} // namespace gw
