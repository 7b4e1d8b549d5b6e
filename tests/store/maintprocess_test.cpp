// The structure check and the rebuild against other processes: a user of the data folder keeps
// them out, and a process killed at any moment of either leaves a sound database holding the old
// content or the new, never a mix.

#include "core/scripteddialogs.h"
#include "maintfixture.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>

using namespace gw;
using namespace mainttest;

namespace {

// A second user: a workspace of another process holding its share of the use lock.
class SharingPeer {
public:
    // Returns as soon as the process is launched. The peer may not hold its share yet, so
    // waitUntilSharing() has to succeed before a test relies on it.
    SharingPeer() { m_process.start(gwtest::binDir() + "/newid_worker", {"share", g().datapath, "60000"}); }
    // Asks a peer that still runs to end, and waits for the bytes to go out because no event loop
    // is there to send them. The second wait gives it up to ten seconds to finish.
    ~SharingPeer()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("go\n");
            m_process.waitForBytesWritten(5000);
        }
        m_process.waitForFinished(10000);
    }
    bool waitUntilSharing()
    {
        // Output may arrive in pieces, so the loop waits for a whole line. Ten seconds without
        // output, or any word but the expected one, gives false.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == "shared";
    }

private:
    QProcess m_process;
};

// Reduces a dump to one short value that can be kept and compared. The order of the lines counts,
// so the dumps must list the same content in the same order each time.
QByteArray digest(const QStringList& lines)
{
    return QCryptographicHash::hash(lines.join('\n').toUtf8(), QCryptographicHash::Sha256).toHex();
}

// What the database holds: its structure and every row, each value with its type.
QByteArray content()
{
    // rowDump() leaves out the optimizlog table by default. The rebuild writes its times there,
    // and they would make two equal results differ.
    return digest(structureDump() + rowDump());
}

void addLibrary(int songs)
{
    // One transaction around all the inserts avoids a separate commit to disk for each song.
    exec("BEGIN");
    QSqlQuery q(database());
    q.prepare("INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, lyrics_txt) VALUES (?, ?, ?, ?, ?)");
    // The values vary with the number but are the same on each run: song 98 gets Artist 1, a
    // length of 198 and 300 times the letter u.
    for (int i = 1; i <= songs; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Song number %1").arg(i));
        q.addBindValue(QStringLiteral("Artist %1").arg(i % 97));
        q.addBindValue(100 + i % 400);
        q.addBindValue(QString(300, QChar('a' + i % 26)));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    exec("COMMIT");
}

// Kills the worker process at random moments and compares what is left with two known contents.
// The damaged file is kept as bytes, one undisturbed run gives the new content, and each trial
// starts again from the kept bytes. The database is closed in this process while the worker runs.
class KillFolder : public ::testing::Test {
protected:
    void SetUp() override { m_folder = std::make_unique<MaintFolder>(); }
    void TearDown() override { m_folder.reset(); }

    QString db() const { return databasePath(); }
    void removeDatabaseFiles()
    {
        // A journal or -wal file left by a killed worker belongs to the earlier database; beside
        // the restored file SQLite could apply it and spoil the starting point.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(db() + suffix);
        QFile::remove(m_folder->data(kPrecheckCopy));
        QFile::remove(m_folder->data(QString(kPrecheckCopy) + ".part"));
    }
    // Keeps the damaged database as the starting point of every trial.
    void keepStart()
    {
        // Closing the last connection brings the content of a -wal file into the main file, so
        // reading that one file gets the whole database.
        closeDatabase();
        m_start = gwtest::readAll(db());
        ASSERT_FALSE(m_start.isEmpty());
        ASSERT_TRUE(openDatabase(db()));
        m_old = content();
        closeDatabase();
    }
    void restoreStart()
    {
        // The side files go before the kept bytes are written back, so the new file never stands
        // beside old ones.
        removeDatabaseFiles();
        gwtest::writeAll(db(), m_start);
    }
    // Runs the worker; with killAfterMs >= 0 it is killed that long after it said it started.
    // True when it ran to its end.
    bool runWorker(const QString& mode, int killAfterMs, qint64* elapsedMs = nullptr)
    {
        QProcess worker;
        worker.start(gwtest::binDir() + "/maint_worker", {mode, g().datapath});
        EXPECT_TRUE(worker.waitForStarted(10000));
        while (!worker.canReadLine()) {
            if (!worker.waitForReadyRead(10000))
                break;
        }
        // Timing starts when the worker's first line is there, the same point from which the kill
        // delay counts, so process start-up is in neither.
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(worker.readLine().trimmed(), "started");
        if (killAfterMs >= 0) {
            // SIGKILL cannot be caught, so the worker gets no chance to roll back or tidy up.
            QThread::msleep(killAfterMs);
            ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
        }
        EXPECT_TRUE(worker.waitForFinished(60000));
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        // False for a killed worker; one that ended before its kill moment still counts as having
        // run to its end.
        return worker.exitStatus() == QProcess::NormalExit && worker.exitCode() == 0;
    }
    // After an end of any kind: a sound database with the old or the new content.
    void expectOldOrNew(int trial, int* olds, int* news)
    {
        // Opening is part of the trial: SQLite recovers from the journal files of the killed
        // process here, before the content is read.
        ASSERT_TRUE(openDatabase(db())) << "trial " << trial;
        EXPECT_EQ(strings("PRAGMA integrity_check"), QStringList({"ok"})) << "trial " << trial;
        // The old and new digests differ, as killTrials() makes sure beforehand, so a trial adds
        // to one counter at most and a mix adds to neither.
        const QByteArray now = content();
        EXPECT_TRUE(now == m_old || now == m_new) << "trial " << trial << " holds a mix";
        *olds += now == m_old ? 1 : 0;
        *news += now == m_new ? 1 : 0;
        closeDatabase();
    }
    void killTrials(const QString& mode)
    {
        keepStart();
        restoreStart();
        qint64 duration = 0;
        // The run without a kill gives both the new content and the time span over which the kills
        // are spread.
        ASSERT_TRUE(runWorker(mode, -1, &duration));
        ASSERT_TRUE(openDatabase(db()));
        m_new = content();
        closeDatabase();
        // With equal digests the trials could not tell an unfinished run from a finished one.
        ASSERT_NE(m_new, m_old);
        const quint32 seed = QRandomGenerator::global()->generate();
        // A failure prints the seed, from which the same series of delays can be made again.
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        int olds = 0, news = 0;
        constexpr int kTrials = 30;
        for (int trial = 0; trial < kTrials; ++trial) {
            restoreStart();
            // The upper bound is excluded. A run of 200 ms gives a bound of 221 and delays from 0
            // to 220 ms, so some kills may come after the normal end. The added 1 keeps the bound
            // above zero for a very short run.
            const int at = static_cast<int>(random.bounded(static_cast<quint32>(duration * 11 / 10 + 1)));
            // The result is ignored, because a killed worker and a finished one are both valid
            // here.
            runWorker(mode, at);
            expectOldOrNew(trial, &olds, &news);
        }
        std::printf("%s: %d trials over %lld ms, %d old, %d new\n", qPrintable(mode), kTrials,
                    static_cast<long long>(duration), olds, news);
        EXPECT_EQ(olds + news, kTrials);
        // At least one kill must have come before the change took hold. No such demand is made of
        // the new content, since that depends on timing.
        EXPECT_GT(olds, 0);
    }

    std::unique_ptr<MaintFolder> m_folder;
    // The bytes of the damaged database file; the two digests below are of its content before and
    // after the work.
    QByteArray m_start;
    QByteArray m_old;
    QByteArray m_new;
};

} // namespace

TEST(MaintExclusiveUse, AnotherUserOfTheDataFolderKeepsTheCheckAndTheRebuildOut)
{
    MaintFolder folder;
    exec("DROP INDEX songtitle");
    // Declared after the folder and so destroyed before it, which ends the peer while its data
    // folder is still there.
    SharingPeer peer;
    ASSERT_TRUE(peer.waitUntilSharing());
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(databasePath(), "gengigwrightdb.krt");
        EXPECT_FALSE(maint.checktablestructures());
        EXPECT_FALSE(maint.rebuildindexes());
    }
    ASSERT_EQ(dialogs->messages().size(), 2u);
    const MessageRequest check = dialogs->messages()[0];
    EXPECT_EQ(check.text, "Could not create database. Please be sure all users are out of the application and try again.");
    EXPECT_EQ(check.title, "Could Not Create Database");
    EXPECT_EQ(check.icon, MsgIcon::Stop);
    EXPECT_EQ(check.buttons, MsgButtons::Ok);
    EXPECT_EQ(check.timeoutMs, 20000);
    const MessageRequest rebuild = dialogs->messages()[1];
    EXPECT_EQ(rebuild.text, "Could not open the Database for exclusive use--please ask other users to exit the application "
                            "and try again.");
    EXPECT_EQ(rebuild.title, "Could Not Open Database Exclusively");
    EXPECT_EQ(rebuild.icon, MsgIcon::Stop);
    EXPECT_FALSE(strings("SELECT name FROM sqlite_master WHERE type = 'index'").contains("songtitle"));
    EXPECT_FALSE(QFile::exists(folder.data(kPrecheckCopy)));
}

TEST(MaintExclusiveUse, AnotherWriterHoldingTheDatabaseIsAskedToLeaveAndCancelEndsTheFieldPass)
{
    MaintFolder folder;
    // Narrows the act name to 20, so the field pass has a reason to ask for exclusive use of this
    // table.
    remakeTable("tblAct", tableSqlWith("tblAct", [](TableMeta& t) { t.fields[1].width = 20; }));
    // A writer outside the program (no use lock) holding the write lock.
    QProcess holder;
    holder.start(gwtest::binDir() + "/newid_worker", {"hold", g().datapath, "60000"});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    // A short wait of 100 ms makes each try at the locked database fail quickly.
    setBusyTimeout(100);
    ScopedScriptedDialogs dialogs;
    // OK makes the check try again and meet the same lock, which brings the second message; Cancel
    // then ends the field pass.
    dialogs->answer(MsgResult::Ok).answer(MsgResult::Cancel);
    {
        dbcmaint maint(databasePath(), "gengigwrightdb.krt");
        // Cancelling the pass does not count as a failure of the check, which still returns true.
        EXPECT_TRUE(maint.checktablestructures());
    }
    holder.write("go\n");
    holder.waitForFinished(10000);
    // Further messages may follow, so only the first two are fixed.
    ASSERT_GE(dialogs->messages().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const MessageRequest m = dialogs->messages()[i];
        EXPECT_EQ(m.text, "Cannot open file TBLACT exclusively--please ask all other users to exit out of software, and "
                          "then click the 'OK' button to try again.");
        EXPECT_EQ(m.title, "Cannot Open Exclusively");
        EXPECT_EQ(m.icon, MsgIcon::Stop);
        EXPECT_EQ(m.buttons, MsgButtons::OkCancel);
    }
    // The width is still the damaged one, so the cancelled pass left the table alone.
    EXPECT_EQ(declaredType("tblAct", "act_nme"), "TEXT(20)");
}

using MaintKill = KillFolder;

TEST_F(MaintKill, TheStructureCheckKilledAtRandomMomentsLeavesTheOldOrTheNewDatabase)
{
    // The table is remade before the songs are added, because remaking it would lose them. The
    // check then has 20000 rows to convert, which gives the kills time to fall inside the work.
    remakeTable("tblSongs", tableSqlWith("tblSongs", [](TableMeta& t) {
                    t.fields[3].type = FieldType::Integer;  // songlength
                    t.fields[3].width = 0;
                    t.fields[3].defaultValue = 0;
                }));
    addLibrary(20000);
    // Together with the changed field, the lost table and delete rule give the check several kinds
    // of repair, and a kill between them must not leave only some of them done.
    exec("DROP TABLE tblAttach");
    exec("DROP TRIGGER tblsetlists_delete");
    killTrials("check");
}

TEST_F(MaintKill, TheRebuildWithPackKilledAtRandomMomentsLeavesTheOldOrTheNewDatabase)
{
    addLibrary(20000);
    // Removes every second song, 10000 of 20000, so the pack has space to give back.
    exec("DELETE FROM tblSongs WHERE pksongid % 2 = 0");
    // The two missing tags make the structure after the rebuild differ from the one before, which
    // killTrials() needs to tell old from new.
    exec("DROP INDEX songtitle");
    exec("DROP INDEX tblsongs_list");
    killTrials("pack");
}
