#include "store/connection/uselock.h"

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/connection/library.h"
#include "store/postgres/serveruselock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace gw {

namespace {

const QString kDatabaseFile = QStringLiteral("gigwright.db");
const QString kLockFile = QStringLiteral("gigwright.lock");

LibraryUseLock*& current()
{
    static LibraryUseLock* lock = nullptr;
    return lock;
}

QString samePathKey(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

int openFile(const QString& path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

#ifdef F_OFD_SETLK
// Open-file-description locks: owned by the open file, not the process, and raised or lowered in
// one step (a refused change keeps the lock that was held).
bool applyLock(int fd, LibraryUseLock::State wanted)
{
    struct flock fl {};
    fl.l_type = wanted == UseLock::State::Exclusive ? F_WRLCK
              : wanted == UseLock::State::Shared    ? F_RDLCK
                                                    : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file
    int rc;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &fl);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// True when somebody holds a lock on the file that a write lock through fd would meet.
bool recordLocked(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}
#else
// flock(2) locks also belong to the open file description, but raising a shared lock is not one
// step: a refused raise has already dropped the shared lock, so it is taken again.
bool applyLock(int fd, LibraryUseLock::State wanted)
{
    const int op = wanted == UseLock::State::Exclusive ? LOCK_EX
                 : wanted == UseLock::State::Shared    ? LOCK_SH
                                                       : LOCK_UN;
    int rc;
    do {
        rc = ::flock(fd, op | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

bool recordLocked(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}
#endif

// True when the path is gigwright.db (or one of its companion files) or a table of a folder that
// holds gigwright.db: all of these are the database to their users.
bool isDatabaseFile(const QFileInfo& info)
{
    if (info.fileName().startsWith(kDatabaseFile, Qt::CaseInsensitive))
        return true;
    return info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0
        && QFileInfo::exists(info.dir().filePath(kDatabaseFile));
}

// With the library on a server, gigwright.db and the tables of the current data folder name the
// server's library: there may be no file of that name at all.
bool namesServerLibrary(const QFileInfo& info)
{
    if (!libraryOnServer() || g().datapath.isEmpty() || samePathKey(info.absolutePath()) != samePathKey(g().datapath))
        return false;
    return info.fileName().startsWith(kDatabaseFile, Qt::CaseInsensitive)
        || info.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0;
}

// The test on a file that is not the database.
bool plainFileFree(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;
    const int fd = openFile(path, O_RDWR);
    if (fd < 0)
        return false;
    bool free = !recordLocked(fd);
    if (free) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::flock(fd, LOCK_UN);
        else
            free = false;
    }
    ::close(fd);
    return free;
}

} // namespace

bool libraryOnServer()
{
    if (databaseOpen())
        return database().driverName() == QLatin1String("QPSQL");
    return librarySetting().onServer();
}

std::unique_ptr<LibraryUseLock> makeLibraryUseLock()
{
    if (libraryOnServer())
        return std::make_unique<ServerUseLock>();
    return std::make_unique<UseLock>();
}

QString useLockPath(const QString& dataFolder)
{
    const QString folder = dataFolder.isEmpty() ? g().datapath : dataFolder;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(kLockFile));
}

UseLock::UseLock(QString lockFile)
    : m_path(lockFile.isEmpty() ? useLockPath() : std::move(lockFile))
{
}

UseLock::~UseLock()
{
    unlock();
    if (current() == this)
        current() = nullptr;
}

QString UseLock::target() const
{
    return samePathKey(m_path);
}

bool UseLock::open()
{
    if (m_fd >= 0)
        return true;
    m_fd = openFile(m_path, O_RDWR | O_CREAT);
    return m_fd >= 0;
}

bool UseLock::setLock(State wanted)
{
    if (!open())
        return false;
    if (applyLock(m_fd, wanted)) {
        m_state = wanted;
        return true;
    }
#ifndef F_OFD_SETLK
    // flock dropped what was held when the change was refused.
    if (m_state != State::Unlocked && !applyLock(m_fd, m_state))
        m_state = State::Unlocked;
#endif
    return false;
}

bool UseLock::lockShared()
{
    if (m_state == State::Shared)
        return true;
    return setLock(State::Shared);
}

bool UseLock::tryLockExclusive()
{
    if (m_state == State::Exclusive)
        return true;
    return setLock(State::Exclusive);
}

void UseLock::unlock()
{
    if (m_fd < 0)
        return;
    // Closing the descriptor releases its lock.
    ::close(m_fd);
    m_fd = -1;
    m_state = State::Unlocked;
}

LibraryUseLock* currentUseLock()
{
    return current();
}

void setCurrentUseLock(LibraryUseLock* lock)
{
    current() = lock;
}

ExclusiveUse::ExclusiveUse(LibraryUseLock* own, const QString& lockFile)
{
    // A lock that is never taken costs nothing: it tells what the guard is on.
    std::unique_ptr<LibraryUseLock> fresh = lockFile.isEmpty() ? makeLibraryUseLock() : std::make_unique<UseLock>(lockFile);
    if (own && own->target() == fresh->target()) {
        m_own = own;
        m_ownBefore = own->state();
        m_lock = own;
    } else {
        m_temporary = std::move(fresh);
        m_lock = m_temporary.get();
    }
    m_granted = m_lock->tryLockExclusive();
}

ExclusiveUse::~ExclusiveUse()
{
    if (m_own) {
        if (m_granted && m_ownBefore == LibraryUseLock::State::Shared)
            m_own->lockShared();
        else if (m_granted && m_ownBefore == LibraryUseLock::State::Unlocked)
            m_own->unlock();
    }
}

bool excl_file(const QString& path, LibraryUseLock* own)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    if (namesServerLibrary(info)) {
        ExclusiveUse use(own);
        return use.granted();
    }
    if (isDatabaseFile(info)) {
        ExclusiveUse use(own, useLockPath(info.absolutePath()));
        return use.granted();
    }
    return plainFileFree(path);
}

bool excl_used(const QString& path, LibraryUseLock* own)
{
    if (path.trimmed().isEmpty())
        return false;
    return excl_file(path + QStringLiteral(".dbf"), own);
}

} // namespace gw
