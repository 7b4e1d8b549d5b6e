#pragma once
// The program's menu bar: File, Song, SetList, Tools, Window, Reports and Help. The Song and
// SetList entries press the buttons of the active set list window and are enabled, each time
// their menu opens, only while that window shows the page that holds those buttons. The other
// entries open windows and run routines of other subsystems by name, so the menu works before and
// after they are part of the program (gkmenucommands.h).

class QMdiArea;

namespace gw {

class MainWindow;
class SetListCommands;

// Installs the menu bar on the main window, in place of the bar it had. F1 runs Help, Contents
// in every window of the program, Ctrl+F1 cycles through the set list windows.
void gkmenu(MainWindow* window);

// The set list window held by the area's current sub-window; null when there is no sub-window
// or it holds another kind of window.
SetListCommands* activesetlist(const QMdiArea* area);

// True when the main window's current sub-window is a set list window.
bool checkform();

// Flips the active set list window's song filter check box and runs its click action; nothing
// unless that window shows its second page.
void ApplySongFilter();

} // namespace gw
