/*
 * Translates database failures and integrity-check lines into the program's error numbers. A
 * failed statement travels from QSqlError through its native code to a number, and is then filled
 * out with message and position. What is not recognised falls back to the program error for
 * statements and to the corrupt table for check lines.
 */
#include "store/engine/sqlerrors.h"

namespace gw {

namespace {
// Result codes of the engine (sqlite3.h), spelled here so that store/ needs no engine header.
constexpr int kError = 1;
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kCorrupt = 11;
constexpr int kCantOpen = 14;
constexpr int kConstraint = 19;
constexpr int kNotADb = 26;
// An extended code keeps the primary code in its low byte and the variant above it: 11 | (3 << 8)
// is 779.
constexpr int kCorruptIndex = kCorrupt | (3 << 8);
constexpr int kConstraintTrigger = kConstraint | (7 << 8);
} // namespace

int errorNumberForSqlite(int resultCode, const QString& engineText)
{
    // The two extended codes come before the masking below, which would reduce 779 to 11 and
    // report the whole file as corrupt instead of one index.
    if (resultCode == kCorruptIndex)
        return err::IndexDamaged;
    if (resultCode == kConstraintTrigger)
        return err::TriggerFailed;
    switch (resultCode & 0xff) {
    case kBusy: return err::FileInUse;
    case kLocked: return err::RecordInUse;
    case kCorrupt:
    case kNotADb: return err::TableCorrupt;
    case kCantOpen: return err::FileNotFound;
    // Code 1 covers many kinds of failure, so only the message text can tell a missing table from
    // the rest.
    case kError:
        if (engineText.startsWith(QLatin1String("no such table")))
            return err::FileNotFound;
        break;
    default: break;
    }
    return err::ProgramError;
}

int errorNumberFor(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return 0;
    bool ok = false;
    // A native code that is empty or not a number cannot be mapped and counts as a program error.
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return err::ProgramError;
    return errorNumberForSqlite(code, error.databaseText());
}

// A line about a row missing from an index is tested first, then one about a wrong number of
// entries. Any other finding counts as damage to the table.
int errorNumberForIntegrityFinding(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t == QLatin1String("ok"))
        return 0;
    if (t.contains(QLatin1String(" missing from index ")))
        return err::NotInIndex;
    if (t.contains(QLatin1String("entries in index ")) || t.contains(QLatin1String("entry in index ")))
        return err::IndexMismatch;
    return err::TableCorrupt;
}

ErrorInfo sqlErrorInfo(const QSqlError& error, const QString& dbFile, const QString& lineText,
                       const QString& routine, int lineNo)
{
    ErrorInfo info;
    info.number = errorNumberFor(error);
    info.lineText = lineText;
    info.routine = routine;
    info.lineNo = lineNo;
    info.engineCode = error.nativeErrorCode().toInt();
    // The engine's own text is preferred; the combined text stands in when the driver gave none.
    const QString engineText = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (info.number == err::TableCorrupt) {
        info.file = dbFile;
        info.message = QStringLiteral("Table '%1' has become corrupted: %2").arg(dbFile, engineText);
    } else
        info.message = engineText;
    return info;
}

} // namespace gw
