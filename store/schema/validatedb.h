#pragma once
// Validation of the program's database: the engine's integrity check, written as a text log.

#include <QDateTime>
#include <QString>

namespace gw {

// Runs the integrity check on the open program database and writes the report to logPath,
// replacing an older log. False when the log could not be written.
bool writeValidationLog(const QString& logPath, const QDateTime& when);

} // namespace gw
