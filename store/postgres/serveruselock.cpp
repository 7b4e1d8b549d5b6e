#include "store/postgres/serveruselock.h"

#include "store/connection/database.h"
#include "store/connection/library.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace gw {

ServerUseLock::ServerUseLock()
{
    static std::atomic<int> counter{0};
    m_connection = QStringLiteral("gigwright-uselock%1").arg(++counter);
    const QSqlDatabase main = database();
    const bool open = main.isOpen() && main.driverName() == QLatin1String("QPSQL");
    const DatabaseSetting& setting = librarySetting();
    m_target = QStringLiteral("postgresql://%1:%2/%3")
                   .arg(open ? main.hostName() : setting.host)
                   .arg(open ? main.port() : setting.port)
                   .arg(open ? main.databaseName() : setting.databaseName);
}

ServerUseLock::~ServerUseLock()
{
    unlock();
    if (currentUseLock() == this)
        setCurrentUseLock(nullptr);
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool ServerUseLock::connect()
{
    if (QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen())
        return true;
    const QSqlDatabase main = database();
    if (!main.isOpen() || main.driverName() != QLatin1String("QPSQL")) {
        m_error = QStringLiteral("No server database is open.");
        return false;
    }
    QSqlDatabase own = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                            : QSqlDatabase::cloneDatabase(main, m_connection);
    if (!own.open()) {
        m_error = own.lastError().text();
        return false;
    }
    return true;
}

// Runs one of the server's advisory lock functions on the lock's key.
bool ServerUseLock::ask(const char* function, bool* granted)
{
    if (!connect())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1(?)").arg(QLatin1String(function)));
    q.addBindValue(kKey);
    if (!q.exec() || !q.next()) {
        m_error = q.lastError().text();
        return false;
    }
    // The try functions answer whether the lock was granted; the unlock functions whether it
    // was held.
    *granted = q.value(0).toBool();
    return true;
}

bool ServerUseLock::lockShared()
{
    bool granted = false;
    if (m_state == State::Shared)
        return true;
    if (m_state == State::Exclusive) {
        // The session's own exclusive lock does not stand in the way of its shared one.
        if (!ask("pg_try_advisory_lock_shared", &granted) || !granted || !ask("pg_advisory_unlock", &granted))
            return false;
        m_state = State::Shared;
        return true;
    }
    if (!ask("pg_try_advisory_lock_shared", &granted) || !granted)
        return false;
    m_state = State::Shared;
    return true;
}

bool ServerUseLock::tryLockExclusive()
{
    bool granted = false;
    if (m_state == State::Exclusive)
        return true;
    // From Shared: the session's own shared lock does not count, anybody else's does; the shared
    // lock is let go only once the exclusive one is held.
    if (!ask("pg_try_advisory_lock", &granted) || !granted)
        return false;
    if (m_state == State::Shared)
        ask("pg_advisory_unlock_shared", &granted);
    m_state = State::Exclusive;
    return true;
}

void ServerUseLock::unlock()
{
    bool held = false;
    if (m_state == State::Shared)
        ask("pg_advisory_unlock_shared", &held);
    else if (m_state == State::Exclusive)
        ask("pg_advisory_unlock", &held);
    m_state = State::Unlocked;
}

} // namespace gw
