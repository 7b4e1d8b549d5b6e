#pragma once
// The embedded engine's spelling of the dialect: the schema and statements the store has always
// made on gigwright.db.

#include "store/dialect.h"

namespace gw {

class SqliteDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::SQLite; }
    QString driverName() const override;
    QString quoteName(const QString& name) const override;
    QString columnSql(const FieldMeta& field) const override;
    QString recnoColumnSql(const QString& name) const override;
    QStringList deleteRuleSql(const TriggerMeta& rule, QString* error) const override;
    QStringList dropDeleteRuleSql(const TriggerMeta& rule) const override;
    QString beginWriteSql() const override;
    QString lockRowsSuffix() const override;
    QString tablesSql() const override;
    QString indexesSql() const override;
    QString triggersSql() const override;
    QString tableNameSql() const override;
    QString columnsSql() const override;
    QString indexColumnsSql() const override;
    QString implicitRecnoColumn() const override;
    Failure classify(const QSqlError& error) const override;

    // The failure a result code (extended codes understood) stands for.
    static Failure failureOfCode(int resultCode, const QString& engineText);
};

} // namespace gw
