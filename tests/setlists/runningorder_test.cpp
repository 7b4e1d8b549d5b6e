// Storing a running order: positions 1..n in screen order, removed rows deleted, new rows added,
// and a forced commit that wins over another user's version of the same running order without
// leaving any of its rows behind.

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "setlists/runningorder.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"
#include "support/workfolder.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

void sql(const QString& text)
{
    QSqlQuery q(gw::database());
    ASSERT_TRUE(q.exec(text)) << text.toStdString() << ": " << q.lastError().text().toStdString();
}

// The running order of set list 1 as stored: "key:song@position", by position.
QStringList stored()
{
    QStringList rows;
    QSqlQuery q(gw::database());
    EXPECT_TRUE(q.exec("SELECT pksetsonid, fksongid, norder FROM tblSetSongs WHERE fksetid = 1 "
                       "ORDER BY norder, pksetsonid"));
    while (q.next())
        rows << QStringLiteral("%1:%2@%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    return rows;
}

class RunningOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.makeFolders();
        QString error;
        ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
        ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
        sql("INSERT INTO tblSetlists (pksetid, setdesc, act_fk) VALUES (1, 'Gig', 1)");
        sql("INSERT INTO tblSetlists (pksetid, setdesc, act_fk) VALUES (2, 'Other gig', 1)");
        sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES "
            "(1, 1, 10, 1), (2, 1, 20, 2), (3, 1, 30, 3), (9, 2, 10, 1)");
        entries = ws.openTable("tblSetSongs");
        ASSERT_NE(entries, nullptr);
        entries->setBufferMode(5);
    }
    void TearDown() override { gw::closeDatabase(); }

    bool save(const QList<gw::RunningOrderEntry>& screen) { return gw::saveRunningOrder(ws, "tblSetSongs", 1, screen); }

    gwtest::WorkFolder folder;
    gw::ScopedScriptedDialogs dialogs;
    gw::Workspace ws{"set list window"};
    gw::Cursor* entries = nullptr;
};

TEST_F(RunningOrder, RemovingTheSecondOfThreeNumbersTheRestAndDeletesIt)
{
    ASSERT_TRUE(save({{1, 10}, {3, 30}}));
    EXPECT_EQ(stored(), (QStringList{"1:10@1", "3:30@2"}));
    EXPECT_FALSE(entries->hasPendingChanges());
    QSqlQuery other(gw::database());
    ASSERT_TRUE(other.exec("SELECT count(*) FROM tblSetSongs WHERE fksetid = 2") && other.next());
    EXPECT_EQ(other.value(0).toInt(), 1) << "another set list is left alone";
}

TEST_F(RunningOrder, ReorderingAddingAndTheSameSongTwiceAreStoredInScreenOrder)
{
    ASSERT_TRUE(save({{3, 30}, {4, 10}, {1, 10}, {2, 20}}));
    EXPECT_EQ(stored(), (QStringList{"3:30@1", "4:10@2", "1:10@3", "2:20@4"}));
    // Saving the same screen again keeps every key and position.
    ASSERT_TRUE(save({{3, 30}, {4, 10}, {1, 10}, {2, 20}}));
    EXPECT_EQ(stored(), (QStringList{"3:30@1", "4:10@2", "1:10@3", "2:20@4"}));
    ASSERT_TRUE(save({}));
    EXPECT_TRUE(stored().isEmpty()) << "all songs removed: no rows left";
    EXPECT_TRUE(dialogs->messages().empty());
}

// Another process stores its version of the running order after this window read it (it drops
// 2, moves 3 up and adds 4); this window's forced save wins and leaves none of the other rows.
TEST_F(RunningOrder, AnotherUsersVersionIsReplacedWithoutDuplicatesOrOrphans)
{
    QProcess peer;
    peer.start(gwtest::binDir() + "/setlist_peer", {gw::g().datapath, "save-order", "1", "3:30", "1:10", "4:40"});
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    ASSERT_EQ(stored(), (QStringList{"3:30@1", "1:10@2", "4:40@3"}));

    ASSERT_TRUE(save({{1, 10}, {2, 20}, {5, 50}}));
    EXPECT_EQ(stored(), (QStringList{"1:10@1", "2:20@2", "5:50@3"}));
    QSqlQuery q(gw::database());
    ASSERT_TRUE(q.exec("SELECT count(*), count(DISTINCT pksetsonid) FROM tblSetSongs") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toInt(), 4) << "no running-order key twice";
    EXPECT_FALSE(entries->hasPendingChanges());
}

TEST_F(RunningOrder, AFailedCommitSaysSoAndKeepsTheChanges)
{
    sql("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON tblSetSongs BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(save({{2, 20}, {1, 10}}));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "An error occurred while saving the data.");
    EXPECT_EQ(dialogs->messages()[0].title, "Error");
    EXPECT_EQ(dialogs->messages()[0].icon, gw::MsgIcon::Stop);
    EXPECT_EQ(stored(), (QStringList{"1:10@1", "2:20@2", "3:30@3"}));
    EXPECT_TRUE(entries->hasPendingChanges());
}

} // namespace
