#include "store/engine/transaction.h"

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/sqlite/nativestatement.h"

#include <QSqlQuery>
#include <QVariant>

#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>

namespace gw {

namespace {

QSqlDatabase orDefault(QSqlDatabase db)
{
    return db.isValid() ? db : database();
}

} // namespace

namespace {

// The server connection behind a Qt connection of the PostgreSQL driver (nullptr otherwise).
PGconn* serverHandle(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver hands the connection out under the struct's own name (PGconn is a typedef).
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.data());
}

} // namespace

bool inTransaction(QSqlDatabase db)
{
    db = orDefault(db);
    if (sqlite3* h = nativeHandle(db))
        return sqlite3_get_autocommit(h) == 0;
    // A transaction whose statement failed is still open on a server until it is rolled back.
    PGconn* server = serverHandle(db);
    return server && PQtransactionStatus(server) != PQTRANS_IDLE && PQtransactionStatus(server) != PQTRANS_UNKNOWN;
}

void rollbackOpenTransaction(QSqlDatabase db)
{
    db = orDefault(db);
    if (!inTransaction(db))
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Kind kind, QSqlDatabase db)
    : m_db(orDefault(db))
{
    if (!m_db.isOpen()) {
        m_error = QSqlError(QStringLiteral("no database"), QStringLiteral("The database is not open."),
                            QSqlError::ConnectionError);
        return;
    }
    if (inTransaction(m_db)) {
        static std::atomic<int> counter{0};
        m_savepoint = QStringLiteral("gw_sp%1").arg(++counter);
        m_active = run(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        m_active = run(kind == Kind::Immediate ? dialectOf(m_db).beginWriteSql() : QStringLiteral("BEGIN"));
    }
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

bool Transaction::run(const QString& sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    m_error = q.lastError();
    return false;
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // A server answers COMMIT of a transaction that an earlier statement made fail with a
    // rollback, not with an error: that is a failure, never a success.
    PGconn* server = serverHandle(m_db);
    if (server && PQtransactionStatus(server) == PQTRANS_INERROR) {
        m_error = QSqlError(QStringLiteral("transaction failed"),
                            QStringLiteral("A statement of the transaction failed: nothing of it was stored."),
                            QSqlError::TransactionError);
        rollback();
        return false;
    }
    const bool ok = m_savepoint.isEmpty() ? run(QStringLiteral("COMMIT"))
                                          : run(QStringLiteral("RELEASE ") + m_savepoint);
    if (ok)
        m_active = false;
    return ok;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    if (m_savepoint.isEmpty()) {
        if (inTransaction(m_db))
            run(QStringLiteral("ROLLBACK"));
    } else {
        run(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        run(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

} // namespace gw
