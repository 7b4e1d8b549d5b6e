// The use lock of the library, whichever engine holds it: every workspace shares it, and work that
// needs the library to itself is refused while a second workspace or a second process shares it.
// On a server the second process is another computer: a data folder of its own, the same library.

#include "backendfixture.h"
#include "storetest.h"

#include "core/globals.h"
#include "store/postgres/serveruselock.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

using namespace gw;
using State = LibraryUseLock::State;

namespace {

class LibraryUseLockTest : public storetest::BackendTest {};

// A second user of the library in a process of its own, holding it shared in a workspace until
// told to leave.
class SharingProcess {
public:
    SharingProcess(const QString& dataFolder, const QString& settingText)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GW_DATABASE"), settingText);
        m_process.setProcessEnvironment(env);
        m_process.start(gwtest::binDir() + QStringLiteral("/newid_worker"), {"share", dataFolder, "60000"});
    }
    ~SharingProcess() { leave(); }
    bool waitUntilSharing()
    {
        if (!m_process.waitForReadyRead(15000))
            return false;
        return m_process.readLine().trimmed() == "shared";
    }
    bool leave()
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.write("go\n");
        return m_process.waitForFinished(10000) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

} // namespace

TEST_P(LibraryUseLockTest, AWorkspaceSharesTheLockOfTheEngineThatHoldsTheLibrary)
{
    Workspace ws("first");
    ASSERT_NE(ws.useLock(), nullptr);
    EXPECT_EQ(ws.useLock()->state(), State::Shared);
    EXPECT_EQ(dynamic_cast<ServerUseLock*>(ws.useLock()) != nullptr, onServer());
    EXPECT_EQ(dynamic_cast<UseLock*>(ws.useLock()) != nullptr, !onServer());
    EXPECT_EQ(currentUseLock(), ws.useLock());

    // Someone holding the library alone keeps a new workspace from sharing it.
    ws.useLock()->unlock();
    const std::unique_ptr<LibraryUseLock> alone = makeLibraryUseLock();
    ASSERT_TRUE(alone->tryLockExclusive());
    Workspace late("late");
    ASSERT_NE(late.useLock(), nullptr);
    EXPECT_EQ(late.useLock()->state(), State::Unlocked);
}

TEST_P(LibraryUseLockTest, ASecondWorkspaceKeepsExclusiveWorkOut)
{
    Workspace caller("caller");
    const QString table = g().datapath + "/tblsongs";
    struct Case {
        const char* name;
        bool secondOpen;
        bool expected;
    };
    const Case cases[] = {
        {"alone", false, true},
        {"a second workspace shares the library", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Workspace> second = c.secondOpen ? std::make_unique<Workspace>("second") : nullptr;
        {
            ExclusiveUse use(caller.useLock());
            EXPECT_EQ(use.granted(), c.expected);
        }
        EXPECT_EQ(excl_used(table, caller.useLock()), c.expected);
        EXPECT_EQ(excl_file(databasePath(), caller.useLock()), c.expected);
        EXPECT_EQ(caller.useLock()->state(), State::Shared) << "the caller's own share is given back";
        EXPECT_FALSE(ExclusiveUse().granted()) << "without its own lock the caller's share counts as another user";
    }
}

TEST_P(LibraryUseLockTest, ASecondProcessKeepsExclusiveWorkOutUntilItLeaves)
{
    Workspace caller("caller");
    // The other user's own data folder: on a server it meets this one only through the library.
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    const QString peerFolder = onServer() ? otherFolder.path() : g().datapath;
    SharingProcess peer(peerFolder, settingText);
    ASSERT_TRUE(peer.waitUntilSharing());
    {
        ExclusiveUse use(caller.useLock());
        EXPECT_FALSE(use.granted());
    }
    EXPECT_FALSE(excl_used(g().datapath + "/tblnextkeys", caller.useLock()));
    EXPECT_FALSE(caller.useLock()->tryLockExclusive());
    EXPECT_EQ(caller.useLock()->state(), State::Shared);

    ASSERT_TRUE(peer.leave());
    {
        ExclusiveUse use(caller.useLock());
        EXPECT_TRUE(use.granted());
    }
    EXPECT_TRUE(excl_used(g().datapath + "/tblnextkeys", caller.useLock()));
    EXPECT_EQ(caller.useLock()->state(), State::Shared);
}

GW_ON_BOTH_BACKENDS(LibraryUseLockTest);
