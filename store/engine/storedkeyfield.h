#pragma once
// A key field of an application table of gigwright.db, found by name in the live schema, and the
// one question key generation asks of it: is this key stored already?

#include "store/engine/sqloutcome.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace gw {

class StoredKeyField {
public:
    // The field when the table exists and has it (names compared without regard to case, then
    // used as the schema spells them); nullopt when either is missing. A failed schema read is
    // reported in result.
    static std::optional<StoredKeyField> find(QSqlDatabase db, const QString& table, const QString& field,
                                              SqlResult* result);

    // Whether a stored row holds this key in the field.
    SqlResult contains(qint64 key, bool* found) const;

    const QString& table() const { return m_table; }
    const QString& field() const { return m_field; }

private:
    StoredKeyField(QSqlDatabase db, QString table, QString field);

    QSqlDatabase m_db;
    QString m_table;
    QString m_field;
    QString m_lookup;  // the lookup statement over the schema's names
};

// An identifier taken from the schema, quoted for use in a statement.
QString quotedIdentifier(const QString& name);

} // namespace gw
