#pragma once
// The program's connection to gigwright.db in the data folder. One connection per process; every
// workspace and storage class uses it. SQLite's own locking serialises writers between processes.

#include <QSqlDatabase>
#include <QString>

namespace gw {

// Full path of gigwright.db in the data folder (datapath).
QString databasePath();

// Opens the database file (creating an empty one when missing) as the current database.
// On failure returns false and fills error; nothing is changed on disk.
bool openDatabase(const QString& file, QString* error = nullptr);
bool databaseOpen();
// The open connection (invalid when none is open).
QSqlDatabase database();
void closeDatabase();

// Busy time-out of the connection, in milliseconds: how long a statement waits for another
// process's lock before it reports the database busy.
void setBusyTimeout(int milliseconds);

} // namespace gw
