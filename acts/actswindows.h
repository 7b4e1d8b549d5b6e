#pragma once
// The windows of the acts folder, opened by name through the window registry, and a way to reach
// the acts window from the running program before the main menu offers it.

class QAction;
class QMenuBar;

namespace gw {

// Registers "frmacts". Start-up calls it once, before any window is opened by name.
void registerActsWindows();

// Adds "Manage Acts..." to the menu bar's "Debug" menu (made when the bar has none); it opens
// the acts window by name over the bar's window.
QAction* addActsDebugMenu(QMenuBar* bar);

} // namespace gw
