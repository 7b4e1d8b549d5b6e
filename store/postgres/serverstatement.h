#pragma once
// The statement seam (store/engine/enginestatement.h) on a PostgreSQL server: a forward-only Qt
// statement, prepared on the server once and run again with new values for every row.

#include "store/engine/enginestatement.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace gw {

class ServerStatement final : public EngineStatement {
public:
    ServerStatement(QSqlDatabase db, const QString& sql);

    bool ok() const override { return m_prepared; }
    bool bind(int position, const QVariant& value) override;
    bool bind(const QString& name, const QVariant& value) override;
    QStringList parameterNames() const override { return m_names; }
    bool next() override;
    void reset() override;
    int columnCount() const override;
    ColumnInfo columnInfo(int column) const override;
    bool isNull(int column) const override;
    qint64 int64(int column) const override;
    FieldType valueKind(int column) const override;
    void appendColumn(std::string& data, int column) const override;
    void appendColumn(QByteArray& data, int column) const override;

private:
    void takeFailure(const QSqlError& error);

    QSqlDatabase m_db;
    QSqlQuery m_query;
    QStringList m_names;   // named parameters as the statement spells them
    QSqlRecord m_record;   // the result's columns, once it ran
    bool m_prepared = false;
    bool m_ran = false;
};

// True when the connection to the server is open in Qt's eyes but broken underneath (the server
// ended it, the network dropped it).
bool serverConnectionBroken(QSqlDatabase db);

// The named parameters (":name") of a statement's text, in order, each once; quoted texts and
// names and "::" casts are no parameters.
QStringList namedParameters(const QString& sql);

} // namespace gw
