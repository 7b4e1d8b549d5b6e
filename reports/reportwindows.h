#pragma once
// The report windows, opened by name through the window registry (the Reports menu).

namespace gw {

// Registers "frmsetsrpt", "frmsongsrpt", "frmperfcount" and "frmnoperf". Start-up calls it once,
// before any window is opened by name.
void registerReportWindows();

} // namespace gw
