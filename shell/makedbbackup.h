#pragma once
// File > Backup Database: clears the way for the backup program (every window closed, the
// database closed, so that nothing of the data folder or of the server's library is held by this
// program), runs it and waits, then opens the library again and one new set list window.

namespace gw {

void makedbbackup();
// Registers makedbbackup as the menu's routine of that name.
void registerBackupRoutine();

} // namespace gw
