/*
 * Turns an engine's result code and text into an ErrorInfo and passes it to the error routine. The
 * code is first mapped to an error number; corruption takes its own path, which adds the database
 * file, and other failures carry just number, text and code.
 */
#include "store/engine/enginefailure.h"

#include "store/connection/database.h"
#include "store/engine/sqlerrors.h"

#include <QDir>
#include <QFileInfo>

namespace gw {

int engineErrorNumber(int resultCode, const QString& engineText)
{
    return errorNumberForSqlite(resultCode, engineText);
}

QString storeDatabaseFile()
{
    const QString file = databaseOpen() ? database().databaseName() : databasePath();
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

ErrorInfo corruptionError(int sqliteCode, const QString& text)
{
    ErrorInfo info;
    info.number = err::TableCorrupt;
    info.file = storeDatabaseFile();
    info.engineCode = sqliteCode;
    // The handler's repair step takes the damaged file's name from between the first two quotes.
    info.message = QStringLiteral("Table '%1' has become corrupted: %2").arg(info.file, text);
    return info;
}

ErrorInfo engineError(int resultCode, const QString& text)
{
    // Code 0 names no engine error, so such a failure becomes ProgramError without consulting the
    // mapping.
    const int number = resultCode == 0 ? err::ProgramError : engineErrorNumber(resultCode, text);
    if (number == err::TableCorrupt)
        return corruptionError(resultCode, text);
    ErrorInfo info;
    info.number = number;
    info.message = text;
    info.engineCode = resultCode;
    return info;
}

ErrorAction raiseEngineError(int resultCode, const QString& message, const QString& routine,
                             const QString& lineText, const QString& alias)
{
    ErrorInfo info = engineError(resultCode, message);
    // The call's context is added last because engineError builds a fresh ErrorInfo on either
    // path.
    info.lineText = lineText;
    info.routine = routine;
    info.alias = alias;
    return raiseError(info);
}

} // namespace gw
