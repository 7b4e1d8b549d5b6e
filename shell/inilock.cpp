#include "shell/inilock.h"

#include "shell/inifile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <random>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw::ini {

namespace {

std::atomic<long long>& waitMs()
{
    static std::atomic<long long> ms{5000};
    return ms;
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

// The lock file's bytes: the lock itself is on the first; a copy waiting for it holds a shared
// lock on the second, so that the holder can tell that somebody waits.
constexpr off_t kLockByte = 0;
constexpr off_t kWaitByte = 1;

#ifdef F_OFD_SETLK
// Open-file-description locks: owned by the open file, not the process, so the reads and writes of
// the settings file through other descriptors of this process never drop them (as they would drop
// a classic per-process record lock), and two locks of one process exclude each other.
bool setRange(int fd, short type, off_t start, int command = F_OFD_SETLK)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    int rc;
    do {
        rc = ::fcntl(fd, command, &fl);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

bool lockExclusive(int fd)
{
    return setRange(fd, F_WRLCK, kLockByte);
}

void markWaiting(int fd, bool waiting)
{
    setRange(fd, waiting ? F_RDLCK : F_UNLCK, kWaitByte);
}

bool othersWaiting(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kWaitByte;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}
#else
// flock(2) locks also belong to the open file description; they cover the whole file, so a waiting
// copy cannot make itself known to the holder.
bool lockExclusive(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

void markWaiting(int, bool) {}

bool othersWaiting(int)
{
    return false;
}
#endif

// A copy that lets go of the lock while another waits for it does not take it again at once:
// a copy writing many keys in a row would otherwise keep the lock to itself, since the other one
// only looks now and then. This is when this process last let go with somebody waiting.
std::chrono::steady_clock::time_point& lastHandedOver()
{
    static std::chrono::steady_clock::time_point when;
    return when;
}

constexpr auto kHandOver = std::chrono::milliseconds(3);

bool isBusy(int err)
{
    return err == EAGAIN || err == EACCES || err == EWOULDBLOCK;
}

// True when the path still names the file open as fd (the lock file was not removed and made
// anew by another copy while this one waited for it).
bool stillNamed(int fd, const QString& path)
{
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool cannotMakeFilesIn(int err)
{
    return err == EACCES || err == EROFS || err == EPERM;
}

// A short pause between two looks at a busy lock, a little different each time, so that two
// waiting copies do not keep looking at the same moments.
void pause()
{
    thread_local std::minstd_rand random(static_cast<unsigned>(::getpid()));
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 1000));
}

} // namespace

QString lockPathFor(const QString& settingsFile)
{
    const QFileInfo info(settingsFile);
    // Two names of one folder (through a link, or with "." and "..") must meet at one lock file.
    const QString canonical = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString folder = canonical.isEmpty() ? info.absolutePath() : canonical;
    return folder + QLatin1Char('/') + info.fileName() + QStringLiteral(".lock");
}

std::chrono::milliseconds lockWait()
{
    return std::chrono::milliseconds(waitMs().load());
}

void setLockWait(std::chrono::milliseconds wait)
{
    waitMs().store(wait.count());
}

WriteLock::WriteLock(const QString& settingsFile)
    : m_settingsFile(settingsFile)
    , m_lockFile(lockPathFor(settingsFile))
{
    const auto now = std::chrono::steady_clock::now();
    const auto handedOver = now - lastHandedOver();
    if (handedOver < kHandOver)
        std::this_thread::sleep_for(kHandOver - handedOver);
    const auto deadline = now + lockWait();
    int fd = -1;
    bool onSettingsFile = false;
    for (;;) {
        if (fd < 0) {
            fd = open(&onSettingsFile);
            if (fd < 0)
                return;
            markWaiting(fd, true);
        }
        if (lockExclusive(fd)) {
            if (onSettingsFile || stillNamed(fd, m_lockFile)) {
                markWaiting(fd, false);
                m_fd = fd;
                m_onSettingsFile = onSettingsFile;
                return;
            }
            // The holder before removed the lock file: the lock is on the new one.
            ::close(fd);
            fd = -1;
        } else if (!isBusy(errno)) {
            m_noLocks = errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
            ::close(fd);
            if (m_noLocks && !onSettingsFile)
                ::unlink(QFile::encodeName(m_lockFile).constData());
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        if (fd >= 0)
            pause();
    }
}

WriteLock::~WriteLock()
{
    release();
}

int WriteLock::open(bool* onSettingsFile) const
{
    *onSettingsFile = false;
    const int fd = openFile(m_lockFile, O_RDWR | O_CREAT);
    if (fd >= 0)
        return fd;
    // Only a folder that takes no new files moves the lock to the settings file: a lock file that
    // is there but cannot be opened belongs to somebody, and going past it would let two writes
    // meet.
    if (!cannotMakeFilesIn(errno) || QFileInfo::exists(m_lockFile))
        return -1;
    const QString onDisk = findOnDisk(m_settingsFile);
    if (onDisk.isEmpty())
        return -1;
    *onSettingsFile = true;
    return openFile(onDisk, O_RDWR);
}

void WriteLock::release()
{
    if (m_fd < 0)
        return;
    const bool waited = othersWaiting(m_fd);
    // Removed while still held, so that nothing is left beside the settings file; a copy that
    // waits on it would find it gone and make a new one, so it stays for the one that waits.
    if (!m_onSettingsFile && !waited)
        ::unlink(QFile::encodeName(m_lockFile).constData());
    ::close(m_fd);
    m_fd = -1;
    if (waited)
        lastHandedOver() = std::chrono::steady_clock::now();
}

} // namespace gw::ini
