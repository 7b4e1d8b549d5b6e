#pragma once
// Help, Contents and F1: opens the manual at its table of contents in the help viewer and returns
// at once. When the manual is missing: "The help file could not be found" (OK, no icon, no title).
// When no window has the focus to own the viewer: "Unable to get window handle." Nothing else
// happens in either case.

#include <QPointer>

class QWidget;

namespace gw {

class helpwindow;

inline constexpr const char* kHelpMissingText = "The help file could not be found";
inline constexpr const char* kNoWindowText = "Unable to get window handle.";

void runthehelp();

// The viewer runthehelp last opened, while it is open (tests).
helpwindow* openhelpwindow();

} // namespace gw
