#pragma once
// Repairing a corrupted database file: a timestamped copy beside it, then the repair program
// tablemend (from the program's own folder), then the program database is opened again.

#include "store/connection/openfailure.h"

#include <QDateTime>
#include <QString>

namespace gw {

// The file name an error message gives between its first two single quotes ("" when none).
QString quotedFileName(const QString& message);

// The name of the backup copy: the file's stem, the time as YYYYMMDDHHMMSS (24-hour clock) and
// the file's own extension, in the file's folder.
QString repairBackupName(const QString& file, const QDateTime& when);

struct RepairResult {
    enum class Outcome {
        Repaired,         // tablemend mended the file; the program database is open again
        NoCopy,           // no backup copy could be made: the file was not touched
        NotInstalled,     // the copy was made but there is no repair program: nothing repaired
        RepairFailed,     // tablemend ran and did not succeed
        StillCannotOpen,  // tablemend succeeded but the program database still does not open
    };
    Outcome outcome = Outcome::NoCopy;
    QString backup;       // the backup copy, when one was made
    int exitCode = 0;     // tablemend's exit code (-1 crashed, -2 could not start)
    OpenFailure reopen;   // why the database did not open again (StillCannotOpen)
};

// Copies the file (and the engine's journal files beside it) to the backup name, runs tablemend
// with the file name and "true", and opens the program database again when that was the file
// (also at start-up, when it was never open). The program database is closed while it is copied
// and repaired.
RepairResult repairTable(const QString& file, const QDateTime& when);

// The repair program's full path (it may not exist): tablemend beside the program.
QString tablemendPath();
// Replaces the repair program, for tests ("" goes back to tablemend beside the program).
void setRepairProgram(const QString& path);

} // namespace gw
