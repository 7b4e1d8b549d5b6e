#pragma once
// The integrity failure log RIFailures.log in the program folder: one entry per write the
// database refused, with the time, the cursor's alias and the call stack.

#include <QString>

namespace gw {

// Appends one entry for the alias (upper-cased in the entry). A log that cannot be written is
// skipped silently.
void LogRIFailure(const QString& alias);

// The log's full path (progpath + "RIFailures.log").
QString riFailuresLogPath();

} // namespace gw
