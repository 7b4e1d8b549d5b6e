#pragma once
// The Help menu's windows and routine, registered by name: "frmAbout", "frmreleasenotes" and the
// routine "runthehelp" (Help, Contents and F1). Start-up calls it once.

namespace gw {

void registerInfoWindows();

} // namespace gw
