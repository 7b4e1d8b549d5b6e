#pragma once
// Presence of users of a data folder. Every open workspace holds the folder's use lock (the file
// gigwright.lock beside gigwright.db) shared; work that needs the data folder to itself (rebuilding
// an index, the structure check, the backup) takes it exclusively, never waiting for it.
//
// The lock belongs to one open file description, so two UseLock objects of one process exclude
// each other exactly as two users on two computers do: a second workspace in the same process
// is another user.

#include <QString>

#include <memory>

namespace gw {

// The use lock file of a data folder (default: the current data folder).
QString useLockPath(const QString& dataFolder = {});

// What every use lock does, whichever engine holds the library: the lock file beside gigwright.db
// (UseLock below) or an advisory lock of the database server (ServerUseLock,
// store/postgres/serveruselock.h).
class LibraryUseLock {
public:
    enum class State { Unlocked, Shared, Exclusive };

    virtual ~LibraryUseLock() = default;

    // Takes the lock shared without waiting: false while someone else holds it exclusively.
    // From Exclusive this lowers the lock to shared, which always succeeds.
    virtual bool lockShared() = 0;
    // Takes the lock exclusively without waiting: false while anyone else holds it. From Shared
    // the lock is raised in one step: when that fails the shared lock is still held.
    virtual bool tryLockExclusive() = 0;
    virtual void unlock() = 0;
    virtual State state() const = 0;

    // What the lock is on, the same text for two locks on one library (the lock file's full
    // path, or the server's library), so that a caller's own lock is told from another's.
    virtual QString target() const = 0;
};

// True while the program's library is on a database server (the open connection is a server's,
// or the DATABASE setting names one): then its use lock is the server's, not the lock file.
bool libraryOnServer();

// A new use lock (nothing locked yet) on the program's library: the server's when the library is
// on a server, the lock file of the current data folder otherwise.
std::unique_ptr<LibraryUseLock> makeLibraryUseLock();

class UseLock : public LibraryUseLock {
public:
    // A lock on the given lock file (default: the current data folder's). Nothing is locked yet.
    explicit UseLock(QString lockFile = {});
    ~UseLock() override;
    UseLock(const UseLock&) = delete;
    UseLock& operator=(const UseLock&) = delete;

    bool lockShared() override;
    bool tryLockExclusive() override;
    void unlock() override;

    State state() const override { return m_state; }
    QString target() const override;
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
LibraryUseLock* currentUseLock();
void setCurrentUseLock(LibraryUseLock* lock);

// Exclusive use of a library for the lifetime of the guard. With `own` (a lock of the caller on
// the same library) the caller's lock is raised to exclusive and lowered back to what it was
// afterwards; otherwise a lock of the guard's own is taken and released. Without a lock file the
// guard is on the program's library (makeLibraryUseLock); with one, on that lock file.
class ExclusiveUse {
public:
    explicit ExclusiveUse(LibraryUseLock* own = nullptr, const QString& lockFile = {});
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;

    bool granted() const { return m_granted; }

private:
    LibraryUseLock* m_own = nullptr;
    LibraryUseLock::State m_ownBefore = LibraryUseLock::State::Unlocked;
    LibraryUseLock* m_lock = nullptr;
    std::unique_ptr<LibraryUseLock> m_temporary;
    bool m_granted = false;
};

// True when the file (full path) could be opened for reading and writing by this process alone at
// this moment. Nothing is reserved: the answer may change at once.
//  - gigwright.db itself and the tables of its folder (name.dbf, which live inside gigwright.db)
//    are one file to their users: the test is whether the folder's use lock could be taken
//    exclusively right now (it is released again at once). With the library on a server the
//    same names in the current data folder stand for the server's library, and the test is on
//    the server's use lock.
//  - Any other file must exist, open read-write and carry no lock of anybody else.
// A caller that holds the folder's use lock itself passes that lock as `own`: it is raised and
// lowered again instead of counting as another user. Without it, the caller's own shared lock
// makes the answer false, as any other holder does.
bool excl_file(const QString& path, LibraryUseLock* own = nullptr);
// excl_file on the path followed by ".dbf": `path` is a table's file without its extension,
// for example datapath + "/tblNextKeys".
bool excl_used(const QString& path, LibraryUseLock* own = nullptr);

} // namespace gw
