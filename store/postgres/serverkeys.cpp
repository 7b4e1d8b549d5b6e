#include "store/postgres/serverkeys.h"

#include "store/connection/database.h"
#include "store/postgres/postgresdialect.h"
#include "store/postgres/serverdatabase.h"
#include "store/engine/transaction.h"

#include <QSqlQuery>
#include <QVariant>

namespace gw {

namespace {

const PostgresDialect& pg()
{
    return static_cast<const PostgresDialect&>(dialectFor(Backend::PostgreSQL));
}

// One attempt of a draw, with what the server's last failure meant.
struct Attempt {
    KeyDraw draw;
    Failure failure = Failure::None;

    SqlResult failed(const QSqlError& error)
    {
        failure = pg().classify(error);
        return serverResult(error);
    }
    // Runs a prepared statement with its values; the query stays positioned before its first row.
    SqlResult run(QSqlQuery& q, const QString& sql, const QVariantList& values)
    {
        if (!q.prepare(sql))
            return failed(q.lastError());
        for (const QVariant& v : values)
            q.addBindValue(v);
        return q.exec() ? SqlResult::done() : failed(q.lastError());
    }
};

// True when the table and field are in the shipped structure: only then are their names put into
// a statement (names from metadata, never from data).
bool knownField(const QString& table, const QString& field)
{
    const TableMeta* t = shippedSchema().table(table);
    return t && t->field(field);
}

Attempt drawOnce(QSqlDatabase db, const QString& counter, qint64 count, const QString& keyTable,
                 const QString& keyField)
{
    Attempt a;
    KeyDraw& d = a.draw;
    Transaction tx(Transaction::Kind::Immediate, db);
    if (!tx.active()) {
        d.result = a.failed(tx.lastError());
        return a;
    }
    const bool skipStored = !keyTable.isEmpty() && !keyField.isEmpty() && knownField(keyTable, keyField);
    QSqlQuery q(db);
    for (;;) {
        // The unique index is part of the table on a server; a missing table is made by the
        // schema (store/postgres/serverschema.h), not here.
        d.result = a.run(q, QStringLiteral("SELECT iLastKey FROM tblNextKeys WHERE cTable = ?") + pg().lockRowsSuffix(),
                         {counter});
        if (!d.result.ok())
            return a;
        if (q.next()) {
            d.first = q.value(0).toLongLong() + 1;
            q.finish();
            d.result = a.run(q, QStringLiteral("UPDATE tblNextKeys SET iLastKey = ? WHERE cTable = ?"),
                             {d.first + count - 1, counter});
        } else {
            // The first key of a counter. Another connection adding the same row at the same
            // moment makes this insert wait for it and then do nothing: read its row again.
            q.finish();
            d.result = a.run(q, QStringLiteral("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES (?, ?) "
                                               "ON CONFLICT (cTable) DO NOTHING"),
                             {counter, count});
            if (d.result.ok() && q.numRowsAffected() == 0)
                continue;
            d.first = 1;
        }
        if (!d.result.ok())
            return a;
        if (!skipStored)
            break;
        const QString stored = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                   .arg(pg().quoteName(keyTable), pg().quoteName(keyField));
        d.result = a.run(q, stored, {d.first});
        if (!d.result.ok())
            return a;
        const bool taken = q.next();
        q.finish();
        if (!taken)
            break;
    }
    if (!tx.commit()) {
        d.result = a.failed(tx.lastError());
        d.first = 0;
    }
    return a;
}

} // namespace

SqlResult serverResult(const QSqlError& error)
{
    SqlResult r;
    const Failure f = pg().classify(error);
    if (f == Failure::None)
        return r;
    r.error = error.text();
    r.outcome = f == Failure::Busy ? SqlOutcome::Busy : SqlOutcome::Failed;
    r.errorNumber = errorNumberOfFailure(f);
    return r;
}

KeyDraw drawServerKeys(QSqlDatabase db, const QString& counter, qint64 count, const QString& keyTable,
                       const QString& keyField)
{
    Attempt a = drawOnce(db, counter, count, keyTable, keyField);
    // A connection the server dropped kept nothing of the draw: connected again, it is drawn anew.
    // Had the drop come during the commit itself, the keys of that attempt may be used up; gaps
    // are normal, a key handed out twice is not.
    if (a.failure == Failure::ConnectionLost && reconnectServerDatabase())
        a = drawOnce(database(), counter, count, keyTable, keyField);
    return a.draw;
}

std::optional<qint64> serverLastKey(QSqlDatabase db, const QString& counter)
{
    QSqlQuery q(db);
    Attempt a;
    if (!a.run(q, QStringLiteral("SELECT iLastKey FROM tblNextKeys WHERE cTable = ?"), {counter}).ok() || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

} // namespace gw
