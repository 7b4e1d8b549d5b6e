/*
 * Maps a table's object id and field position to names, separately for each connection name.
 * loadColumnOrigins fills a connection's map with one catalogue query, and columnOrigin then
 * answers from memory. Both take the same mutex around the shared maps.
 */
#include "store/postgres/servercolumnorigins.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

namespace gw {

namespace {

using Origins = QHash<quint64, ColumnOrigin>;

quint64 keyOf(unsigned int tableOid, int fieldNumber)
{
    // The position fills the low 16 bits and the object id the bits above, so table 16385, field 3
    // gives 16385 * 65536 + 3 = 1073807363.
    return (quint64(tableOid) << 16) | quint64(quint16(fieldNumber));
}

QMutex& guard()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, Origins>& byConnection()
{
    static QHash<QString, Origins> origins;
    return origins;
}

} // namespace

bool loadColumnOrigins(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Every ordinary table the connection sees by name, with its live fields.
    if (!q.exec(QStringLiteral("SELECT c.oid, c.relname, a.attnum, a.attname FROM pg_catalog.pg_class c "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                               "WHERE c.relkind IN ('r', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
                               "AND pg_catalog.pg_table_is_visible(c.oid)")))
        return false;
    Origins origins;
    while (q.next())
        origins.insert(keyOf(q.value(0).toUInt(), q.value(2).toInt()), {q.value(1).toString(), q.value(3).toString()});
    // Locked only once the rows are read, so lookups do not wait for the server. A refused query
    // has already returned and leaves the earlier names in place.
    QMutexLocker lock(&guard());
    byConnection().insert(db.connectionName(), std::move(origins));
    return true;
}

ColumnOrigin columnOrigin(const QSqlDatabase& db, unsigned int tableOid, int fieldNumber)
{
    // The server gives 0 for a computed column; system columns have negative positions, which the
    // load leaves out.
    if (tableOid == 0 || fieldNumber <= 0)
        return {};
    QMutexLocker lock(&guard());
    const auto connection = byConnection().constFind(db.connectionName());
    if (connection == byConnection().constEnd())
        return {};
    return connection->value(keyOf(tableOid, fieldNumber));
}

} // namespace gw
