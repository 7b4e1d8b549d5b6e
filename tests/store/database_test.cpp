// Opening the program database: the journal mode the engine really runs with (write-ahead log on
// a local disk, rollback journal on a network share), the settings read back, and failures told
// apart by what the user can do about them.

#include "store/connection/database.h"
#include "store/engine/enginefailure.h"
#include "store/filesystem.h"
#include "store/connection/openfailure.h"
#include "store/schema/schema.h"
#include "store/engine/sqloutcome.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"
#include "storetest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace gw;

namespace {

// The answer of a one-value statement on a connection.
QString answer(QSqlDatabase db, const QString& sql)
{
    // A statement that fails and one that gives no row both come back as text starting with
    // "failed: ", so the comparison in a test fails and prints the engine's reason with it.
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return "failed: " + q.lastError().text();
    return q.value(0).toString();
}

// A second connection of this process to the same file, as another user's would be.
class SecondConnection {
public:
    // The connection goes into Qt's table of connections under one fixed name, so just one object
    // of this class may live at a time: adding the same name again would replace the first
    // connection.
    explicit SecondConnection(const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kName);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << db.lastError().text();
    }
    // The handle used for closing lives in its own braces and is gone before removeDatabase runs,
    // because Qt warns and leaves queries unusable when a connection is removed while still
    // referred to. Queries made on db() must end before this object for the same reason; declaring
    // them after it is enough.
    ~SecondConnection()
    {
        { QSqlDatabase::database(kName, false).close(); }
        QSqlDatabase::removeDatabase(kName);
    }
    // The false keeps Qt from opening the connection again by itself, so a failed open in the
    // constructor stays visible to the caller.
    QSqlDatabase db() const { return QSqlDatabase::database(kName, false); }

private:
    static inline const QString kName = "second user";
};

// Marks folders as network shares for the test's lifetime.
struct NetworkMark {
    // The folder is stored as an absolute path and compared as a whole string, so a folder below
    // the marked one does not count as a network share. Each question is also noted in "asked",
    // which lets a test prove that the probe was consulted.
    explicit NetworkMark(QString folder) : marked(QFileInfo(folder).absoluteFilePath())
    {
        // The probe keeps a pointer to this object, so the object must stay where it is until the
        // destructor has put an empty probe in its place.
        setNetworkFileSystemProbe([this](const QString& f) {
            asked << f;
            return f == marked;
        });
    }
    ~NetworkMark() { setNetworkFileSystemProbe({}); }
    QString marked;
    QStringList asked;
};

// The form in which failures and messages are expected to give a path: absolute, with the system's
// own separators.
QString nativeFull(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Overwrites one page of a closed database file with bytes no page can hold.
void spoilPage(const QString& file, qint64 page, int pageSize = 4096, qint64 from = 0)
{
    // ReadWrite keeps the rest of the file; opening for writing alone would cut it to nothing. A
    // failed ASSERT in here leaves just this helper, and the calling test goes on with its failure
    // recorded.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1, so page 3 of 4096 bytes starts at byte 8192. With page 1 and
    // from = 100, writing starts at byte 100 and covers the remaining 3996 bytes, which leaves the
    // file header whole.
    ASSERT_TRUE(f.seek((page - 1) * pageSize + from));
    f.write(QByteArray(int(pageSize - from), char(0xA5)));
}

} // namespace

TEST(DatabaseOpen, FreshDataFolderRunsWithTheWriteAheadLog)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    QString error;
    ASSERT_TRUE(openDatabase(databasePath(), &error)) << error;
    EXPECT_FALSE(databaseOnNetworkShare());
    EXPECT_EQ(answer(database(), "PRAGMA journal_mode"), "wal");
    // The engine answers these settings as numbers: 2 is FULL for synchronous, 0 and 1 are off and
    // on, and the busy timeout is in milliseconds. Apart from the journal mode they belong to a
    // connection and not to the file, so they have to be asked on the program's own connection.
    EXPECT_EQ(answer(database(), "PRAGMA synchronous"), "2");
    EXPECT_EQ(answer(database(), "PRAGMA foreign_keys"), "0");
    EXPECT_EQ(answer(database(), "PRAGMA recursive_triggers"), "1");
    EXPECT_EQ(answer(database(), "PRAGMA busy_timeout"), "2000");
    {
        // The new file holds its mode from the start, before anything is stored in it.
        SecondConnection other(databasePath());
        EXPECT_EQ(answer(other.db(), "PRAGMA journal_mode"), "wal");
    }
    ASSERT_TRUE(ensureSchema(&error)) << error;
    // The log file exists while a connection that has written is open, so it has to be looked for
    // before closeDatabase.
    EXPECT_TRUE(QFile::exists(databasePath() + "-wal"));
    {
        // The mode is the file's: another user's connection sees it as well.
        SecondConnection other(databasePath());
        EXPECT_EQ(answer(other.db(), "PRAGMA journal_mode"), "wal");
        // A reader of the other connection does not hold up this connection's writer.
        QSqlQuery reading(other.db());
        // After next() the statement stands on its row and is not finished, so its read lock is
        // still held during the INSERT below. With a rollback journal that lock would keep the
        // writer from committing until the busy timeout ran out.
        ASSERT_TRUE(reading.exec("SELECT count(*) FROM sqlite_master"));
        ASSERT_TRUE(reading.next());
        storetest::sql("INSERT INTO tblAct (act_nme) VALUES ('The Readers')");
    }
    closeDatabase();
    // The answer about the network share belongs to the open database and falls back to false on
    // closing.
    EXPECT_FALSE(databaseOnNetworkShare());
}

TEST(DatabaseOpen, DataFolderOnANetworkShareUsesTheRollbackJournal)
{
    // Fresh, and a database that ran with the write-ahead log on a local disk before it was moved.
    for (const bool wasLocal : {false, true}) {
        SCOPED_TRACE(wasLocal ? "moved from a local disk" : "fresh");
        gwtest::WorkFolder folder;
        folder.makeFolders();
        QString error;
        // In the second round the file's header already says write-ahead log when it is opened as
        // a share, so the opening has to turn the mode back, not just leave a new file at the
        // engine's default.
        if (wasLocal) {
            ASSERT_TRUE(openDatabase(databasePath(), &error)) << error;
            ASSERT_TRUE(ensureSchema(&error)) << error;
            ASSERT_EQ(answer(database(), "PRAGMA journal_mode"), "wal");
            closeDatabase();
        }
        // The mark is set after the local opening above, which must still see a local disk. It
        // ends with each round, so the next one starts without a probe.
        NetworkMark network(g().datapath);
        ASSERT_TRUE(openDatabase(databasePath(), &error)) << error;
        EXPECT_TRUE(network.asked.contains(QFileInfo(g().datapath).absoluteFilePath())) << network.asked.join(", ");
        EXPECT_TRUE(databaseOnNetworkShare());
        EXPECT_EQ(answer(database(), "PRAGMA journal_mode"), "delete");
        EXPECT_EQ(answer(database(), "PRAGMA synchronous"), "2");
        ASSERT_TRUE(ensureSchema(&error)) << error;
        storetest::sql("INSERT INTO tblAct (act_nme) VALUES ('Shared Folder Band')");
        // These are looked for after a write and with the connection still open, the moment when a
        // write-ahead log would show. Its -shm file is memory shared between processes, which does
        // not work between computers.
        EXPECT_FALSE(QFile::exists(databasePath() + "-wal"));
        EXPECT_FALSE(QFile::exists(databasePath() + "-shm"));
        {
            SecondConnection other(databasePath());
            // A fresh connection takes write-ahead logging from the file's header, so "delete"
            // here shows that the header itself was changed, and the count shows that the row
            // reached the file.
            EXPECT_EQ(answer(other.db(), "PRAGMA journal_mode"), "delete");
            EXPECT_EQ(answer(other.db(), "SELECT count(*) FROM tblAct WHERE act_nme = 'Shared Folder Band'"), "1");
        }
        closeDatabase();
        EXPECT_FALSE(databaseOnNetworkShare());
    }
}

TEST(DatabaseOpen, NetworkFileSystemsAreKnownByTheirType)
{
    struct Case {
        const char* name;
        unsigned long type;
        bool network;
    };
    // f_type is a signed long on Linux: the SMB2 and CIFS values arrive sign-extended.
    const auto signExtended = [](unsigned int v) { return static_cast<unsigned long>(static_cast<long>(static_cast<int>(v))); };
    // The types have to be compared in full: 9P (0x01021997) and tmpfs (0x01021994) differ in
    // their last digit alone, yet one is a network and the other is memory.
    const Case cases[] = {
        {"NFS", 0x6969, true},
        {"SMB", 0x517B, true},
        {"CIFS", 0xFF534D42, true},
        {"CIFS sign-extended", signExtended(0xFF534D42u), true},
        {"SMB2", 0xFE534D42, true},
        {"SMB2 sign-extended", signExtended(0xFE534D42u), true},
        {"AFS", 0x5346414F, true},
        {"kAFS", 0x6B414653, true},
        {"Coda", 0x73757245, true},
        {"NCP", 0x564C, true},
        {"Ceph", 0x00C36400, true},
        {"9P", 0x01021997, true},
        {"ext4", 0xEF53, false},
        {"tmpfs", 0x01021994, false},
        {"btrfs", 0x9123683E, false},
        {"xfs", 0x58465342, false},
        {"overlay", 0x794C7630, false},
        {"FAT", 0x4D44, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNetworkFileSystemType(c.type), c.network) << c.name;
}

TEST(DatabaseOpen, FuseMountsAreJudgedByTheirTypeInTheMountTable)
{
    // Lines in the form of Linux's /proc/self/mountinfo: the fifth field is the mount point, and
    // the type follows the lone dash. A space within a mount point is written there as \040 and
    // must be decoded before it is compared with a folder.
    const QByteArray mountinfo =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "28 1 0:30 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 28 0:41 / /home/band rw,nosuid,nodev,relatime shared:20 - fuse.sshfs band@stage:/srv rw,user_id=1000\n"
        "41 40 0:42 / /home/band/local\\040disk rw,relatime - fuse.ntfs-3g /dev/sdb1 rw\n"
        "42 28 0:43 / /mnt/gluster rw,relatime - fuse.glusterfs server:/vol rw\n"
        "43 28 0:44 / /home/bandwagon rw,relatime - ext4 /dev/sdc1 rw\n";
    struct Case {
        const char* folder;
        const char* type;
        bool network;
    };
    // The deepest mount point that holds the folder decides. "/home/band/local disk/Data" lies
    // under "/", "/home/band" and "/home/band/local disk", and the last one gives fuse.ntfs-3g;
    // "/srv/Data" lies under "/" alone and gets ext4.
    const Case cases[] = {
        {"/home/band/Data", "fuse.sshfs", true},
        {"/home/band", "fuse.sshfs", true},
        {"/home/band/local disk/Data", "fuse.ntfs-3g", false},  // a local disk through FUSE
        {"/home/bandwagon/Data", "ext4", false},                // a name that only begins alike
        {"/mnt/gluster/gig", "fuse.glusterfs", true},
        {"/srv/Data", "ext4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(mountTypeOf(c.folder, mountinfo), c.type);
        EXPECT_EQ(isNetworkFuseType(mountTypeOf(c.folder, mountinfo)), c.network);
    }
    // Lines that cannot be read as mounts are passed over, and a folder without any mount gets an
    // empty type.
    EXPECT_EQ(mountTypeOf("/anything", "garbage line\n\n"), "");
    EXPECT_TRUE(isNetworkFuseType("fuse.rclone"));
    // FUSE alone does not make a mount a network share; the part after the dot decides.
    EXPECT_FALSE(isNetworkFuseType("fuse.gocryptfs"));
}

TEST(DatabaseOpen, FailuresAreToldApartAndNameTheFile)
{
    struct Case {
        const char* name;
        std::function<void(const QString& dbFile)> setUp;
        OpenProblem problem;
        int primaryCode;  // the engine's, 0 when told before the engine was asked
        std::function<QString()> causeStart;  // asked once the folder exists
    };
    // Each setUp puts the data folder into one broken state before the opening. The first two are
    // noticed without the engine, hence code 0; the others carry the engine's own code.
    const Case cases[] = {
        {"a folder in the file's place", [](const QString& f) { QDir().mkpath(f); }, OpenProblem::CannotOpen, 0,
         [] { return QString("There is a folder named gigwright.db where the database file should be."); }},
        {"no data folder", [](const QString&) { QDir(g().datapath).removeRecursively(); }, OpenProblem::CannotOpen, 0,
         [] { return "The folder " + QDir::toNativeSeparators(g().datapath) + " does not exist."; }},
        {"not a database",
         [](const QString& f) { gwtest::writeAll(f, QByteArray("the band's old song list, not a database\n").repeated(200)); },
         OpenProblem::NotADatabase, 26, [] { return QString("The file is not a database"); }},
        {"damaged schema",
         [](const QString& f) {
             QString error;
             ASSERT_TRUE(openDatabase(f, &error)) << error;
             ASSERT_TRUE(ensureSchema(&error)) << error;
             // Closing comes before the spoiling so that the log is written back into the file;
             // otherwise a good copy of the page could still be read from the log.
             closeDatabase();
             // Leaving the first 100 bytes whole keeps the file recognisable as a database, so the
             // engine answers 11 (damaged) and not 26 (not a database).
             spoilPage(f, 1, 4096, 100);  // the schema's page after the file header
         },
         OpenProblem::Damaged, 11, [] { return QString("The file has become corrupted."); }},
        // A later file format that this engine may read but not write: the journal mode is refused.
        {"the journal mode refused",
         [](const QString& f) {
             {
                 QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
                 raw.setDatabaseName(f);
                 ASSERT_TRUE(raw.open());
                 // SQLite writes no header until something is stored, so a table is made to have
                 // bytes 18 and 19 there to change.
                 ASSERT_TRUE(QSqlQuery(raw).exec("CREATE TABLE t (x)"));
                 raw.close();
             }
             QSqlDatabase::removeDatabase("raw");
             QFile file(f);
             // Byte 18 is the write version and byte 19 the read version. Raising just the first
             // above 2 leaves the file readable, while every change is refused with code 8,
             // read-only.
             ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(18));
             file.write("\x03");  // the header's write version
         },
         OpenProblem::CannotOpen, 8, [] { return QString("The file can only be read, not changed."); }},
        // A device that takes no byte: what a full disk answers to every write.
        {"a full disk", [](const QString& f) { ASSERT_TRUE(QFile::link("/dev/full", f)); }, OpenProblem::CannotOpen, 13,
         [] { return QString("The disk is full. Make some room on it, then start Gigwright again."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::WorkFolder folder;
        folder.makeFolders();
        const QString file = databasePath();
        c.setUp(file);
        // The full-disk case is a link to /dev/full, which yields zero bytes without end, so its
        // contents can be neither read whole nor compared.
        const bool device = QFileInfo(file).isSymLink();
        const QByteArray before = device ? QByteArray() : gwtest::readAll(file);
        QString error;
        EXPECT_FALSE(openDatabase(file, &error));
        EXPECT_FALSE(databaseOpen());
        const OpenFailure& f = lastOpenFailure();
        EXPECT_EQ(f.problem, c.problem);
        EXPECT_EQ(f.file, nativeFull(file));
        // The low byte of an engine code is the primary code and the higher bits give the detail:
        // 267 is 11 + 256, so 267 & 0xff is 11.
        EXPECT_EQ(f.engineCode & 0xff, c.primaryCode) << f.engineText;
        const QString causeStart = c.causeStart();
        EXPECT_TRUE(f.cause.startsWith(causeStart)) << f.cause;
        EXPECT_TRUE(error.startsWith(f.cause)) << error;
        // Nothing changed on disk.
        if (!device) {
            EXPECT_EQ(gwtest::readAll(file), before);
        }
        // A failed opening must not leave working files beside the database, whichever journal
        // mode was being tried.
        EXPECT_FALSE(QFile::exists(file + "-wal"));
        EXPECT_FALSE(QFile::exists(file + "-journal"));

        // What the error routine receives: the repair question for the first kinds only.
        const ErrorInfo info = openFailureError(f, "OPEN DATABASE gigwright SHARED", "openTheDatabase");
        EXPECT_EQ(info.file, nativeFull(file));
        EXPECT_EQ(info.engineCode, f.engineCode);
        // CannotOpen keeps its own error number and repeats the cause on the message's second
        // line. NotADatabase and Damaged both become TableCorrupt, the number that leads to the
        // repair question.
        if (c.problem == OpenProblem::CannotOpen) {
            EXPECT_EQ(info.number, err::CannotOpen);
            EXPECT_TRUE(info.message.startsWith("Gigwright cannot open its database " + nativeFull(file) + ".\n" + causeStart))
                << info.message;
        } else {
            EXPECT_EQ(info.number, err::TableCorrupt);
            EXPECT_TRUE(info.message.contains("'" + nativeFull(file) + "'")) << info.message;
        }
    }
}

TEST(DatabaseOpen, EngineCodesOfAnOpenAreToldInWords)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    const QString file = databasePath();
    struct Case {
        int code;
        OpenProblem problem;
        const char* causeStart;
    };
    // Extended codes are written as primary code plus detail shifted by 8 bits. The detail can
    // change the wording: plain 8 speaks of a file that can only be read, while 8 | (6 << 8) =
    // 1544 speaks of the working files. A code without words of its own, such as 1, passes on the
    // engine's text.
    const Case cases[] = {
        {26, OpenProblem::NotADatabase, "The file is not a database"},
        {11, OpenProblem::Damaged, "The file has become corrupted."},
        {11 | (1 << 8), OpenProblem::Damaged, "The file has become corrupted."},
        {13, OpenProblem::CannotOpen, "The disk is full."},
        {3, OpenProblem::CannotOpen, "You are not allowed to read and change this file."},
        {8, OpenProblem::CannotOpen, "The file can only be read, not changed."},
        {8 | (6 << 8), OpenProblem::CannotOpen, "The working files gigwright.db-wal and gigwright.db-shm cannot be made"},
        {10 | (18 << 8), OpenProblem::CannotOpen, "The working files gigwright.db-wal and gigwright.db-shm cannot be made"},
        {10, OpenProblem::CannotOpen, "The disk reported an error"},
        {5, OpenProblem::CannotOpen, "Another program has kept it locked for too long."},
        {14, OpenProblem::CannotOpen, "The system would not open it."},
        {1, OpenProblem::CannotOpen, "The database engine answered: something odd."},
    };
    for (const Case& c : cases) {
        // No database is opened here: the code and text are handed in directly, and the last
        // argument tells whether the write-ahead log is in use, which picks the working files to
        // name.
        const OpenFailure f = openFailureFor(file, c.code, "something odd", true);
        EXPECT_EQ(f.problem, c.problem) << c.code;
        EXPECT_TRUE(f.cause.startsWith(c.causeStart)) << c.code << ": " << f.cause;
        EXPECT_EQ(f.file, nativeFull(file));
        EXPECT_EQ(f.engineCode, c.code);
    }
    // With the rollback journal the working file is the journal.
    EXPECT_TRUE(openFailureFor(file, 8 | (6 << 8), "", false).cause.startsWith("The working files gigwright.db-journal cannot be made"));
    // The arguments after the file are the setting, the value wanted and the value the engine gave
    // back; all three appear in the cause.
    const OpenFailure refused = refusedSetting(file, "journal_mode", "wal", "delete");
    EXPECT_EQ(refused.problem, OpenProblem::CannotOpen);
    EXPECT_EQ(refused.cause, "The database engine refused the setting journal_mode = wal (it answered \"delete\"), "
                             "so the data would not be safe.");
}

TEST(DatabaseOpen, CorruptionMetByAStatementNamesTheDatabaseFile)
{
    storetest::DataFolder data;
    const QString file = nativeFull(databasePath());
    const struct {
        int code;
        const char* text;
    } corrupt[] = {{11, "database disk image is malformed"}, {11 | (1 << 8), "malformed (vtab)"}, {26, "file is not a database"}};
    for (const auto& c : corrupt) {
        // The statement's error holds just a code and a text, so the file comes from the program's
        // own database path, which the data folder above sets up.
        const ErrorInfo info = corruptionError(c.code, c.text);
        EXPECT_EQ(info.number, err::TableCorrupt);
        EXPECT_EQ(info.file, file);
        EXPECT_EQ(info.engineCode, c.code);
        EXPECT_EQ(info.message, "Table '" + file + "' has become corrupted: " + c.text);
        // The general translation has to recognise the same three codes and add the file as well,
        // since callers may come in by either way.
        EXPECT_EQ(engineError(c.code, c.text).file, file);
    }
    // An error that is not corruption keeps the engine's text unchanged and names no file.
    const ErrorInfo busy = engineError(5, "database is locked");
    EXPECT_EQ(busy.number, err::FileInUse);
    EXPECT_EQ(busy.file, "");
    EXPECT_EQ(busy.message, "database is locked");
}

TEST(DatabaseOpen, ADamagedTableMetInUseReachesTheErrorRoutineWithTheFile)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    const QString file = databasePath();
    QString error;
    ASSERT_TRUE(openDatabase(file, &error)) << error;
    ASSERT_TRUE(ensureSchema(&error)) << error;
    // One transaction around all the inserts spares a separate commit, with its wait for the disk,
    // for each of the 400 rows.
    storetest::sql("BEGIN");
    for (int i = 1; i <= 400; ++i)
        storetest::sql(QString("INSERT INTO tblSongs (pksongid, songtitle) VALUES (%1, 'Song number %1 with a long enough "
                               "title to fill the pages of the table')")
                           .arg(i));
    storetest::sql("COMMIT");
    // The table and its indexes (the song list is read through a covering index).
    const QStringList roots = storetest::column("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'tblSongs' AND rootpage > 0");
    ASSERT_FALSE(roots.isEmpty());
    closeDatabase();
    // A log left behind would still hold good copies of the pages, and the damage done below could
    // go unseen.
    ASSERT_FALSE(QFile::exists(file + "-wal"));
    // A root page is where every search of a table or index begins, so the damage is met at once.
    // Page 1, which holds the schema, is never among these roots; that is why the opening below
    // still succeeds. Root page 5, for example, is spoiled from byte 16384.
    for (const QString& root : roots)
        spoilPage(file, root.toLongLong());

    ASSERT_TRUE(openDatabase(file, &error)) << "the schema is intact: " << error;
    std::vector<ErrorInfo> raised;
    // The routine holds a reference to "raised", so it is taken away again before the vector ends.
    // Its answer, Continue, lets usetable return false.
    setErrorRoutine([&](const ErrorInfo& info) {
        raised.push_back(info);
        return ErrorAction::Continue;
    });
    {
        // The braces end the workspace before closeDatabase, so no table use outlives the
        // connection.
        Workspace ws;
        EXPECT_FALSE(usetable(ws, "tblSongs"));
    }
    setErrorRoutine({});
    closeDatabase();
    // One damaged table must be reported once, not again for each attempt to read it.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].number, err::TableCorrupt);
    EXPECT_EQ(raised[0].file, nativeFull(file));
    EXPECT_EQ(raised[0].engineCode & 0xff, 11);
    EXPECT_TRUE(raised[0].message.startsWith("Table '" + nativeFull(file) + "' has become corrupted: ")) << raised[0].message;
    EXPECT_EQ(raised[0].routine, "usetable");
}

TEST(DatabaseOpen, StatementResultsOfADamagedDatabaseNameTheFile)
{
    storetest::DataFolder data;
    // Qt carries the engine's code as text in the last argument; SqlResult::from has to go by that
    // "11" to see the corruption.
    QSqlError malformed("", "database disk image is malformed", QSqlError::StatementError, "11");
    const SqlResult r = SqlResult::from(malformed);
    EXPECT_EQ(r.errorNumber, err::TableCorrupt);
    EXPECT_TRUE(r.error.startsWith("Table '" + nativeFull(databasePath()) + "' has become corrupted: ")) << r.error;
}

TEST(DatabaseOpen, AccessTheFileSystemRefusesIsToldClearly)
{
    // The probe runs as an ordinary user (as "nobody" when the tests run as root, who is refused
    // nothing), in a data folder made by this process.
    gwtest::WorkFolder folder;
    folder.makeFolders();
    QString error;
    ASSERT_TRUE(openDatabase(databasePath(), &error)) << error;
    ASSERT_TRUE(ensureSchema(&error)) << error;
    closeDatabase();
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                     | QFile::ReadOther | QFile::ExeOther;
    // Other users need read and execute rights on the outer work folder too, or the probe could
    // not get through to the data folder inside it.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), all));
    // Write-ahead logging makes files beside the database, so opening it needs write access to the
    // folder as well as to the file. The second and third cases take away one of the two each.
    const auto folderOpen = all | QFile::WriteGroup | QFile::WriteOther;
    const auto folderShut = all;  // nobody else may create files in it
    const auto fileOpen = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                          | QFile::ReadOther | QFile::WriteOther;
    const auto fileShut = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QString data = QDir::toNativeSeparators(g().datapath);
    struct Case {
        const char* name;
        QFile::Permissions folder;
        QFile::Permissions file;
        int exitCode;
        QString kind;
        QString said;  // the journal mode after a success, the cause after a failure
    };
    const Case cases[] = {
        {"the folder and the file may be changed", folderOpen, fileOpen, 0, "0", "wal"},
        {"the folder refuses new files", folderShut, fileOpen, 1, "3",
         "Its folder " + data + " does not let Gigwright create files, and Gigwright keeps its working files "
         "(gigwright.db-wal and gigwright.db-shm) beside the database. Ask whoever looks after this computer to let "
         "you change that folder, then start Gigwright again."},
        {"the file may only be read", folderOpen, fileShut, 1, "3",
         "You are not allowed to read and change this file. Ask whoever looks after this computer to give you read "
         "and write access to it, then start Gigwright again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::setPermissions(g().datapath, c.folder));
        ASSERT_TRUE(QFile::setPermissions(databasePath(), c.file));
        QProcess probe;
        // Access rights are checked against the user of a process, so the opening is done by a
        // separate program. It gives its result as the exit code and two output lines: the kind,
        // then the journal mode or the cause.
        probe.start(gwtest::binDir() + "/open_probe", {databasePath()});
        ASSERT_TRUE(probe.waitForFinished(30000));
        const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n');
        EXPECT_EQ(probe.exitCode(), c.exitCode) << probe.readAllStandardError().toStdString();
        // This has to stop the test when the probe printed too little, as lines[1] is read below.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], c.kind);
        EXPECT_EQ(lines[1], c.said);
        // This holds after the successful round too: SQLite removes both files when the last
        // connection closes properly.
        EXPECT_FALSE(QFile::exists(databasePath() + "-wal"));
        EXPECT_FALSE(QFile::exists(databasePath() + "-shm"));
    }
    // The last round leaves the file read-only even for its owner, so both permissions are opened
    // again at the end.
    QFile::setPermissions(g().datapath, folderOpen);
    QFile::setPermissions(databasePath(), fileOpen);
}
