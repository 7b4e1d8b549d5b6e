#pragma once
// Presence of users of a library on a PostgreSQL server, as UseLock (store/connection/uselock.h) is for a data
// folder: every open workspace holds the library's use lock shared, exclusive work (rebuild,
// structure check, backup) takes it exclusively without waiting. The lock is one of the server's
// advisory locks, taken by pg_try_advisory_lock_shared / pg_try_advisory_lock on a connection of
// the lock's own: as with the lock file, two locks of one process exclude each other exactly as
// two users on two computers do, and a client that dies releases its locks with its connection.

#include "store/connection/uselock.h"

#include <QSqlDatabase>
#include <QString>

namespace gw {

class ServerUseLock : public LibraryUseLock {
public:
    // A lock on the library of the program's server connection. Nothing is locked yet.
    ServerUseLock();
    ~ServerUseLock() override;
    ServerUseLock(const ServerUseLock&) = delete;
    ServerUseLock& operator=(const ServerUseLock&) = delete;

    // As UseLock: shared without waiting (false while another holds it exclusively; from
    // Exclusive it lowers the lock); exclusive without waiting (false while anyone else holds it;
    // from Shared a refused raise keeps the shared lock).
    bool lockShared() override;
    bool tryLockExclusive() override;
    void unlock() override;

    State state() const override { return m_state; }
    // The server and database of the program's connection when the lock was made.
    QString target() const override { return m_target; }
    // Why the last request failed, when the server refused it rather than another user holding it.
    const QString& lastError() const { return m_error; }

    // The advisory lock's key (a number of the program's own).
    static constexpr qint64 kKey = 0x6777'0002;

private:
    bool ask(const char* function, bool* granted);
    bool connect();

    QString m_connection;
    QString m_target;
    State m_state = State::Unlocked;
    QString m_error;
};

} // namespace gw
