#pragma once
// Which table field each column of a server's result comes from. The server says it by number
// (the table's object id and the field's position); turning those into names takes a look into
// the catalogue, which cannot run while a forward-only result streams on the same connection. So
// the names of every table's fields are read once when the connection opens and again after the
// schema was made or changed, and looked up from memory while a result streams.

#include <QSqlDatabase>
#include <QString>

namespace gw {

struct ColumnOrigin {
    QString table;  // as the server names it (lower case); "" when unknown
    QString field;
};

// Reads the names of the tables and fields of the connection's database (their object ids and
// positions) into memory, replacing what was read before. False when the server refused; then
// origins stay unknown and columns take their kinds from their values.
bool loadColumnOrigins(QSqlDatabase db);

// The table field of a result column: the object id and position the server gave for it
// (PQftable / PQftablecol). Unknown ("") for an expression or a table made after the last load.
ColumnOrigin columnOrigin(const QSqlDatabase& db, unsigned int tableOid, int fieldNumber);

} // namespace gw
