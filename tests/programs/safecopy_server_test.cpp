// Backup and restore of a working folder whose library is on a database server: the server's
// dump goes into the archive in the database file's place, a restore puts back exactly the rows
// that were saved, the work is refused while another copy uses the library or when the archive
// holds the other kind of library, and the password never lands in a file or on a command line.

#include "programs/damagedlibrary.h"
#include "programs/safecopy/safecopyjob.h"
#include "programs/safecopy/ziparchive.h"
#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/postgres/serverdatabase.h"
#include "store/postgres/serverdump.h"
#include "store/postgres/serveruselock.h"
#include "store/schema/schema.h"
#include "support/pgserver.h"
#include "support/workfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gw::safecopy;

namespace {

// A working folder whose settings name a new database of the tests' server, its schema made and
// a few songs in it; the program's connection is closed again (the backup opens its own).
struct ServerWorking {
    // A fatal gtest check can't stand in a constructor, so the checks here are EXPECT ones and a
    // missing server ends the setup with a plain return. The other members are then left empty,
    // which is why each test first asserts that server isn't null.
    ServerWorking()
    {
        // The variable holds for the whole process. The destructor takes it away again, so it
        // lasts no longer than this object.
        qputenv("GW_NO_KEYRING", "1");
        QString error;
        server = gwtest::PgServer::shared(&error);
        EXPECT_NE(server, nullptr) << error.toStdString();
        if (!server)
            return;
        const QString name = server->createDatabase(&error);
        EXPECT_FALSE(name.isEmpty()) << error.toStdString();
        uri = server->uri(name);
        EXPECT_TRUE(gw::parseDatabaseSetting(uri, &setting, &error)) << error.toStdString();
        work.makeFolders();
        // The same uri goes into the settings file and into setting, so the code under test, which
        // is given only the folder's places, and the test's own connection reach one database.
        gwtest::writeAll(file("GIGWRIGHT.INI"), ("[GIGWRIGHT]\r\nDATABASE=" + uri + "\r\n").toUtf8());
        gwtest::writeAll(file("Reports/rptSetlist.gwr"), "<layout/>");
        gwtest::writeAll(file("Data/TableMetaData"), "tblSongs | pksongid | integer | 0 | | Key\n");
        open();
        EXPECT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
        // No recno is given, so the database hands out the record numbers. The restore test counts
        // on 40 being the last one used.
        for (int i = 1; i <= 40; ++i)
            exec(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle) VALUES (%1, 'Song %1')").arg(i));
        exec("INSERT INTO tblSetlists (pksetid) VALUES (1)");
        // Song 5 is in a set so that deleting it after a restore shows whether the delete rule
        // came back too.
        exec("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid) VALUES (1, 1, 5)");
        gw::closeDatabase();
        places = placesOf(work.path());
    }
    ~ServerWorking()
    {
        gw::closeDatabase();
        qunsetenv("GW_NO_KEYRING");
    }
    QString file(const QString& name) const { return work.file(name); }
    // The fatal check leaves only this method, not the test that called it. After a failure the
    // caller runs on without a connection, and its next statement reports that as well.
    void open()
    {
        QString error;
        ASSERT_TRUE(gw::openServerDatabase(setting, QString(), &error)) << error.toStdString();
    }
    static void exec(const QString& sql)
    {
        // Runs on the program's current connection, so open() must come first. songs() closes that
        // connection, so a statement after it needs open() again.
        QSqlQuery q(gw::database());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // The songs as "key:title:record number", read through a connection of the test's own.
    QStringList songs()
    {
        open();
        QStringList rows;
        QSqlQuery q(gw::database());
        // The order by record number makes two lists comparable with ==: a changed title, a
        // missing row or a new number each make them differ.
        EXPECT_TRUE(q.exec("SELECT pksongid, songtitle, recno FROM tblSongs ORDER BY recno"));
        while (q.next())
            rows << q.value(0).toString() + ':' + q.value(1).toString() + ':' + q.value(2).toString();
        gw::closeDatabase();
        return rows;
    }

    // Belongs to PgServer::shared() and is never deleted here. Null means the setup stopped early.
    gwtest::PgServer* server = nullptr;
    QString uri;
    gw::DatabaseSetting setting;
    gwtest::WorkFolder work;
    Places places;
};

} // namespace

// The rows are read through songs() before the backup, after the changes and after the restore, so
// what is compared is the database's content and not only what the jobs report.
TEST(SafecopyOnServer, ABackupThenChangesThenTheRestoreGivesTheRowsBack)
{
    ServerWorking w;
    ASSERT_NE(w.server, nullptr);
    QTemporaryDir backups;
    const QStringList saved = w.songs();
    ASSERT_EQ(saved.size(), 40);

    const Result backup = makeBackup(w.places, backups.path(), false);
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();
    // The key is in lower case because PostgreSQL folds unquoted names: tblSongs in the SQL is
    // tblsongs on the server.
    EXPECT_EQ(backup.rows.value("tblsongs"), 40);
    const ArchiveCheck check = checkArchive(backup.archive);
    ASSERT_TRUE(check.ok) << check.error.toStdString();
    EXPECT_TRUE(check.onServer);
    for (const char* entry : {"Data/gigwright.dump", "GIGWRIGHT.INI", "Reports/rptSetlist.gwr", "Data/TableMetaData"})
        EXPECT_TRUE(check.entries.contains(entry)) << entry;
    EXPECT_FALSE(check.entries.contains("Data/gigwright.db"));
    // The dump in the archive is the server's own format.
    QTemporaryDir unpacked;
    ZipReader zip(backup.archive);
    ASSERT_TRUE(zip.extract("Data/gigwright.dump", unpacked.filePath("dump")));
    // PGDMP is the signature at the start of pg_dump's custom format; a plain SQL dump would start
    // with readable text.
    EXPECT_EQ(gwtest::readAll(unpacked.filePath("dump")).left(5), "PGDMP");

    // Later changes...
    w.open();
    // One deletion, one changed row and one new row: a restore that only added missing rows would
    // leave 'Renamed' and song 99 behind.
    w.exec("DELETE FROM tblSongs WHERE pksongid > 10");
    w.exec("UPDATE tblSongs SET songtitle = 'Renamed' WHERE pksongid = 1");
    w.exec("INSERT INTO tblSongs (pksongid, songtitle) VALUES (99, 'Added')");
    gw::closeDatabase();
    gwtest::writeAll(w.file("Reports/rptSetlist.gwr"), "<changed/>");
    const QStringList changed = w.songs();
    // 40 songs less the 30 with keys 11 to 40, plus song 99, makes 11.
    ASSERT_EQ(changed.size(), 11);

    // ...are undone by the restore, and kept.
    const Result restore = restoreBackup(w.places, backup.archive);
    ASSERT_TRUE(restore.ok) << restore.error.toStdString();
    EXPECT_EQ(restore.rows.value("tblsongs"), 40);
    EXPECT_EQ(w.songs(), saved) << "every row back, with its record number";
    EXPECT_EQ(gwtest::readAll(w.file("Reports/rptSetlist.gwr")), "<layout/>");
    // The kept copy holds the state just before the restore, so its layout is the changed one
    // while the working folder has the saved one.
    EXPECT_TRUE(QFile::exists(restore.keptCopy + "/Data/gigwright.dump"));
    EXPECT_EQ(gwtest::readAll(restore.keptCopy + "/Reports/rptSetlist.gwr"), "<changed/>");

    // The restored library works: its delete rules and its record numbers go on.
    w.open();
    {
        w.exec("DELETE FROM tblSongs WHERE pksongid = 5");
        // The inner block ends the query before the connection it uses is closed.
        QSqlQuery q(gw::database());
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM tblSetSongs") && q.next());
        // The set held only song 5, so a count of 0 means its row went together with the song.
        EXPECT_EQ(q.value(0).toInt(), 0);
        w.exec("INSERT INTO tblSongs (pksongid, songtitle) VALUES (100, 'New')");
        ASSERT_TRUE(q.exec("SELECT recno FROM tblSongs WHERE pksongid = 100") && q.next());
        // 40 saved rows make the next number 41. The counter must neither start over at 1 nor
        // count song 99, which was added after the backup.
        EXPECT_EQ(q.value(0).toLongLong(), 41) << "record numbers go on from the saved library's";
    }
    gw::closeDatabase();
}

TEST(SafecopyOnServer, AnotherCopyUsingTheLibraryKeepsTheBackupAndTheRestoreOut)
{
    ServerWorking w;
    ASSERT_NE(w.server, nullptr);
    QTemporaryDir backups;
    const Result backup = makeBackup(w.places, backups.path(), false);
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();

    w.open();
    // Leaves 10 songs, so a restore that went ahead in spite of the lock would show up as 40.
    w.exec("DELETE FROM tblSongs WHERE pksongid > 10");
    gw::ServerUseLock other;  // another copy of the program, on a connection of its own
    ASSERT_TRUE(other.lockShared()) << other.lastError().toStdString();
    // From here on only the lock in other stands for a second user; it has to outlast the closing
    // of the program's connection.
    gw::closeDatabase();

    const QString inUse = "Another copy of Gigwright is using the data folder. Close every copy of Gigwright and try again.";
    const Result refusedBackup = makeBackup(w.places, backups.path(), false);
    EXPECT_FALSE(refusedBackup.ok);
    EXPECT_EQ(refusedBackup.error, inUse);
    const Result refused = restoreBackup(w.places, backup.archive);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, inUse);
    // An empty path shows that the refusal came before anything was set aside.
    EXPECT_TRUE(refused.keptCopy.isEmpty());
    other.unlock();
    EXPECT_EQ(w.songs().size(), 10) << "the refused restore changed the library";
}

TEST(SafecopyOnServer, AnArchiveOfTheOtherKindOfLibraryIsRefused)
{
    ServerWorking w;
    ASSERT_NE(w.server, nullptr);
    QTemporaryDir backups;
    const Result serverBackup = makeBackup(w.places, backups.path(), false);
    ASSERT_TRUE(serverBackup.ok) << serverBackup.error.toStdString();
    programstest::Library file(50);
    const Places filePlaces = placesOf(file.folder().path());
    QTemporaryDir fileBackups;
    const Result fileBackup = makeBackup(filePlaces, fileBackups.path(), false);
    ASSERT_TRUE(fileBackup.ok) << fileBackup.error.toStdString();
    // The file library is compared byte by byte at the end, which also catches a change that
    // leaves the number of rows as it was.
    const QByteArray fileBefore = gwtest::readAll(file.database());

    struct Case {
        const char* name;
        Places places;
        QString archive;
        QString message;
    };
    // Both directions are tried, each with a sound archive, so only the mismatch of kinds can be
    // the reason for the refusal.
    const Case cases[] = {
        {"the file's archive into the server's library", w.places, fileBackup.archive,
         "The backup holds a library in the file gigwright.db, and the library of this working folder is on a database "
         "server: nothing was restored."},
        {"the server's archive into a working folder of the file", filePlaces, serverBackup.archive,
         "The backup holds a library of a database server, and the library of this working folder is the file "
         "gigwright.db: nothing was restored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = restoreBackup(c.places, c.archive);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.message);
        EXPECT_TRUE(r.keptCopy.isEmpty());
    }
    EXPECT_EQ(w.songs().size(), 40);
    EXPECT_EQ(gwtest::readAll(file.database()), fileBefore);
}

TEST(SafecopyOnServer, ThePasswordGoesThroughAPrivatePasswordFileThatIsRemovedAfterwards)
{
    ServerWorking w;
    ASSERT_NE(w.server, nullptr);
    const QString password = "Secret-7Qz";
    // A pg_dump in front of the real one that notes what it was handed.
    QTemporaryDir tools;
    const QString log = tools.filePath("seen");
    // The script writes six lines to the log and then becomes the real pg_dump with the same
    // arguments, so a true dump is still made. The real tool's path is looked up here, before
    // setServerToolFolder() below; afterwards the lookup could give the script itself, which would
    // then call itself without end.
    gwtest::writeAll(tools.filePath("pg_dump"),
                     ("#!/bin/sh\n"
                      "{ echo \"args: $*\"; echo \"file: $PGPASSFILE\"; stat -c 'mode %a' \"$PGPASSFILE\";\n"
                      "  stat -c 'folder %a' \"$(dirname \"$PGPASSFILE\")\"; echo \"env: ${PGPASSWORD:-none}\";\n"
                      "  [ \"$(cat \"$PGPASSFILE\")\" = '*:*:*:*:" + password + "' ] && echo 'holds the password'; } > '" + log +
                      "'\nexec " + gw::serverToolPath("pg_dump") + " \"$@\"\n")
                         .toUtf8());
    QFile::setPermissions(tools.filePath("pg_dump"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    gw::setServerToolFolder(tools.path());
    // libpq prefers PGPASSWORD to a password file, so a value left in the environment would win
    // over the password given. This one is set to show that it isn't passed on.
    qputenv("PGPASSWORD", "from-the-environment");

    QTemporaryDir out;
    QString error;
    const bool dumped = gw::dumpServerLibrary(w.setting, password, out.filePath("library.dump"), &error);
    // The tool folder and the variable hold for the whole process, so both are put back before the
    // first fatal check, which could leave the test early.
    gw::setServerToolFolder(QString());
    qunsetenv("PGPASSWORD");
    ASSERT_TRUE(dumped) << error.toStdString();
    EXPECT_EQ(gwtest::readAll(out.filePath("library.dump")).left(5), "PGDMP");

    const QStringList seen = QString::fromUtf8(gwtest::readAll(log)).split('\n', Qt::SkipEmptyParts);
    // The sixth line is written only if the password file holds exactly the expected entry, so
    // wrong content already fails here. The check is fatal because the lines are read by index
    // below.
    ASSERT_EQ(seen.size(), 6) << seen.join('\n').toStdString();
    EXPECT_FALSE(seen[0].contains(password)) << "the password is on the command line";
    // With this option pg_dump fails instead of waiting at a prompt when it gets no password.
    EXPECT_TRUE(seen[0].contains("--no-password"));
    // Cuts off the six characters of "file: " and leaves the path.
    const QString passFile = seen[1].mid(6);
    EXPECT_FALSE(passFile.isEmpty());
    // libpq ignores a password file that group or others may access, so 600 is needed for the
    // password to be used at all.
    EXPECT_EQ(seen[2], "mode 600");
    EXPECT_EQ(seen[3], "folder 700");
    // The script prints none when the variable is unset or empty.
    EXPECT_EQ(seen[4], "env: none") << "a password of the environment is handed on";
    EXPECT_EQ(seen[5], "holds the password");
    EXPECT_FALSE(QFile::exists(passFile)) << "the password file was left behind";
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(passFile).absolutePath()));
    // Nothing the dump made holds the password.
    for (const QString& folder : {out.path(), w.work.path()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            EXPECT_FALSE(gwtest::readAll(f).contains(password.toUtf8())) << f.toStdString();
        }
    }
}
