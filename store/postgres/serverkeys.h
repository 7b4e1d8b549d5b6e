#pragma once
// Keys from tblNextKeys on a PostgreSQL server: the counter row is read FOR UPDATE and written
// back in one transaction, so a second connection drawing the same counter waits on the row lock
// until the first has committed, and no key is handed out twice. NextKeys::draw (store/keys/nextkeys.h)
// comes here for a server connection; the answers mean the same as there.

#include "store/keys/nextkeys.h"

#include <QSqlDatabase>
#include <QString>

namespace gw {

KeyDraw drawServerKeys(QSqlDatabase db, const QString& counter, qint64 count, const QString& keyTable = {},
                       const QString& keyField = {});

// The server's last key of a counter; nullopt when there is no such counter.
std::optional<qint64> serverLastKey(QSqlDatabase db, const QString& counter);

// A failed statement of a server connection as the key and lock routines read it.
SqlResult serverResult(const QSqlError& error);

} // namespace gw
