#pragma once
// The song list's staging, insert and export on a PostgreSQL server, through Qt's statements: a
// batch of staging rows goes to the server as one statement whose parameters are one array per
// column (one round trip and one parse per batch rather than per row or per value).
// store/songliststorage.h comes here for a server connection; the answers mean the same as there.

#include "store/songliststorage.h"

#include <QSqlDatabase>

namespace gw {

// Adds the rows (fitted to the widths already) to the staging table under the sequence numbers
// after firstSeq, in one statement: all of them or none. False with the server's words.
bool stageOnServer(QSqlDatabase db, const std::vector<SongListRow>& rows, qint64 firstSeq, QString* error);

// True when this session has the staging table (dropping a missing one would print the server's
// notice on standard error).
bool stagingTableOnServer(QSqlDatabase db);

// The staged rows in file order.
bool stagedRowsOnServer(QSqlDatabase db, std::vector<SongListRow>* out, QString* error);

// Every song in stored order, as readSongList.
bool readSongListOnServer(QSqlDatabase db, const std::function<void(const SongListRow&)>& row,
                          const SongListProgressFn& progress, qint64 chunk, QString* error, bool* cancelled);

} // namespace gw
