// The use lock of a library on a server: shared by every user, exclusive for one alone.

#include "backendfixture.h"
#include "storetest.h"

#include "store/postgres/serveruselock.h"

#include <QProcess>

using namespace gw;
using State = UseLock::State;

namespace {

class ServerUseLockTest : public storetest::BackendTest {};

} // namespace

TEST_P(ServerUseLockTest, SharedLocksKeepExclusiveWorkOut)
{
    ServerUseLock a, b;
    ASSERT_TRUE(a.lockShared()) << a.lastError();
    ASSERT_TRUE(b.lockShared()) << b.lastError();
    EXPECT_FALSE(a.tryLockExclusive()) << "another user holds it shared";
    EXPECT_EQ(a.state(), State::Shared) << "a refused raise keeps the shared lock";
    b.unlock();
    ASSERT_TRUE(a.tryLockExclusive()) << a.lastError();
    EXPECT_EQ(a.state(), State::Exclusive);
    EXPECT_FALSE(b.lockShared()) << "nobody joins while it is used exclusively";
    EXPECT_FALSE(b.tryLockExclusive());
    ASSERT_TRUE(a.lockShared()) << "lowering always succeeds";
    EXPECT_TRUE(b.lockShared());
    EXPECT_FALSE(b.tryLockExclusive()) << "the lowered lock is still a share";
    a.unlock();
    EXPECT_TRUE(b.tryLockExclusive());
}

TEST_P(ServerUseLockTest, ALockOfAnEndedUserIsGone)
{
    {
        ServerUseLock gone;
        ASSERT_TRUE(gone.tryLockExclusive()) << gone.lastError();
        ServerUseLock other;
        EXPECT_FALSE(other.lockShared());
    }
    ServerUseLock after;
    EXPECT_TRUE(after.tryLockExclusive()) << after.lastError();
}

TEST_P(ServerUseLockTest, WithoutAServerConnectionNothingIsLocked)
{
    closeDatabase();
    ServerUseLock lock;
    EXPECT_FALSE(lock.lockShared());
    EXPECT_EQ(lock.state(), State::Unlocked);
    EXPECT_EQ(lock.lastError(), "No server database is open.");
}

INSTANTIATE_TEST_SUITE_P(Server, ServerUseLockTest, ::testing::Values(gw::Backend::PostgreSQL), storetest::backendName);
