#pragma once
// How a statement on the shared database ended, as the key and lock routines need to know it:
// done, refused because another connection holds the database (worth retrying), or failed.

#include <QSqlError>
#include <QString>
#include <QVariantList>

class QSqlQuery;

namespace gw {

enum class SqlOutcome { Ok, Busy, Failed };

struct SqlResult {
    SqlOutcome outcome = SqlOutcome::Ok;
    QString error;    // the driver's text of a failure
    int errorNumber = 0;  // gw::err number for the error handler

    bool ok() const { return outcome == SqlOutcome::Ok; }
    static SqlResult done() { return {}; }
    static SqlResult from(const QSqlError& error);
};

// Prepares the statement, binds the values in order and runs it; a statement that cannot be
// prepared reports the driver's reason, not a parameter count.
SqlResult runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values = {});

// True when the error is SQLite's "database is busy" or "database table is locked".
bool isBusy(const QSqlError& error);
// True when a constraint (a unique index, a check) refused the write.
bool isConstraint(const QSqlError& error);

} // namespace gw
