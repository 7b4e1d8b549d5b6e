// Key generation against other processes on the same data folder.

#include "core/globals.h"
#include "store/keys/newid.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"

#include "keysfolder.h"

#include <QProcess>

#include <memory>
#include <set>
#include <vector>

using namespace gw;
using gwtest::KeysFolder;

namespace {

QString workerPath()
{
    return gwtest::binDir() + QStringLiteral("/newid_worker");
}

// A worker that uses the data folder until told to let go: "hold" holds the database's write
// lock, "share" keeps a workspace (and its share of the folder's use lock) open.
class Peer {
public:
    // The worker is only started here, not waited for: nothing is held until waitUntilHeld() has
    // returned true. The word expected back depends on the mode, "shared" for "share" and "held"
    // for anything else.
    explicit Peer(const QString& mode = QStringLiteral("hold"))
        : m_ready(mode == QLatin1String("share") ? "shared" : "held")
    {
        m_process.start(workerPath(), {mode, g().datapath, "60000"});
    }
    // Runs after an explicit release() or leave() too, as release() does nothing once the worker
    // has ended. Waiting here keeps a worker from still holding its lock when the next statement
    // of the test draws a key.
    ~Peer()
    {
        release();
        m_process.waitForFinished(10000);
    }
    // True once the worker holds what it was asked to.
    bool waitUntilHeld()
    {
        // Output can arrive in pieces, so one readyRead does not mean a whole line. The loop goes
        // on until a line end is there; a worker that stays silent for ten seconds or dies makes
        // the wait fail.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == m_ready;
    }
    void release()
    {
        // Without an event loop the written bytes stay in QProcess's buffer, so the write has to
        // be pushed out by waiting for it.
        if (m_process.state() == QProcess::Running) {
            m_process.write("go\n");
            m_process.waitForBytesWritten(5000);
        }
    }
    // Lets go and waits until the worker has ended.
    bool leave()
    {
        // Meant for one call per worker: waitForFinished() also returns false for a process that
        // has already finished.
        release();
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }

private:
    QByteArray m_ready;
    QProcess m_process;
};

using BusyHolder = Peer;

} // namespace

using NewidProcesses = KeysFolder;

// The workers are all started before the first one is waited for, so their draws overlap. Eight
// times 500 draws must give exactly the keys 1 to 4000.
TEST_F(NewidProcesses, EightProcessesDrawDistinctKeysFromOneCounter)
{
    constexpr int kProcesses = 8;
    constexpr int kKeys = 500;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < kProcesses; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(workerPath(), {"draw", g().datapath, "tblSongs", QString::number(kKeys)});
        workers.push_back(std::move(p));
    }
    // The set swallows duplicates while drawn counts each line, so a key handed out twice shows as
    // 4000 lines but fewer than 4000 set members.
    std::set<qint64> keys;
    int drawn = 0;
    for (auto& p : workers) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            keys.insert(line.trimmed().toLongLong());
            ++drawn;
        }
    }
    EXPECT_EQ(drawn, kProcesses * kKeys);
    EXPECT_EQ(keys.size(), size_t(kProcesses * kKeys));
    ASSERT_FALSE(keys.empty());
    // With 4000 distinct keys, a smallest of 1 and a largest of 4000 leave no room for a gap.
    EXPECT_EQ(*keys.begin(), 1);
    EXPECT_EQ(*keys.rbegin(), kProcesses * kKeys);
    EXPECT_EQ(counters()["TBLSONGS"], kProcesses * kKeys);
}

TEST_F(NewidProcesses, BusyDatabaseShowsAWaitThatCancelEnds)
{
    // Drawn before the holder starts, so the counter table exists and the later call has nothing
    // to wait for but the write lock.
    ASSERT_EQ(newid("tblSongs"), 1);
    {
        BusyHolder holder;
        ASSERT_TRUE(holder.waitUntilHeld());
        dialogs->cancelWaitAfter(3);

        EXPECT_EQ(newid("tblSongs"), 0);

        ASSERT_EQ(dialogs->waits(), 1);
        // A reference into the recorded dialogs, so it has to be read before dialogs->clear()
        // below.
        const Shown& wait = dialogs->shown().back();
        EXPECT_EQ(wait.kind, Shown::Kind::Wait);
        EXPECT_EQ(wait.message.text, "Waiting for another user to release the key counter TBLSONGS...");
        EXPECT_EQ(wait.message.title, "Record Locked");
        EXPECT_EQ(busyTimeout(), 2000);
    }
    // The cancelled request used no key.
    dialogs->clear();
    // The end of the block above ended the holder, so this call meets no lock. Getting 2 shows
    // that the counter still stood at 1.
    EXPECT_EQ(newid("tblSongs"), 2);
    EXPECT_EQ(dialogs->waits(), 0);
}

TEST_F(NewidProcesses, BusyDatabaseWaitEndsWithTheKeyOnceReleased)
{
    ASSERT_EQ(newid("tblSongs"), 1);
    BusyHolder holder;
    ASSERT_TRUE(holder.waitUntilHeld());
    int polls = 0;
    // The release has to come from inside the wait: newid() does not return while the lock is
    // held, so the test gets no other turn to let the holder go.
    dialogs->onWaitPoll = [&](int poll) {
        polls = poll;
        if (poll == 2)
            holder.release();
    };

    EXPECT_EQ(newid("tblSongs"), 2);

    EXPECT_EQ(dialogs->waits(), 1);
    // Released at the second look, the key comes within a few more (not when the holder gives up).
    EXPECT_GE(polls, 2);
    // The upper bound separates a wait that notices the release from one that merely outlasts the
    // holder.
    EXPECT_LE(polls, 50);
    EXPECT_EQ(counters()["TBLSONGS"], 2);
}

TEST_F(NewidProcesses, LostIndexWarningEndsOnceTheOtherProcessHasGone)
{
    struct Case {
        const char* what;
        bool closedWorkspaceBefore;  // another workspace of this process was opened and closed
        bool passWorkspace;
    };
    const Case cases[] = {
        {"another process", false, false},
        {"another process, after a workspace of this process was opened and closed", true, false},
        {"another process, after a workspace was opened and closed, workspace named", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->clear();
        // A table made again without its unique index forces newid() to rebuild it, which needs
        // the folder for this process alone. The stored 9 makes 10 the right key.
        exec("DROP TABLE IF EXISTS tblNextKeys");
        execAll({"CREATE TABLE tblNextKeys (cTable TEXT, iLastKey INTEGER)",
                 "INSERT INTO tblNextKeys VALUES ('TBLSONGS', 9)"});
        Workspace caller("caller");
        // The unnamed workspace is destroyed at the end of its own statement, so it opens and
        // closes while the caller's stays open.
        if (c.closedWorkspaceBefore)
            Workspace("report window");
        Peer peer("share");
        ASSERT_TRUE(peer.waitUntilHeld());

        int warnings = 0;
        bool peerLeft = false;
        // The first warning is answered with the peer still there, so a second must follow. The
        // peer has ended before the second answer is given, and the next attempt succeeds: two
        // warnings, then key 10.
        dialogs->responder = [&](const MessageRequest&) {
            ++warnings;
            if (warnings == 2)
                peerLeft = peer.leave();  // the other user exits after the second warning
            if (warnings > 5)
                caller.useLock()->unlock();  // the warning would never end: let the test fail
            return MsgResult::Ok;
        };

        EXPECT_EQ(c.passWorkspace ? newid(caller, "tblSongs") : newid("tblSongs"), 10);
        EXPECT_TRUE(peerLeft);
        EXPECT_EQ(warnings, 2);
        ASSERT_EQ(dialogs->messages().size(), 2u);
        EXPECT_EQ(dialogs->messages()[0].text,
                  "TblNextKeys.dbf could not be used exclusively.\nAsk all other users to exit the application\n"
                  "and then click OK.");
        EXPECT_EQ(dialogs->messages()[0].title, "Problem Opening Table");
        EXPECT_EQ(dialogs->messages()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(dialogs->messages()[0].buttons, MsgButtons::Ok);
        // The rebuild needed exclusive use, yet the caller must come out of it with the same
        // shared lock it went in with.
        EXPECT_EQ(caller.useLock()->state(), UseLock::State::Shared);
        EXPECT_TRUE(counterIndexed());
        EXPECT_EQ(counters()["TBLSONGS"], 10);
        // The responder refers to locals of this pass of the loop, so it is removed before they
        // go.
        dialogs->responder = {};
    }
}
