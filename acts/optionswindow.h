#pragma once
// The options dialog, opened by name ("frmOptions", Tools, Options).

namespace gw {

// Registers "frmOptions". Start-up calls it once.
void registerOptionsWindow();

} // namespace gw
