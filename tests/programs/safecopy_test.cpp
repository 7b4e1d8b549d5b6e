// Backup and restore of a working folder: the archive is complete and checked, a restore puts
// back exactly what was saved and keeps what was there, and neither leaves anything half-done
// when it fails, is refused or is killed.

#include "programs/damagedlibrary.h"
#include "programs/safecopy/safecopyjob.h"
#include "programs/safecopy/ziparchive.h"
#include "store/schema/dbfiles.h"
#include "store/connection/uselock.h"
#include "support/workfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace gw::safecopy;
using programstest::Library;

namespace {

// Checks backup and restore in two ways: most tests call makeBackup, checkArchive and
// restoreBackup directly, while the two kill tests run the safecopy executable as a separate
// process that can be stopped part-way. A test builds a Working folder, takes an archive into a
// temporary folder outside it and, where a restore follows, usually changes the library with exec
// first so that old and restored data can be told apart. Data is compared as songs snapshots, as
// raw bytes or as a hash, depending on how strict the promise is. An assertion that fails inside
// exec ends only exec, so the calling test carries on with the failure recorded.
void exec(const QString& database, const QString& sql)
{
    const QString name = QStringLiteral("exec-%1").arg(QRandomGenerator::global()->generate());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QSqlDatabase::removeDatabase(name);
}

// Gives a snapshot that can be compared with ==: two are equal only when they have the same keys
// and the same text for each row, so one changed title or one missing song is enough to tell them
// apart.
QMap<qint64, QString> songs(const QString& database)
{
    return Library::rows(database, QStringLiteral("tblSongs"));
}

// A working folder with a settings file, a layout and an attachment beside the library.
struct Working {
    // The default of 500 songs is also the row count the first test expects in the backup result,
    // so the two change together.
    explicit Working(int songCount = 500)
        : library(songCount)
    {
        gwtest::writeAll(file("GIGWRIGHT.INI"), "[GIGWRIGHT]\r\nSORT=1\r\n");
        gwtest::writeAll(file("Reports/rptSetlist.gwr"), "<layout/>");
        gwtest::writeAll(file("Attachments/intro.mp3"), QByteArray(5000, 'a'));
        gwtest::writeAll(file("Data/TableMetaData"), "tblSongs | pksongid | integer | 0 | | Key\n");
        places = placesOf(library.folder().path());
    }
    QString file(const QString& name) const { return library.folder().file(name); }
    // Taken from places, so the tests read and change the very file that makeBackup and
    // restoreBackup are given.
    QString database() const { return places.database(); }

    Library library;
    Places places;
};

// Lists bare file names, which callers join to the folder again. A file with another ending is not
// listed, so the kill test judges only what already carries the name of a finished archive.
QStringList zips(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files);
}

} // namespace

TEST(Safecopy, ABackupRestoresExactlyWhatItSavedAndKeepsWhatWasThere)
{
    Working w;
    QTemporaryDir backups;
    const QMap<qint64, QString> saved = songs(w.database());
    const Result backup = makeBackup(w.places, backups.path(), true);
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();
    // Only the fixed start is compared: "gigwright-backup-" is 17 characters long, and whatever
    // follows it is left open.
    EXPECT_EQ(QFileInfo(backup.archive).fileName().left(17), QStringLiteral("gigwright-backup-"));
    EXPECT_EQ(backup.rows.value("tblSongs"), 500);

    const ArchiveCheck check = checkArchive(backup.archive);
    ASSERT_TRUE(check.ok) << check.error.toStdString();
    for (const char* entry : {"Data/gigwright.db", "GIGWRIGHT.INI", "Reports/rptSetlist.gwr", "Attachments/intro.mp3",
                              "Data/TableMetaData"})
        EXPECT_TRUE(check.entries.contains(entry)) << entry;
    // The lock file would lie in the same Data folder as the database, but it must stay out of the
    // archive.
    EXPECT_FALSE(check.entries.contains("Data/gigwright.lock"));

    // Later changes...
    exec(w.database(), "DELETE FROM tblSongs WHERE pksongid > 100");
    gwtest::writeAll(w.file("Reports/rptSetlist.gwr"), "<changed/>");
    const QMap<qint64, QString> changed = songs(w.database());
    // Confirms that the delete took hold: 500 songs less those with keys above 100 leaves 100.
    // Without a real change, the comparison with saved after the restore would prove nothing.
    ASSERT_EQ(changed.size(), 100);

    // ...are undone by the restore, and kept.
    const Result restore = restoreBackup(w.places, backup.archive);
    ASSERT_TRUE(restore.ok) << restore.error.toStdString();
    EXPECT_EQ(songs(w.database()), saved);
    EXPECT_EQ(gwtest::readAll(w.file("Reports/rptSetlist.gwr")), "<layout/>");
    EXPECT_TRUE(gw::checkIntegrity(w.database()).ok);
    // The kept copy has the layout of the working folder, so the database and the layout file are
    // looked up under the same relative names, and both must show the state just before the
    // restore.
    EXPECT_EQ(songs(restore.keptCopy + "/Data/gigwright.db"), changed);
    EXPECT_EQ(gwtest::readAll(restore.keptCopy + "/Reports/rptSetlist.gwr"), "<changed/>");
}

TEST(Safecopy, AttachmentsOnlyWhenAskedAndTheFolderIsRemembered)
{
    Working w;
    QTemporaryDir backups;
    const Result backup = makeBackup(w.places, backups.path(), false);
    ASSERT_TRUE(backup.ok);
    EXPECT_FALSE(checkArchive(backup.archive).entries.contains("Attachments/intro.mp3"));
    rememberBackupFolder(w.places, backups.path());
    // The question goes to a second Places built from the path, so an answer held only inside
    // w.places would not pass. The separators are converted because QTemporaryDir gives its path
    // with forward slashes on each platform.
    EXPECT_EQ(QDir::fromNativeSeparators(lastBackupFolder(placesOf(w.library.folder().path()))), backups.path());
}

TEST(Safecopy, ARestoreIsRefusedWhileAnotherCopyUsesTheDataAndChangesNothing)
{
    Working w;
    QTemporaryDir backups;
    const Result backup = makeBackup(w.places, backups.path(), false);
    ASSERT_TRUE(backup.ok);
    // Emptying the table makes the data differ from the archive. If the refused restore wrote
    // anyway, the songs would be back and the isEmpty check at the end would fail.
    exec(w.database(), "DELETE FROM tblSongs");
    // This lock plays the other copy of the program from within the same process. A shared lock is
    // already enough for a refusal, and it stays in scope while restoreBackup runs.
    gw::UseLock other(gw::useLockPath(w.places.data));
    ASSERT_TRUE(other.lockShared());
    const Result restore = restoreBackup(w.places, backup.archive);
    EXPECT_FALSE(restore.ok);
    EXPECT_EQ(restore.error, "Another copy of Gigwright is using the data folder. Close every copy of Gigwright and try again.");
    EXPECT_TRUE(songs(w.database()).isEmpty());
}

TEST(Safecopy, ArchivesThatAreNotSoundBackupsAreRefused)
{
    Working w;
    QTemporaryDir backups;
    const Result backup = makeBackup(w.places, backups.path(), false);
    ASSERT_TRUE(backup.ok);
    const QByteArray good = gwtest::readAll(backup.archive);

    // One unsound archive: make writes it to the path it is given, and errorStart is compared with
    // the start of the message only, so the rest of the wording stays open.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        QString errorStart;
    };
    const Case cases[] = {
        {"not a zip", [](const QString& f) { gwtest::writeAll(f, "hello"); }, "The file "},
        {"a byte of the database changed",
         [&](const QString& f) {
             QByteArray bytes = good;
             // Flipping bits with XOR guarantees a different value, for example 0x00 becomes 0x55,
             // while the file keeps its length. Damage of this kind can be found only by checking
             // the contents.
             bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0x55);
             gwtest::writeAll(f, bytes);
         },
         "The backup is damaged"},
        {"no database",
         [](const QString& f) {
             ZipWriter zip(f);
             zip.addText("gigwright-backup.txt", "Gigwright backup\n");
             zip.commit();
         },
         "The file "},
        {"a name leading out of the folders",
         [](const QString& f) {
             // From the working folder this name goes into Data and then up twice, ending beside
             // the folder, which is where the loop looks for evil.sh. The archive has no database
             // either, so the expected message also requires the bad name to be the problem
             // reported.
             ZipWriter zip(f);
             zip.addText("Data/../../evil.sh", "x");
             zip.addText("gigwright-backup.txt", "Gigwright backup\n");
             zip.commit();
         },
         "The backup holds a file that does not belong in a backup: Data/../../evil.sh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString archive = backups.filePath(QStringLiteral("bad.zip"));
        // The cases share one file name, so the archive of the previous case goes first and each
        // make starts without a file.
        QFile::remove(archive);
        c.make(archive);
        // Whole-file bytes are stricter than a songs snapshot: a refused restore may not even
        // rewrite the database with the same rows.
        const QByteArray before = gwtest::readAll(w.database());
        const Result restore = restoreBackup(w.places, archive);
        EXPECT_FALSE(restore.ok);
        EXPECT_TRUE(restore.error.startsWith(c.errorStart)) << restore.error.toStdString();
        EXPECT_EQ(gwtest::readAll(w.database()), before);
        EXPECT_FALSE(QFileInfo::exists(w.library.folder().path() + "/../evil.sh"));
    }
}

TEST(Safecopy, ABackupWhileAnotherCopyWritesHoldsAConsistentPrefixOfTheWrites)
{
    Working w;
    QTemporaryDir backups;
    QProcess writer;
    writer.start(gwtest::binDir() + "/programs_writer", {w.database(), "100000"});
    // The first output shows that the writer is running. The pause after it gives time for more
    // writes, and the writer is killed only once makeBackup has returned, so the two overlap.
    ASSERT_TRUE(writer.waitForReadyRead(20000));
    QThread::msleep(100);
    const Result backup = makeBackup(w.places, backups.path(), false);
    writer.kill();
    writer.waitForFinished();
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();

    ZipReader zip(backup.archive);
    QTemporaryDir out;
    ASSERT_TRUE(zip.extract("Data/gigwright.db", out.filePath("db")));
    EXPECT_TRUE(gw::checkIntegrity(out.filePath("db")).ok);
    QList<int> written;
    for (const QString& row : songs(out.filePath("db")).values()) {
        // The title is the second field of the row text. For "Write 12", mid(6) drops the six
        // characters of "Write " and leaves 12; songs that came with the library have other titles
        // and are passed over.
        const QString title = row.section('|', 1, 1);
        if (title.startsWith("Write "))
            written.append(title.mid(6).toInt());
    }
    std::sort(written.begin(), written.end());
    // An empty list would pass the loop below without testing anything.
    ASSERT_FALSE(written.isEmpty());
    // After sorting, the numbers must run 1, 2, 3 without a gap or a repeat. With 1, 2, 4 the
    // check fails at index 2, where 3 is expected: a later write was saved without an earlier one.
    for (int i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i], i + 1) << "the writes in the backup are not a prefix";
}

TEST(Safecopy, KilledAtAnyMomentABackupLeavesTheDataAsItWasAndNoHalfArchive)
{
    Working w(1500);
    // A backup only reads the library, so the hash of the whole file must stay the same through
    // all the trials.
    const QByteArray before = QCryptographicHash::hash(gwtest::readAll(w.database()), QCryptographicHash::Sha256);
    QTemporaryDir backups;
    const QString safecopy = gwtest::binDir() + "/safecopy";
    // How long a whole run takes, to spread the kills over it.
    QElapsedTimer timer;
    timer.start();
    QProcess whole;
    whole.setWorkingDirectory(w.library.folder().path());
    whole.start(safecopy, {"--batch", "--backup", backups.path()});
    ASSERT_TRUE(whole.waitForFinished(60000));
    ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardError().toStdString();
    // The margin lets some kills fall at the very end of a run or after it. With 180 ms measured,
    // span is 200 and the delays below run from 0 to 199 ms.
    const int span = int(timer.elapsed()) + 20;
    // The archive of the timing run is removed, so that those found later come from killed runs.
    for (const QString& z : zips(backups.path()))
        QFile::remove(backups.filePath(z));

    for (int trial = 0; trial < 30; ++trial) {
        QProcess p;
        p.setWorkingDirectory(w.library.folder().path());
        p.start(safecopy, {"--batch", "--backup", backups.path()});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(span));
        p.kill();
        p.waitForFinished();
        ASSERT_TRUE(gw::checkIntegrity(w.database()).ok);
        ASSERT_EQ(QCryptographicHash::hash(gwtest::readAll(w.database()), QCryptographicHash::Sha256), before);
        // Finding no archive is a valid outcome of a kill. One that is there must pass the full
        // check, and is then deleted so that the next trial does not judge it again.
        for (const QString& z : zips(backups.path())) {
            const ArchiveCheck check = checkArchive(backups.filePath(z));
            ASSERT_TRUE(check.ok) << "trial " << trial << ": " << check.error.toStdString();
            QFile::remove(backups.filePath(z));
        }
    }
}

TEST(Safecopy, KilledAtAnyMomentARestoreLeavesTheOldOrTheNewDatabaseNeverAMix)
{
    Working w(1500);
    QTemporaryDir backups;
    const Result backup = makeBackup(w.places, backups.path(), false);
    ASSERT_TRUE(backup.ok);
    const QMap<qint64, QString> fresh = songs(w.database());
    // Even keys get new titles and the next statement drops those above 1200, so old and fresh
    // differ both in row contents and in number, 1200 songs against 1500. A half-restored table
    // would match neither.
    exec(w.database(), "UPDATE tblSongs SET songtitle = 'Changed ' || pksongid WHERE pksongid % 2 = 0");
    exec(w.database(), "DELETE FROM tblSongs WHERE pksongid > 1200");
    const QMap<qint64, QString> old = songs(w.database());
    // The folder as it is before each trial.
    QTemporaryDir pristine;
    ASSERT_TRUE(gw::copyDatabase(w.database(), pristine.filePath("gigwright.db"), nullptr));

    const QString safecopy = gwtest::binDir() + "/safecopy";
    QElapsedTimer timer;
    timer.start();
    {
        QProcess whole;
        whole.setWorkingDirectory(w.library.folder().path());
        whole.start(safecopy, {"--batch", "--restore", backup.archive});
        ASSERT_TRUE(whole.waitForFinished(60000));
        ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardError().toStdString();
        // The timing run also proves that an undisturbed restore gives fresh. It leaves the
        // restored data in place, so each trial first copies the old state back.
        ASSERT_EQ(songs(w.database()), fresh);
    }
    const int span = int(timer.elapsed()) + 20;
    int sawOld = 0, sawNew = 0;
    for (int trial = 0; trial < 30; ++trial) {
        // A killed restore can leave journal files behind. SQLite could apply such a leftover to
        // the database copied in next, so they go before the copy.
        for (const QString& companion : gw::journalFiles(w.database()))
            QFile::remove(companion);
        ASSERT_TRUE(gw::copyDatabase(pristine.filePath("gigwright.db"), w.database(), nullptr));
        QProcess p;
        p.setWorkingDirectory(w.library.folder().path());
        p.start(safecopy, {"--batch", "--restore", backup.archive});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(span));
        p.kill();
        p.waitForFinished();
        ASSERT_TRUE(gw::checkIntegrity(w.database()).ok) << "trial " << trial;
        const QMap<qint64, QString> now = songs(w.database());
        if (now == old)
            ++sawOld;
        else if (now == fresh)
            ++sawNew;
        else
            FAIL() << "trial " << trial << ": the database is neither the old nor the restored one";
    }
    // The counts are printed and not asserted, because the moments of the kills are random and
    // either outcome may be missing from a run.
    std::printf("restore kills: %d left the old database, %d the restored one\n", sawOld, sawNew);
}
