#include "store/keys/newid.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "core/globals.h"
#include "store/connection/database.h"
#include "store/keys/nextkeys.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"

#include <QDir>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <vector>

namespace gw {

namespace {

// How long an attempt waits for another connection once the wait is shown, between two looks at
// the wait's Cancel button.
constexpr int kRetryMs = 100;

// The wait for other users of the database, shown from the first refusal on. The first attempt
// waits as long as any statement of the connection does (its own busy time-out, left as it is, so
// that a key costs no statement for it); once the wait shows, attempts are short so that Cancel
// is looked at often, and the connection's time-out is put back when the wait ends.
class BusyWait {
public:
    explicit BusyWait(QString counter)
        : m_counter(std::move(counter))
    {
    }
    ~BusyWait()
    {
        if (m_wait)
            setBusyTimeout(m_savedTimeout);
    }
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

    // One more refusal: false when the user has cancelled the wait.
    bool again()
    {
        if (!m_wait) {
            m_savedTimeout = busyTimeout();
            m_wait = dialogs().wait(
                QStringLiteral("Waiting for another user to release the key counter %1...").arg(m_counter),
                QStringLiteral("Record Locked"));
            setBusyTimeout(kRetryMs);
        }
        if (m_wait->cancelled())
            return false;
        m_wait->progress(++m_attempts);
        return true;
    }

private:
    QString m_counter;
    std::unique_ptr<Wait> m_wait;
    int m_savedTimeout = 0;
    int m_attempts = 0;
};

// Hands a database failure to the error routine: true when the step is to run again.
bool retryAfterFailure(const SqlResult& r, const QString& step)
{
    ErrorInfo info;
    info.number = r.errorNumber ? r.errorNumber : err::ProgramError;
    info.message = r.error;
    info.lineText = step;
    info.routine = QStringLiteral("newid");
    info.alias = NextKeys::tableName().toUpper();
    return raiseError(info) == ErrorAction::Retry;
}

// The shares of the data folder that the other workspaces of this process hold, let go for as
// long as the guard lives and taken again afterwards. While the warning below is up, the other
// windows of this program cannot do anything and cannot be closed either: waiting for them
// would never end. Taking the shares again always succeeds, since the caller keeps its own.
class OwnProcessSharesSetAside {
public:
    explicit OwnProcessSharesSetAside(const LibraryUseLock* caller)
    {
        if (!caller)
            return;
        for (Workspace* ws : Workspace::all()) {
            LibraryUseLock* lock = ws->useLock();
            if (lock && lock != caller && lock->target() == caller->target()
                && lock->state() == LibraryUseLock::State::Shared) {
                lock->unlock();
                m_released.push_back(lock);
            }
        }
    }
    ~OwnProcessSharesSetAside()
    {
        for (LibraryUseLock* lock : m_released)
            lock->lockShared();
    }
    OwnProcessSharesSetAside(const OwnProcessSharesSetAside&) = delete;
    OwnProcessSharesSetAside& operator=(const OwnProcessSharesSetAside&) = delete;

private:
    std::vector<LibraryUseLock*> m_released;
};

// Rebuilds the counter table's lost index, which needs the data folder to itself: the warning is
// repeated until every other copy of the program has gone. The caller's own share is raised for
// the rebuild instead of counting as another user: its workspace's, or without one the current
// use lock, looked up at every attempt (the workspace that was current may have closed while the
// warning showed); the other workspaces of this process are set aside meanwhile.
// False when a database failure ends the attempt.
bool rebuildWithExclusiveUse(NextKeys& keys, BusyWait& busy, Workspace* caller)
{
    for (;;) {
        LibraryUseLock* own = caller ? caller->useLock() : currentUseLock();
        const OwnProcessSharesSetAside aside(own);
        ExclusiveUse use(own);
        if (!use.granted()) {
            messagebox(QStringLiteral("TblNextKeys.dbf could not be used exclusively.\n"
                                      "Ask all other users to exit the application\n"
                                      "and then click OK."),
                       QStringLiteral("Problem Opening Table"), MsgIcon::Exclamation, MsgButtons::Ok);
            continue;
        }
        for (;;) {
            const SqlResult r = keys.rebuildIndex();
            if (r.ok())
                return true;
            if (r.outcome == SqlOutcome::Busy) {
                if (!busy.again())
                    return false;
                continue;
            }
            if (!retryAfterFailure(r, QStringLiteral("CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)")))
                return false;
        }
    }
}

qint64 drawKeys(Workspace* caller, const QString& counterName, qint64 count, const QString& keyField)
{
    const QString name = counterName.trimmed().toUpper();
    if (name.isEmpty()) {
        messagebox(QStringLiteral("Error in function Newid--no table parameter was passed."),
                   QStringLiteral("No Parameter Passed"), MsgIcon::Stop, MsgButtons::Ok);
        return 0;
    }
    if (count < 1)
        return 0;
    if (!databaseOpen()) {
        ErrorInfo info;
        info.number = err::FileNotFound;
        info.message = QStringLiteral("The database gigwright is not open.");
        info.lineText = QDir::toNativeSeparators(databasePath());
        info.routine = QStringLiteral("newid");
        raiseError(info);
        return 0;
    }

    const QString counter = name.left(NextKeys::kNameWidth);
    BusyWait busy(counter);
    NextKeys keys(database());
    for (;;) {
        const KeyDraw d = keys.draw(counter, count, name, keyField.trimmed());
        if (d.result.ok() && !d.indexMissing)
            return d.first;
        if (d.indexMissing) {
            if (!rebuildWithExclusiveUse(keys, busy, caller))
                return 0;
            continue;
        }
        if (d.result.outcome == SqlOutcome::Busy) {
            if (!busy.again())
                return 0;
            continue;
        }
        if (!retryAfterFailure(d.result, QStringLiteral("newid(\"%1\")").arg(name)))
            return 0;
    }
}

} // namespace

qint64 newid(const QString& counterName, const QString& keyField)
{
    return drawKeys(nullptr, counterName, 1, keyField);
}

qint64 newid(Workspace& caller, const QString& counterName, const QString& keyField)
{
    return drawKeys(&caller, counterName, 1, keyField);
}

qint64 newids(const QString& counterName, qint64 n)
{
    return drawKeys(nullptr, counterName, n, {});
}

qint64 newids(Workspace& caller, const QString& counterName, qint64 n)
{
    return drawKeys(&caller, counterName, n, {});
}

} // namespace gw
