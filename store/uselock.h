#pragma once
// Presence of users of a data folder. Every open workspace holds the folder's use lock (the file
// gigwright.lock beside gigwright.db) shared; work that needs the data folder to itself (rebuilding
// an index, the structure check, the backup) takes it exclusively, never waiting for it.
//
// The lock belongs to one open file description, so two UseLock objects of one process exclude
// each other exactly as two users on two computers do: a second workspace in the same process
// is another user.

#include <QString>

namespace gw {

// The use lock file of a data folder (default: the current data folder).
QString useLockPath(const QString& dataFolder = {});

class UseLock {
public:
    enum class State { Unlocked, Shared, Exclusive };

    // A lock on the given lock file (default: the current data folder's). Nothing is locked yet.
    explicit UseLock(QString lockFile = {});
    ~UseLock();
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

    // Takes the lock shared without waiting: false while someone else holds it exclusively.
    // From Exclusive this lowers the lock to shared, which always succeeds.
    bool lockShared();
    // Takes the lock exclusively without waiting: false while anyone else holds it. From Shared
    // the lock is raised in one step: when that fails the shared lock is still held.
    bool tryLockExclusive();
    void unlock();

    State state() const { return m_state; }
    const QString& path() const { return m_path; }

private:
    bool open();
    bool setLock(State wanted);

    QString m_path;
    int m_fd = -1;
    State m_state = State::Unlocked;
};

// The use lock of the workspace the program is working in, if any. The workspace engine sets it
// when a workspace becomes current, and hands it back to the workspace that worked before when
// the current one closes; key generation, when not told its caller's workspace, passes it to the
// exclusive-use tests below so that the caller's own shared lock does not count as another user.
UseLock* currentUseLock();
void setCurrentUseLock(UseLock* lock);

// Exclusive use of a data folder for the lifetime of the guard. With `own` (a lock of the caller
// on the same file) the caller's lock is raised to exclusive and lowered back to what it was
// afterwards; otherwise a lock of the guard's own is taken and released.
class ExclusiveUse {
public:
    explicit ExclusiveUse(UseLock* own = nullptr, const QString& lockFile = {});
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

    bool granted() const { return m_granted; }

private:
    UseLock* m_own = nullptr;
    UseLock::State m_ownBefore = UseLock::State::Unlocked;
    UseLock* m_lock = nullptr;
    UseLock* m_temporary = nullptr;
    bool m_granted = false;
};

// True when the file (full path) could be opened for reading and writing by this process alone at
// this moment. Nothing is reserved: the answer may change at once.
//  - gigwright.db itself and the tables of its folder (name.dbf, which live inside gigwright.db)
//    are one file to their users: the test is whether the folder's use lock could be taken
//    exclusively right now (it is released again at once).
//  - Any other file must exist, open read-write and carry no lock of anybody else.
// A caller that holds the folder's use lock itself passes that lock as `own`: it is raised and
// lowered again instead of counting as another user. Without it, the caller's own shared lock
// makes the answer false, as any other holder does.
bool excl_file(const QString& path, UseLock* own = nullptr);
// excl_file on the path followed by ".dbf": `path` is a table's file without its extension,
// for example datapath + "/tblNextKeys".
bool excl_used(const QString& path, UseLock* own = nullptr);

} // namespace gw
