/*
 * Checks which use lock is the current one while workspaces open, work and close, how shared and
 * exclusive holders shut each other out, and what excl_used and excl_file answer. For the database
 * these two go by the use lock; for other files they go by locks other descriptors hold on the
 * file itself. Several UseLock objects inside this one process play the separate users.
 */
#include "core/globals.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"

#include "keysfolder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace gw;
using gwtest::KeysFolder;
using State = UseLock::State;

using UseLocks = KeysFolder;

TEST_F(UseLocks, TheCurrentLockFollowsTheWorkspaceThatWorks)
{
    // Both workspaces are held by pointer so that the test can close them in an order of its own,
    // the older one first.
    auto first = std::make_unique<Workspace>("first");
    EXPECT_EQ(currentUseLock(), first->useLock());
    auto second = std::make_unique<Workspace>("second");
    EXPECT_EQ(currentUseLock(), second->useLock());
    {
        Workspace report("report");
        EXPECT_EQ(currentUseLock(), report.useLock());
    }
    EXPECT_EQ(currentUseLock(), second->useLock()) << "the workspace that worked before works again";
    CursorField field;
    field.name = "n";
    field.type = FieldType::Integer;
    // The older workspace takes over from the newer one here: what counts is which worked last,
    // not which was opened last.
    ASSERT_NE(first->createCursor("tmpWork", {field}), nullptr);
    EXPECT_EQ(currentUseLock(), first->useLock()) << "a workspace given a cursor works";
    second->select("");
    EXPECT_EQ(currentUseLock(), first->useLock()) << "selecting nothing changes nothing";
    {
        // The new workspace works first and loses that place to the one that selects, so the end
        // of this block closes a workspace that is not the working one. The alias was created as
        // tmpWork and is found as tmpwork.
        Workspace report("report");
        ASSERT_TRUE(first->select("tmpwork"));
        EXPECT_EQ(currentUseLock(), first->useLock()) << "a workspace that selects an alias works";
    }
    EXPECT_EQ(currentUseLock(), first->useLock()) << "closing a workspace that does not work changes nothing";
    // The working workspace closes, so the lock falls back to the one that remains, and to null
    // once none is left.
    first.reset();
    EXPECT_EQ(currentUseLock(), second->useLock());
    second.reset();
    EXPECT_EQ(currentUseLock(), nullptr);
}

TEST_F(UseLocks, SharedHoldersAndAnExclusiveHolderExcludeEachOther)
{
    EXPECT_EQ(useLockPath(), QDir(g().datapath).filePath("gigwright.lock"));
    UseLock a, b, c;
    ASSERT_TRUE(a.lockShared());
    ASSERT_TRUE(b.lockShared());
    EXPECT_FALSE(c.tryLockExclusive());
    a.unlock();
    // One remaining shared holder is enough to refuse the exclusive lock.
    EXPECT_FALSE(c.tryLockExclusive());
    b.unlock();
    ASSERT_TRUE(c.tryLockExclusive());
    EXPECT_EQ(c.state(), State::Exclusive);
    EXPECT_FALSE(a.lockShared());
    // A refused request leaves the lock as it was, here unlocked, not half taken.
    EXPECT_EQ(a.state(), State::Unlocked);
    // Lowering the exclusive lock lets the others in again.
    ASSERT_TRUE(c.lockShared());
    EXPECT_TRUE(a.lockShared());
}

TEST_F(UseLocks, RefusedRaiseKeepsTheSharedLock)
{
    UseLock a, b, c;
    ASSERT_TRUE(a.lockShared());
    ASSERT_TRUE(b.lockShared());
    // The raise fails because b also holds the lock shared; a must not lose its own share in the
    // attempt.
    EXPECT_FALSE(a.tryLockExclusive());
    EXPECT_EQ(a.state(), State::Shared);
    b.unlock();
    // a still counts as a user.
    EXPECT_FALSE(c.tryLockExclusive());
    // Alone, a can raise its lock.
    EXPECT_TRUE(a.tryLockExclusive());
    EXPECT_FALSE(b.lockShared());
}

TEST_F(UseLocks, ExclusiveUseOfTheDatabaseCountsEveryOtherHolder)
{
    struct Case {
        const char* what;
        bool otherShared;
        State own;
        bool passOwn;
        bool expected;
    };
    // A caller's own shared lock counts as another user unless it is passed along: the same holder
    // gives true with the lock passed and false without it.
    const Case cases[] = {
        {"nobody else", false, State::Unlocked, false, true},
        {"another user", true, State::Unlocked, false, false},
        {"only the caller, lock passed", false, State::Shared, true, true},
        {"only the caller, lock not passed", false, State::Shared, false, false},
        {"the caller and another user", true, State::Shared, true, false},
        {"the caller holds it exclusively", false, State::Exclusive, true, true},
    };
    const QString table = g().datapath + "/tblNextKeys";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseLock other, own;
        if (c.otherShared) {
            ASSERT_TRUE(other.lockShared());
        }
        if (c.own == State::Shared) {
            ASSERT_TRUE(own.lockShared());
        }
        if (c.own == State::Exclusive) {
            ASSERT_TRUE(own.tryLockExclusive());
        }
        UseLock* passed = c.passOwn ? &own : nullptr;

        // A table named without extension, the database file and a table's .DBF name in the data
        // folder must all give the same answer, since all of them stand for the one database.
        EXPECT_EQ(excl_used(table, passed), c.expected);
        EXPECT_EQ(excl_file(databasePath(), passed), c.expected);
        EXPECT_EQ(excl_file(g().datapath + "/TBLSONGS.DBF", passed), c.expected);
        // The test reserves nothing and leaves the caller's lock as it was.
        EXPECT_EQ(own.state(), c.own);
        // Only with no holder left can a fresh lock show this: had the checks kept a lock, this
        // exclusive request would be refused.
        if (!c.otherShared && c.own == State::Unlocked) {
            UseLock after;
            EXPECT_TRUE(after.tryLockExclusive());
        }
    }
}

TEST_F(UseLocks, ExclusiveUseOfOtherFiles)
{
    const QString plain = folder.file("notes.txt");
    gwtest::writeAll(plain, "x");
    const QString flocked = folder.file("flocked.txt");
    gwtest::writeAll(flocked, "x");
    const QString recordLocked = folder.file("record.txt");
    gwtest::writeAll(recordLocked, "x");
    // A .dbf file of a folder without gigwright.db is an ordinary file.
    QDir(folder.path()).mkdir("old");
    const QString oldTable = folder.file("old/tblsongs.dbf");
    gwtest::writeAll(oldTable, "x");

    // flock locks and fcntl record locks are separate kinds on Linux, so each gets a file of its
    // own. A shared lock of either kind must already deny exclusive use.
    const int flockFd = ::open(QFile::encodeName(flocked).constData(), O_RDWR);
    ASSERT_GE(flockFd, 0);
    ASSERT_EQ(::flock(flockFd, LOCK_SH), 0);
    const int recordFd = ::open(QFile::encodeName(recordLocked).constData(), O_RDWR);
    ASSERT_GE(recordFd, 0);
    // Zeroed, the structure covers the whole file from its start, and l_pid is 0 as F_OFD_SETLK
    // demands. An open file description lock is used because an ordinary record lock belongs to
    // the process and would not conflict with a check made from this same process.
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(recordFd, F_OFD_SETLK, &fl), 0);

    struct Case { QString path; bool expected; };
    const Case cases[] = {
        {plain, true},
        {oldTable, true},
        {folder.file("missing.txt"), false},
        {folder.path(), false},  // a folder is not a file
        {"", false},
        {flocked, false},
        {recordLocked, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(excl_file(c.path), c.expected) << c.path.toStdString();
    // The table is named without its extension and found as tblsongs.dbf; tblacts has no file, so
    // the answer is false.
    EXPECT_TRUE(excl_used(folder.file("old/tblsongs")));
    EXPECT_FALSE(excl_used(folder.file("old/tblacts")));

    ::close(flockFd);
    ::close(recordFd);
    // Closing the descriptors drops their locks, and the same files are now free, which shows that
    // the locks alone caused the refusals above.
    EXPECT_TRUE(excl_file(flocked));
    EXPECT_TRUE(excl_file(recordLocked));
}
