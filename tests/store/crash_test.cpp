// A process killed in the middle of a commit leaves a sound database holding none of that
// commit's rows; the same commit left to finish stores all of them. On both database engines: a
// server rolls back the transaction of a client that went away.

#include "backendfixture.h"
#include "storetest.h"

#include <QProcess>

#include <csignal>

namespace {

// Runs the peer's many-row commit on the library the setting names ("" for the file); with
// stopAfter > 0 the peer is killed once it has written that many rows of the commit.
void runCommit(const QString& setting, int rows, int stopAfter)
{
    QStringList args{gw::g().datapath, "append-songs", QString::number(rows), QString::number(stopAfter)};
    if (!setting.isEmpty())
        args = QStringList{"--database", setting} + args;
    QProcess peer;
    peer.start(gwtest::binDir() + "/store_peer", args);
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

class CrashSafety : public storetest::BackendTest {
protected:
    void reopen()
    {
        QString error;
        if (onServer()) {
            gw::DatabaseSetting setting;
            ASSERT_TRUE(gw::parseDatabaseSetting(settingText, &setting, &error)) << error;
            ASSERT_TRUE(gw::openServerDatabase(setting, QString(), &error)) << error;
        } else {
            ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error;
            EXPECT_EQ(storetest::column("PRAGMA integrity_check"), QStringList{"ok"});
        }
    }
};

TEST_P(CrashSafety, AKilledCommitLeavesASoundDatabaseWithNoneOfItsRows)
{
    storetest::sql("INSERT INTO tblAct (act_nme) VALUES ('Before')");
    // Nobody in this process holds the library while the peer writes and dies.
    gw::closeDatabase();
    ASSERT_NO_FATAL_FAILURE(runCommit(settingText, 3000, 1500));

    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(storetest::scalar("SELECT count(*) FROM tblSongs"), 0);
    EXPECT_EQ(storetest::column("SELECT act_nme FROM tblAct"), QStringList{"Before"});

    gw::closeDatabase();
    ASSERT_NO_FATAL_FAILURE(runCommit(settingText, 3000, 0));
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(storetest::scalar("SELECT count(*) FROM tblSongs"), 3000);
}

GW_ON_BOTH_BACKENDS(CrashSafety);

} // namespace
