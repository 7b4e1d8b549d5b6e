#pragma once
// The key counter table tblNextKeys as a PostgreSQL server holds it: whether it is there with its
// unique index ctable on cTable, and making it from the shipped structure where it is missing.
// store/keys/nextkeys.h comes here for a server connection.

#include "store/engine/sqloutcome.h"

#include <QSqlDatabase>
#include <QString>

namespace gw {

// True in *exists when the table of that name is in the connection's schema.
SqlResult serverTableExists(QSqlDatabase db, const QString& name, bool* exists);
// True in *indexed when tblNextKeys has the unique index ctable over cTable alone.
SqlResult serverKeyIndexPresent(QSqlDatabase db, bool* indexed);
// Makes tblNextKeys and its index as the shipped structure describes them.
SqlResult serverCreateKeyTable(QSqlDatabase db);

} // namespace gw
