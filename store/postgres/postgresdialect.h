#pragma once
// The server's spelling of the dialect. Names are folded to lower case (as the server folds every
// name written without quotes, so the shared statements find the tables), text columns compare by
// character code (collation "C") whatever the server's locale, and the delete rules of the
// stored-procedure file become PL/pgSQL trigger functions.

#include "store/dialect.h"

namespace gw {

class PostgresDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::PostgreSQL; }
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

    // The failure an SQLSTATE code stands for.
    static Failure failureOfState(const QString& sqlState);
};

} // namespace gw
