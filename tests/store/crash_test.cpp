// A process killed in the middle of a commit leaves a sound database holding none of that
// commit's rows; the same commit left to finish stores all of them.

#include "storetest.h"

#include <QProcess>

#include <csignal>

namespace {

// Runs the peer's many-row commit; with stopAfter > 0 the peer is killed once it has written
// that many rows of the commit.
void runCommit(int rows, int stopAfter)
{
    QProcess peer;
    peer.start(gwtest::binDir() + "/store_peer",
               {gw::g().datapath, "append-songs", QString::number(rows), QString::number(stopAfter)});
    ASSERT_TRUE(peer.waitForStarted());
    if (stopAfter > 0) {
        QByteArray out;
        while (!out.contains("writing") && peer.state() == QProcess::Running) {
            peer.waitForReadyRead(1000);
            out += peer.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("writing")) << peer.readAllStandardError().toStdString();
        ::kill(pid_t(peer.processId()), SIGKILL);
        ASSERT_TRUE(peer.waitForFinished(30000));
        EXPECT_EQ(peer.exitStatus(), QProcess::CrashExit);
    } else {
        ASSERT_TRUE(peer.waitForFinished(60000));
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    }
}

TEST(CrashSafety, AKilledCommitLeavesASoundDatabaseWithNoneOfItsRows)
{
    storetest::DataFolder data;
    storetest::sql("INSERT INTO tblAct (act_nme) VALUES ('Before')");
    // Nobody in this process holds the file while the peer writes and dies.
    gw::closeDatabase();
    runCommit(3000, 1500);

    QString error;
    ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error;
    EXPECT_EQ(storetest::column("PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(storetest::scalar("SELECT count(*) FROM tblSongs"), 0);
    EXPECT_EQ(storetest::column("SELECT act_nme FROM tblAct"), QStringList{"Before"});

    gw::closeDatabase();
    runCommit(3000, 0);
    ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error;
    EXPECT_EQ(storetest::column("PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(storetest::scalar("SELECT count(*) FROM tblSongs"), 3000);
}

} // namespace
