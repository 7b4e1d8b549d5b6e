#pragma once
// The program's connection to gigwright.db in the data folder. One connection per process; every
// workspace and storage class uses it. SQLite's own locking serialises writers between processes.
//
// On a local disk the database runs with the write-ahead log (one sync per commit, readers never
// block a writer); on a network file system, where the log's shared memory cannot work between
// computers, it runs with the rollback journal.

#include "store/connection/openfailure.h"

#include <QSqlDatabase>
#include <QString>

namespace gw {

// Full path of gigwright.db in the data folder (datapath).
QString databasePath();

// Opens the database file (creating an empty one when missing) as the current database and
// checks the engine's answers to its settings: the journal mode (wal, or delete on a network
// file system), synchronous writes, no foreign key actions (the delete rules are triggers),
// recursive triggers. On failure returns false, fills error with the cause and the engine's
// words, and keeps the failure for lastOpenFailure(); nothing is changed on disk.
bool openDatabase(const QString& file, QString* error = nullptr);
// Why the last openDatabase failed (problem None after a success).
const OpenFailure& lastOpenFailure();
bool databaseOpen();
// The open connection (invalid when none is open).
QSqlDatabase database();
// The name of that connection in Qt SQL (the file's or a server's, store/postgres/serverdatabase.h).
QString databaseConnectionName();
void closeDatabase();

// True while the open database lies on a network file system (and so runs with the rollback
// journal); sharing it between computers is only safe through a database server.
bool databaseOnNetworkShare();
// The status bar text that says so.
QString networkShareNotice();

// Busy time-out of the connection, in milliseconds: how long a statement waits for another
// process's lock before it reports the database busy.
void setBusyTimeout(int milliseconds);
// The connection's busy time-out now (0 when no database is open or the engine does not say).
int busyTimeout();

} // namespace gw
