#pragma once
// The write lock of a settings file. Every write reads the file, changes one line and replaces the
// file; two copies of the program doing that at the same moment would each replace the other's
// change. So a write holds this lock from its read to its replace.
//
// The lock is an advisory lock on a lock file beside the settings file (the settings file's name
// with ".lock" added). The lock belongs to one open file description: it is released when the
// holder lets go or ends in any way, even killed. The holder removes the lock file when it lets go
// and nobody waits for it, so that nothing is left beside the settings file; a copy that was
// waiting on a lock file that is gone by the time it gets it tries again on the new one. A copy
// that lets go while another waits gives that one a moment to take the lock before taking it
// again, so that a copy writing many keys in a row cannot keep the other one out.
//
// In a folder that allows no new files the lock file cannot be made; there the settings file is
// rewritten in place instead of replaced, and the lock is taken on the settings file itself.
//
// Reading needs no lock: a replace is atomic, so a reader sees the whole old or the whole new file.

#include <QString>

#include <chrono>

namespace gw::ini {

// The lock file of a settings file (a normalised name, see IniMgr).
QString lockPathFor(const QString& settingsFile);

// How long a write waits for another copy's write to end before it fails; a few seconds unless
// changed (the tests shorten it).
std::chrono::milliseconds lockWait();
void setLockWait(std::chrono::milliseconds wait);

class WriteLock {
public:
    // Takes the lock of the settings file, waiting up to lockWait() for another holder.
    explicit WriteLock(const QString& settingsFile);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // False when the lock could not be had in time or the lock file could not be opened.
    bool held() const { return m_fd >= 0; }
    // True when the lock is held, or when the file system takes no locks at all (some network
    // mounts): there a write goes ahead unlocked, as it must for the settings to be kept at all.
    bool mayWrite() const { return held() || m_noLocks; }
    // True when the lock is on the settings file itself (the folder takes no new files).
    bool onSettingsFile() const { return m_onSettingsFile; }

private:
    // The lock file, opened (made when missing), or the settings file itself in a folder that
    // takes no new files; -1 when neither can be opened.
    int open(bool* onSettingsFile) const;
    void release();

    QString m_settingsFile;
    QString m_lockFile;
    int m_fd = -1;
    bool m_onSettingsFile = false;
    bool m_noLocks = false;
};

} // namespace gw::ini
