#pragma once
// Repairing a corrupted database file: a timestamped copy beside it, then the repair program
// tablemend (from the program's own folder) when it is installed, then the file is opened again.

#include <QDateTime>
#include <QString>

namespace gw {

// The file name an error message gives between its first two single quotes ("" when none).
QString quotedFileName(const QString& message);

// The name of the backup copy: the file's stem, the time as YYYYMMDDHHMMSS (24-hour clock) and
// the file's own extension, in the file's folder.
QString repairBackupName(const QString& file, const QDateTime& when);

// Copies the file (and the engine's journal files beside it) to the backup name, runs tablemend
// with the file name and "true" when it exists, and opens the program database again when that
// was the file. False, with nothing repaired, when the backup copy cannot be made.
bool repairTable(const QString& file, const QDateTime& when);

// The repair program's full path (it may not exist).
QString tablemendPath();

} // namespace gw
