#pragma once
// Moving a library between this computer (a SQLite file, gigwright.db in the data folder) and a
// database server: every row of every table, every key and every record number (the order rows
// were added) and the key counters (tblNextKeys) are kept.
//
// The copy runs on two connections of its own (store/connection/ownconnection.h), never the program's: the
// source is read in one snapshot, the target is written in one transaction that also makes its
// structure, so a failure or a cancel leaves the target exactly as it was. The target must be
// empty: a database that already holds rows of a library is refused, never mixed.

#include "store/connection/databasesetting.h"

#include <QString>

#include <atomic>
#include <functional>

namespace gw {

// One end of a move: a SQLite file, or a server database with its password ("" when none).
struct LibraryPlace {
    QString file;
    DatabaseSetting server;
    QString password;

    bool onServer() const { return file.isEmpty(); }
    static LibraryPlace ofFile(const QString& path);
    static LibraryPlace ofServer(const DatabaseSetting& setting, const QString& password);
};

struct MoveControl {
    // Called after every batch of rows written (and once at the start with 0).
    std::function<void(qint64 done, qint64 total)> progress;
    // Set by the caller (from the progress callback or another thread) to stop: the target is
    // then left as it was.
    const std::atomic<bool>* cancel = nullptr;
    // Rows per INSERT statement.
    int batchRows = 64;
};

enum class MoveOutcome { Moved, TargetNotEmpty, Cancelled, Failed };

struct MoveResult {
    MoveOutcome outcome = MoveOutcome::Failed;
    QString message;      // for the user; "" when moved
    qint64 rows = 0;      // rows copied (all of them when moved)
    QString keptFile;     // moving to a file: where the file that was there before now is
    bool moved() const { return outcome == MoveOutcome::Moved; }
};

// Copies every table of the library at `from` into the empty database at `to`.
MoveResult copyLibrary(const LibraryPlace& from, const LibraryPlace& to, const MoveControl& control = {});

// The library file (gigwright.db) into an empty server database.
MoveResult moveLibraryToServer(const QString& file, const DatabaseSetting& server, const QString& password,
                               const MoveControl& control = {});

// The server's library into the file (gigwright.db). The file is never written in place: the copy
// goes into a new file beside it, and only when it is complete does it take the file's name; the
// file that was there is kept as gigwright-before-move.db (or -2, -3... when that name is taken).
// Refused while the program itself has the file open.
MoveResult moveLibraryToFile(const DatabaseSetting& server, const QString& password, const QString& file,
                             const MoveControl& control = {});

// The name the file is kept under by moveLibraryToFile: the first of gigwright-before-move.db,
// gigwright-before-move-2.db, ... beside it that is free.
QString keptFileName(const QString& file);

} // namespace gw
