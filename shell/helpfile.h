#pragma once
// Where the program's manual lives: the folder "help" of the working folder, opened at its table
// of contents, "index.html". Both names are found whatever their case on disk.

#include <QString>

namespace gw {

inline constexpr const char* kHelpFolder = "help";
inline constexpr const char* kHelpContents = "index.html";

// The manual's table of contents in the given folder (default: the working folder), else that of
// the installed program's shipped data; "" when the manual is in neither.
QString findhelpfile(const QString& workingFolder = QString());

} // namespace gw
