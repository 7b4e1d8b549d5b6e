#pragma once
// The shipped data of an installed program: cmake --install puts the layouts, the metadata, the
// manual and the release notes in <prefix>/share/gigwright, which is ../share/gigwright from the
// folder of the executable. The working folder's copies always come first; a shipped file missing
// there is looked for here. A program run from the build folder has no such folder.

#include <QString>

namespace gw {

// The installed data folder of a program whose executable lies in programFolder; "" when there is
// none.
QString installeddatafolder(const QString& programFolder);
// The same for this program ("" when it does not run from an install tree).
QString installeddatafolder();
// A file of the installed data ("help/index.html"); "" when there is none.
QString installeddatafile(const QString& relative);

// For tests: the folder to take in place of the one beside the executable; a null string goes
// back to the rule.
void setInstalledDataFolder(const QString& folder);

} // namespace gw
