#pragma once
// Storing a set list's running order as the set editor shows it: the rows of the set list are
// numbered 1..n in screen order, rows that left the list are deleted, new ones are added, and
// the whole running order is committed in one transaction, forced over what other users stored
// since it was read.

#include <QList>
#include <QString>

namespace gw {

class Workspace;

// One row of the running order on the screen: its running-order key and its song.
struct RunningOrderEntry {
    qint64 setsongKey = 0;
    qint64 songKey = 0;
};

// Re-sequences the running order of the set list `setId` in the workspace's cursor of
// tblSetSongs under `alias` to `screen`, and commits every pending change of that cursor with
// force. The rows of the set list are read again first, so that rows another user added or
// changed meanwhile are known and this version wins over them without leaving any behind. False,
// after "An error occurred while saving the data.", when the commit failed (the changes stay
// pending); false without a message when the cursor is not open.
bool saveRunningOrder(Workspace& ws, const QString& alias, qint64 setId, const QList<RunningOrderEntry>& screen);

} // namespace gw
