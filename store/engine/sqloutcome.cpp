#include "store/engine/sqloutcome.h"

#include "core/errors.h"
#include "store/engine/enginefailure.h"

#include <QSqlQuery>

namespace gw {

namespace {

// SQLite's primary result code of an error (extended codes carry it in the low byte).
int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteConstraint = 19;
constexpr int kSqliteNotADatabase = 26;

} // namespace

bool isBusy(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == kSqliteBusy || code == kSqliteLocked;
}

bool isConstraint(const QSqlError& error)
{
    return primaryCode(error) == kSqliteConstraint;
}

SqlResult runStatement(QSqlQuery& query, const QString& sql, const QVariantList& values)
{
    if (!query.prepare(sql))
        return SqlResult::from(query.lastError());
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec())
        return SqlResult::from(query.lastError());
    return SqlResult::done();
}

SqlResult SqlResult::from(const QSqlError& error)
{
    SqlResult r;
    if (!error.isValid())
        return r;
    r.error = error.text();
    if (isBusy(error)) {
        r.outcome = SqlOutcome::Busy;
        r.errorNumber = err::FileInUse;
        return r;
    }
    r.outcome = SqlOutcome::Failed;
    const int code = primaryCode(error);
    if (code == kSqliteCorrupt || code == kSqliteNotADatabase) {
        r.errorNumber = err::TableCorrupt;
        // Whoever raises the result hands the message on: it names the damaged file for the repair.
        r.error = corruptionError(error.nativeErrorCode().toInt(), r.error).message;
        return r;
    }
    r.errorNumber = err::ProgramError;
    return r;
}

} // namespace gw
