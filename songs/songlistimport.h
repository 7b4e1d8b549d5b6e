#pragma once
// The import of a song list file, without any window: reading the file into the staging table
// and storing the staged rows as new songs. The menu's import and the command line both run it.

#include "store/songliststorage.h"

#include <QString>
#include <QStringList>

namespace gw {

// The staged row a record of the file gives: values by position in the file's column order, the
// quotes already taken off by the reader; missing trailing values stay empty, values beyond the
// thirteenth are ignored. The key is the file's number (0 when it is none); the flag is true for
// T (and for the TRUE, Y, YES and 1 spreadsheets write), false for anything else, empty included.
SongListRow songListRowFromValues(const QStringList& values);
bool songListFlag(const QString& value);

struct SongListReadOutcome {
    bool ok = false;
    bool cancelled = false;  // the user stopped the reading
    int badLine = 0;       // the line of a bad record (0 when the file could not be read at all)
    QString message;       // for the user, when not ok
    QString encoding;      // "UTF-8" or "Windows-1252"
};

// The message's title when a file cannot be imported.
QString importFailedTitle();

// Reads the whole file into the (newly made) staging table, every line a row, the first line
// too. A file that cannot be read, or a bad line (a value in quotes never closed, a NUL
// character, a value of more than a megabyte), fails with a message naming the file and the line;
// the staging table is then left empty.
SongListReadOutcome stageSongListFile(const QString& path, SongListStaging& staging,
                                      const SongListProgressFn& progress = {});

struct SongListStoreOutcome {
    bool ok = false;
    bool cancelled = false;
    qint64 firstKey = 0;
    QString message;  // for the user, when neither ok nor cancelled by the user
};

// Stores every staged row as a new song: n new keys in one locked step, then one transaction for
// all the rows. A cancel, a failure or the end of the process leaves tblSongs as it was.
SongListStoreOutcome storeStagedSongs(SongListStaging& staging, const SongListProgressFn& progress = {});

} // namespace gw
