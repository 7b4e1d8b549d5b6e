#pragma once
// Work on a database file as a whole, each through a connection of its own (never the program's
// open database): checking its integrity, taking a consistent copy while other users may be
// writing, counting its rows, and settling it so the file alone holds all its data.

#include <QMap>
#include <QString>

namespace gw {

struct IntegrityReport {
    bool opened = false;  // the file could be opened as a database at all
    bool ok = false;      // the engine's integrity check answered "ok"
    QString detail;       // the engine's first complaints, or why the file did not open
};

// Opens the file read-only (a missing file is not created) and runs the engine's integrity check.
IntegrityReport checkIntegrity(const QString& file);

// A consistent copy of the database file (with whatever its write-ahead log holds) in target,
// which is replaced. The copy is one read snapshot: rows another process commits meanwhile are
// either all in it or not at all. The copy has no log of its own afterwards. A copy that is only a
// step on the way (durable false) is not flushed to disk page by page.
bool copyDatabase(const QString& source, const QString& target, QString* error, bool durable = true);

// Rows per table, every table of the file except the engine's own; -1 for a table that cannot be
// read to its end. Empty with error filled when the file does not open.
QMap<QString, qint64> countRows(const QString& file, QString* error = nullptr);

// Writes everything the file's write-ahead log holds into the file itself and empties the log,
// so the file can be copied or replaced on its own. Fails while another connection reads.
bool settleDatabase(const QString& file, QString* error);

// The engine's journal companions of a database file that exist on disk (-wal, -shm, -journal).
QStringList journalFiles(const QString& file);

} // namespace gw
