/*
 * Resolves a table and field name against the live schema, then answers whether a key is stored
 * there. The lookup statement is built once, from the names as the schema spells them, and each
 * question only binds a new key.
 */
#include "store/engine/storedkeyfield.h"

#include <QSqlQuery>
#include <QVariant>

namespace gw {

// Doubling inner quotes keeps them part of the name: a"b becomes "a""b".
QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

StoredKeyField::StoredKeyField(QSqlDatabase db, QString table, QString field)
    : m_db(std::move(db)), m_table(std::move(table)), m_field(std::move(field))
{
    // Built from the members, because the parameters have been moved from by now.
    m_lookup = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                   .arg(quotedIdentifier(m_table), quotedIdentifier(m_field));
}

// An empty return has two meanings, told apart by result: still ok when a name is blank or not
// found, failed when the schema could not be read. result must not be null.
std::optional<StoredKeyField> StoredKeyField::find(QSqlDatabase db, const QString& table,
                                                   const QString& field, SqlResult* result)
{
    *result = SqlResult::done();
    if (table.trimmed().isEmpty() || field.trimmed().isEmpty())
        return std::nullopt;

    QSqlQuery q(db);
    *result = runStatement(q, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                           {table.trimmed()});
    if (!result->ok())
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    // The name is copied out before the query is finished and used again for the field.
    const QString schemaTable = q.value(0).toString();
    q.finish();

    *result = runStatement(q, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                           {schemaTable, field.trimmed()});
    if (!result->ok())
        return std::nullopt;
    if (!q.next())
        return std::nullopt;
    return StoredKeyField(db, schemaTable, q.value(0).toString());
}

// found is written only on success, so the result must be checked before it is read.
SqlResult StoredKeyField::contains(qint64 key, bool* found) const
{
    QSqlQuery q(m_db);
    const SqlResult r = runStatement(q, m_lookup, {key});
    if (r.ok())
        *found = q.next();
    return r;
}

} // namespace gw
