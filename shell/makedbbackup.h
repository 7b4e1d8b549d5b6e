#pragma once
// File > Backup Database: clears the way for the backup program (every window closed, the
// database closed, so that nothing of the data folder is held open by this program), runs it and
// waits, then opens the database again and one new set list window.

namespace gw {

void makedbbackup();
// Registers makedbbackup as the menu's routine of that name.
void registerBackupRoutine();

} // namespace gw
