#pragma once
// A library on a PostgreSQL server written to one file and read back, with the server's own
// client programs: pg_dump in its custom format, and pg_restore of such a file in one
// transaction (--single-transaction --clean --if-exists), so that a failed restore leaves the
// library as it was.
//
// The password never appears on a command line, in the environment's own values or in a log: it
// is written to a password file of mode 0600 in a private temporary folder, named to the program
// through PGPASSFILE and removed as soon as the program has ended.

#include "store/connection/databasesetting.h"

#include <QMap>
#include <QString>

namespace gw {

// Writes the library the setting names into file (replaced), in the custom format.
bool dumpServerLibrary(const DatabaseSetting& setting, const QString& password, const QString& file,
                       QString* error = nullptr);

// Reads a file written by dumpServerLibrary back into the library the setting names, in one
// transaction: the tables, indexes, delete rules and rows of the file replace the library's own.
bool restoreServerLibrary(const DatabaseSetting& setting, const QString& password, const QString& file,
                          QString* error = nullptr);

// Rows per table of the library on the open server connection (names as the server keeps them);
// -1 for a table that cannot be read.
QMap<QString, qint64> serverRowCounts();

// True when the file is a dump pg_restore can read (its table of contents is listed).
bool isServerDump(const QString& file, QString* error = nullptr);

// Where pg_dump and pg_restore are looked for first (tests point it at a folder of their own);
// empty: the program search path, then the newest PostgreSQL installed.
void setServerToolFolder(const QString& folder);
QString serverToolPath(const QString& tool);

} // namespace gw
