#pragma once
// An RAII write transaction on the program's connection: rolled back when it goes out of scope
// without commit(). Inside a transaction that is already open it becomes a savepoint, so a
// nested unit still stores all of its statements or none.

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace gw {

class Transaction {
public:
    enum class Kind {
        Deferred,   // takes the write lock at the first write
        Immediate,  // takes the write lock at once: no other writer can slip in between
    };
    explicit Transaction(Kind kind = Kind::Immediate, QSqlDatabase db = {});
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin (lastError() tells why, e.g. busy).
    bool active() const { return m_active; }
    bool commit();
    void rollback();
    const QSqlError& lastError() const { return m_error; }

private:
    bool run(const QString& sql);

    QSqlDatabase m_db;
    QString m_savepoint;  // set when nested
    bool m_active = false;
    QSqlError m_error;
};

// True while the connection has a transaction open.
bool inTransaction(QSqlDatabase db = {});
// Rolls back whatever transaction the connection has open (the abrupt end of the program).
void rollbackOpenTransaction(QSqlDatabase db = {});

} // namespace gw
