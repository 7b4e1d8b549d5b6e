#pragma once
// The set finder opened by name through the window registry.

namespace gw {

// Registers "frmfindset". Start-up calls it once, before any window is opened by name. The
// window's first argument, when given, is the workspace it works in (a Workspace*, as a QObject*);
// without one it works in its parent's.
void registerFindSetWindow();

} // namespace gw
