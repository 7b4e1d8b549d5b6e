// The RAII transaction on both engines: a nested one is a savepoint that keeps the rest of the
// transaction when it fails, and a transaction in which a statement failed is never reported as
// stored.

#include "backendfixture.h"
#include "storetest.h"

#include "store/engine/transaction.h"

namespace {

using storetest::column;
using storetest::sql;

bool run(const QString& statement)
{
    QSqlQuery q(gw::database());
    return q.exec(statement);
}

using Transactions = storetest::BackendTest;

TEST_P(Transactions, AFailedNestedUnitIsUndoneAndTheRestIsStored)
{
    gw::Transaction tx;
    ASSERT_TRUE(tx.active()) << tx.lastError().text();
    ASSERT_TRUE(run("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'Kept')"));
    {
        gw::Transaction unit(gw::Transaction::Kind::Deferred);
        ASSERT_TRUE(unit.active()) << unit.lastError().text();
        ASSERT_TRUE(run("INSERT INTO tblSongs (pksongid, songtitle) VALUES (2, 'Undone')"));
        EXPECT_FALSE(run("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'Twice')")) << "a unique key";
    }  // rolled back to its savepoint
    ASSERT_TRUE(run("INSERT INTO tblSongs (pksongid, songtitle) VALUES (3, 'After')"));
    EXPECT_TRUE(tx.commit()) << tx.lastError().text();
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs ORDER BY pksongid"), (QStringList{"Kept", "After"}));
    EXPECT_FALSE(gw::inTransaction());
}

TEST_P(Transactions, ACommitAfterAFailedStatementNeverReportsWhatWasNotStored)
{
    gw::Transaction tx;
    ASSERT_TRUE(tx.active()) << tx.lastError().text();
    ASSERT_TRUE(run("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'First')"));
    EXPECT_FALSE(run("INSERT INTO tblNoSuchTable (x) VALUES (1)"));
    const bool committed = tx.commit();
    const QStringList stored = column("SELECT songtitle FROM tblSongs");
    // The file goes on after a failed statement; a server gives up the whole transaction. Either
    // way the answer says what the database holds.
    EXPECT_EQ(committed, !stored.isEmpty()) << tx.lastError().text();
    EXPECT_EQ(stored, onServer() ? QStringList() : QStringList{"First"});
    EXPECT_FALSE(gw::inTransaction());
}

GW_ON_BOTH_BACKENDS(Transactions);

} // namespace
