#pragma once
// The export of the song library to a song list file, without any window: thirteen values a line
// in the file's column order, lines ended by CR LF, no header line, UTF-8 without a byte-order
// mark. The menu's export and the command line both run it.

#include "store/songliststorage.h"

#include <QString>

namespace gw {

// One line of the file, without its line end: the key and the flag (T or F) unquoted, texts
// without their trailing blanks in double quotes with inner quotes doubled, the year unquoted
// when it is stored as a number.
QString songListLine(const SongListRow& row);

// The name with the extension csv in place of any other ("songs" and "songs.txt" give songs.csv).
QString forceCsvExtension(const QString& path);

struct SongListWriteOutcome {
    bool ok = false;
    bool cancelled = false;
    qint64 rows = 0;
    QString message;  // for the user, when neither ok nor cancelled
};

// Writes every song in stored order to the file, replacing it only once the whole file is
// written: a cancel or a failure leaves an existing file as it was.
SongListWriteOutcome writeSongListFile(const QString& path, const SongListProgressFn& progress = {});

} // namespace gw
