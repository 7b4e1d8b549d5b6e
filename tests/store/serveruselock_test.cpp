// The use lock of a library on a server: shared by every user, exclusive for one alone.

#include "backendfixture.h"
#include "storetest.h"

#include "store/keys/nextkeys.h"
#include "store/postgres/serveruselock.h"

#include <QProcess>

using namespace gw;
using State = UseLock::State;

namespace {

// Sets several ServerUseLock objects against each other on one PostgreSQL server, each acting as a
// separate user, and then checks that drawing keys goes on after the server has ended the
// program's session. Both fixtures add nothing to BackendTest and run with the PostgreSQL backend
// alone. A case that needs a lost session calls dropOwnConnection() while the connection still
// works, because the function first asks that connection for its process number.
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
    // The same call that takes a share also lowers an exclusive lock to one, which lets b in
    // again.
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
        // This refusal proves the lock was really held, so the success after the block is due to
        // gone being destroyed.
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

namespace {

class ServerConnection : public storetest::BackendTest {};

// Ends this process's session on the server from a second connection, as a server restart or a
// network interruption would.
void dropOwnConnection()
{
    long long pid = storetest::scalar("SELECT pg_backend_pid()");
    QSqlDatabase other = QSqlDatabase::cloneDatabase(database(), QStringLiteral("dropper"));
    {
        ASSERT_TRUE(other.open()) << other.lastError().text();
        QSqlQuery q(other);
        ASSERT_TRUE(q.prepare("SELECT pg_terminate_backend(?)"));
        q.addBindValue(pid);
        ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text();
        EXPECT_TRUE(q.value(0).toBool());
        other.close();
    }
    // Qt wants no handle or query left on a connection when it is removed. The query ended with
    // the block above, and this assignment lets go of the last handle.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("dropper"));
}

} // namespace

TEST_P(ServerConnection, AKeyIsDrawnAfterTheServerDroppedTheConnection)
{
    NextKeys keys(database());
    ASSERT_EQ(keys.draw("TBLSONGS", 1).first, 1);
    dropOwnConnection();
    const KeyDraw d = keys.draw("TBLSONGS", 1);
    EXPECT_TRUE(d.result.ok()) << d.result.error;
    // The draw cut off by the lost session neither repeats key 1 nor skips to 3, and the stored
    // last key agrees.
    EXPECT_EQ(d.first, 2);
    EXPECT_EQ(storetest::scalar("SELECT iLastKey FROM tblNextKeys WHERE cTable = 'TBLSONGS'"), 2);
    EXPECT_EQ(busyTimeout(), 2000) << "the connection's settings are made again";
}

INSTANTIATE_TEST_SUITE_P(Server, ServerConnection, ::testing::Values(gw::Backend::PostgreSQL), storetest::backendName);
