// Key generation against other processes on the same data folder.

#include "core/globals.h"
#include "store/newid.h"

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

// A worker that holds the database's write lock until told to let go.
class BusyHolder {
public:
    BusyHolder()
    {
        m_process.start(workerPath(), {"hold", g().datapath, "60000"});
    }
    ~BusyHolder()
    {
        release();
        m_process.waitForFinished(10000);
    }
    // True once the worker holds the lock.
    bool waitUntilHeld()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == "held";
    }
    void release()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("go\n");
            m_process.waitForBytesWritten(5000);
        }
    }

private:
    QProcess m_process;
};

} // namespace

using NewidProcesses = KeysFolder;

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
    EXPECT_EQ(*keys.begin(), 1);
    EXPECT_EQ(*keys.rbegin(), kProcesses * kKeys);
    EXPECT_EQ(counters()["TBLSONGS"], kProcesses * kKeys);
}

TEST_F(NewidProcesses, BusyDatabaseShowsAWaitThatCancelEnds)
{
    ASSERT_EQ(newid("tblSongs"), 1);
    {
        BusyHolder holder;
        ASSERT_TRUE(holder.waitUntilHeld());
        dialogs->cancelWaitAfter(3);

        EXPECT_EQ(newid("tblSongs"), 0);

        ASSERT_EQ(dialogs->waits(), 1);
        const Shown& wait = dialogs->shown().back();
        EXPECT_EQ(wait.kind, Shown::Kind::Wait);
        EXPECT_EQ(wait.message.text, "Waiting for another user to release the key counter TBLSONGS...");
        EXPECT_EQ(wait.message.title, "Record Locked");
        EXPECT_EQ(busyTimeout(), 2000);
    }
    // The cancelled request used no key.
    dialogs->clear();
    EXPECT_EQ(newid("tblSongs"), 2);
    EXPECT_EQ(dialogs->waits(), 0);
}

TEST_F(NewidProcesses, BusyDatabaseWaitEndsWithTheKeyOnceReleased)
{
    ASSERT_EQ(newid("tblSongs"), 1);
    BusyHolder holder;
    ASSERT_TRUE(holder.waitUntilHeld());
    int polls = 0;
    dialogs->onWaitPoll = [&](int poll) {
        polls = poll;
        if (poll == 2)
            holder.release();
    };

    EXPECT_EQ(newid("tblSongs"), 2);

    EXPECT_EQ(dialogs->waits(), 1);
    // Released at the second look, the key comes within a few more (not when the holder gives up).
    EXPECT_GE(polls, 2);
    EXPECT_LE(polls, 50);
    EXPECT_EQ(counters()["TBLSONGS"], 2);
}
