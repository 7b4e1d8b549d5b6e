#pragma once
// Primary keys for the application tables, from the counters of tblNextKeys. Keys of one counter
// run 1, 2, 3... shared by every user of the data folder; a key is never handed out twice, and a
// key drawn for a row that is never saved is simply lost.

#include <QString>

namespace gw {

class Workspace;

// The next key of the counter (normally the table name; upper-cased and trimmed, at most 15
// characters are kept). With a key field, a key that is stored in that field of the table named
// like the counter already is passed over, so a counter that lags behind the stored keys catches
// up; the counter then holds the key returned.
// Returns 0 after telling the user that no counter name was passed, when the user cancels the
// wait for a busy database, or after handing a database failure to the error routine.
// Each call is a transaction of its own, committed before it returns, so it is never called while
// the connection has a transaction open (a key inside a transaction that is later rolled back
// would be handed out again).
// A counter table that has lost its unique index is mended first, which needs the data folder for
// this caller alone: the caller's own share of the folder (its workspace's; without one, the
// current use lock) does not count, every other workspace and process does, and the warning
// "Problem Opening Table" repeats until they have gone.
qint64 newid(const QString& counterName, const QString& keyField = {});
qint64 newid(Workspace& caller, const QString& counterName, const QString& keyField = {});

// n consecutive keys of the counter in one locked step, for importers: returns the first (the
// keys are first .. first + n - 1, and the counter is advanced by n), or 0 as newid does; 0 also
// when n is below 1, without touching the counter.
qint64 newids(const QString& counterName, qint64 n);
qint64 newids(Workspace& caller, const QString& counterName, qint64 n);

} // namespace gw
