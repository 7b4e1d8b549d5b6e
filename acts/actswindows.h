#pragma once
// The windows of the acts folder, opened by name through the window registry.

namespace gw {

// Registers "frmacts". Start-up calls it once, before any window is opened by name.
void registerActsWindows();

} // namespace gw
