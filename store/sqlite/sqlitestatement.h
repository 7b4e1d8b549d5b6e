#pragma once
// The statement seam (store/engine/enginestatement.h) over SQLite's own C interface: values are packed
// straight from the engine's bytes, with no conversion through Qt's values.

#include "store/engine/enginestatement.h"
#include "store/sqlite/nativestatement.h"

namespace gw {

class SqliteStatement final : public EngineStatement {
public:
    SqliteStatement(QSqlDatabase db, const QString& sql);

    bool ok() const override { return m_statement.ok(); }
    bool bind(int position, const QVariant& value) override;
    bool bind(const QString& name, const QVariant& value) override;
    QStringList parameterNames() const override;
    bool next() override;
    void reset() override;
    int columnCount() const override { return m_statement.columnCount(); }
    ColumnInfo columnInfo(int column) const override;
    bool isNull(int column) const override;
    qint64 int64(int column) const override;
    FieldType valueKind(int column) const override;
    void appendColumn(std::string& data, int column) const override;
    void appendColumn(QByteArray& data, int column) const override;
    void appendColumns(std::string& data, int first) const override;
    bool holds(int column, FieldType type, const QVariant& v) const override;

private:
    void takeFailure();

    NativeStatement m_statement;
};

} // namespace gw
