// The index rebuild and pack on small data folders: the chooser's answers, the log of times, the
// repair of the log table, the pack and its disk-space check, and the messages of each failure.

#include "core/scripteddialogs.h"
#include "maintfixture.h"

#include <QFileInfo>

using namespace gw;
using namespace mainttest;

namespace {

const QString kProcs = QStringLiteral("gengigwrightdb.krt");

QStringList tablesOfIndexMetaData()
{
    return {"tblAct", "tblAttach", "tblNextKeys", "tblSetlists", "tblSetSongs", "tblSongs"};
}

QStringList namesOf(const QList<TableListRow>& rows)
{
    QStringList names;
    for (const TableListRow& r : rows)
        names << r.Table_Name;
    return names;
}

struct FreeSpace {
    explicit FreeSpace(qint64 bytes) { setFreeSpaceProbe([bytes](const QString&) { return bytes; }); }
    ~FreeSpace() { setFreeSpaceProbe({}); }
};

void addSongs(int n)
{
    exec("BEGIN");
    QSqlQuery q(database());
    q.prepare("INSERT INTO tblSongs (pksongid, songtitle, artist, lyrics_txt) VALUES (?, ?, 'Artist', ?)");
    for (int i = 1; i <= n; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Song %1").arg(i));
        q.addBindValue(QString(400, QChar('a' + i % 26)));
        ASSERT_TRUE(q.exec());
    }
    exec("COMMIT");
}

} // namespace

TEST(IndexRebuild, AutomaticModeMakesEveryMissingTagAndDropsTagsOfNobody)
{
    MaintFolder folder;
    const QStringList reference = structureDump();
    exec("DROP INDEX songtitle");
    exec("DROP INDEX tblsetsongs_fksetid");
    exec("CREATE INDEX stray ON tblAct (rpt_nme)");
    exec("DROP TRIGGER tblsongs_delete");
    exec("DROP TRIGGER tblact_delete");
    exec("CREATE TRIGGER tblact_delete AFTER DELETE ON tblAct BEGIN SELECT 1; END");
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.tnMode = 2;
    bool chooserShown = false;
    maint.chooser = [&](QList<TableListRow>&, bool&) { chooserShown = true; };
    ASSERT_TRUE(maint.rebuildindexes());
    EXPECT_FALSE(chooserShown);
    EXPECT_TRUE(dialogs->messages().empty());
    QStringList withoutLog;
    for (const QString& line : structureDump()) {
        if (!line.contains("optimizlog"))
            withoutLog << line;
    }
    EXPECT_EQ(withoutLog, reference);
    EXPECT_EQ(namesOf(maint.TableList()), tablesOfIndexMetaData());
    EXPECT_TRUE(dialogs->notices().contains("Rebuilding Table Indexes For: tblSongs"));
    EXPECT_TRUE(dialogs->notices().contains("Rebuilding Tag songtitle For Table tblSongs"));
}

TEST(IndexRebuild, CancelInTheChooserRebuildsNothing)
{
    MaintFolder folder;
    exec("DROP INDEX songtitle");
    const QStringList before = structureDump();
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.chooser = [](QList<TableListRow>& rows, bool&) {
        for (TableListRow& r : rows)
            r.lReindex = false;
    };
    EXPECT_FALSE(maint.rebuildindexes());
    EXPECT_TRUE(dialogs->messages().empty());
    QStringList after;
    for (const QString& line : structureDump()) {
        if (!line.contains("optimizlog"))
            after << line;
    }
    EXPECT_EQ(after, before);
}

TEST(IndexRebuild, OnlyTheTickedTablesAreRebuilt)
{
    MaintFolder folder;
    exec("DROP INDEX songtitle");
    exec("DROP INDEX act_nme");
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.chooser = [](QList<TableListRow>& rows, bool&) {
        for (TableListRow& r : rows)
            r.lReindex = r.Table_Name == "tblAct";
    };
    ASSERT_TRUE(maint.rebuildindexes());
    const QStringList indexes = strings("SELECT name FROM sqlite_master WHERE type = 'index'");
    EXPECT_TRUE(indexes.contains("act_nme"));
    EXPECT_FALSE(indexes.contains("songtitle"));
    EXPECT_EQ(strings("SELECT filename FROM optimizlog WHERE lasttime IS NOT NULL"), QStringList({"tblAct"}));
}

TEST(IndexRebuild, LastOptimizedIsNowForATableNeverOfferedEmptyForOneNeverRebuiltAndTheLogsTimeOtherwise)
{
    MaintFolder folder;
    ScopedScriptedDialogs dialogs;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    {
        dbcmaint maint(databasePath(), kProcs);
        QList<TableListRow> offered;
        maint.chooser = [&](QList<TableListRow>& rows, bool&) {
            offered = rows;
            for (TableListRow& r : rows)
                r.lReindex = false;
        };
        EXPECT_FALSE(maint.rebuildindexes());
        ASSERT_EQ(offered.size(), 6);
        for (const TableListRow& r : offered) {
            EXPECT_TRUE(r.lReindex);
            EXPECT_GE(r.lasttime, start) << r.Table_Name.toStdString();
        }
        // Each table got its log row with an empty time.
        EXPECT_EQ(strings("SELECT COUNT(*) FROM optimizlog WHERE lasttime IS NULL"), QStringList({"6"}));
    }
    exec("UPDATE optimizlog SET lasttime = '2025-03-04T05:06:07' WHERE filename = 'tblSongs'");
    {
        dbcmaint maint(databasePath(), kProcs);
        QList<TableListRow> offered;
        maint.chooser = [&](QList<TableListRow>& rows, bool&) {
            offered = rows;
            for (TableListRow& r : rows)
                r.lReindex = r.Table_Name == "tblSongs";
        };
        ASSERT_TRUE(maint.rebuildindexes());
        for (const TableListRow& r : offered) {
            if (r.Table_Name == "tblSongs")
                EXPECT_EQ(r.lasttime, QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
            else
                EXPECT_FALSE(r.lasttime.isValid()) << r.Table_Name.toStdString();
        }
    }
    const QDateTime stamped = QDateTime::fromString(strings("SELECT lasttime FROM optimizlog WHERE filename = 'tblSongs'").value(0),
                                                    Qt::ISODate);
    EXPECT_GE(stamped, start);
}

TEST(IndexRebuild, ANarrowUnindexedLogTableIsWidenedAndIndexedKeepingItsRows)
{
    MaintFolder folder;
    exec("CREATE TABLE optimizlog (filename TEXT(20) DEFAULT '', lasttime TEXT)");
    exec("INSERT INTO optimizlog VALUES ('tblSongs', '2024-01-02T03:04:05')");
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.tnMode = 2;
    ASSERT_TRUE(maint.rebuildindexes());
    EXPECT_EQ(declaredType("optimizlog", "filename"), "TEXT(25)");
    EXPECT_TRUE(strings("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'optimizlog'").contains("filename"));
    EXPECT_EQ(strings("SELECT COUNT(*) FROM optimizlog"), QStringList({"6"}));
}

TEST(IndexRebuild, PackGivesTheFreedPagesBack)
{
    MaintFolder folder;
    addSongs(2000);
    exec("DELETE FROM tblSongs WHERE pksongid > 100");
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_GT(strings("PRAGMA freelist_count").value(0).toInt(), 100);
    const qint64 before = QFileInfo(folder.dbPath()).size();
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.tnMode = 3;
    ASSERT_TRUE(maint.rebuildindexes());
    EXPECT_TRUE(maint.plPack);
    EXPECT_EQ(strings("PRAGMA freelist_count"), QStringList({"0"}));
    EXPECT_LT(QFileInfo(folder.dbPath()).size(), before / 2);
    EXPECT_EQ(strings("SELECT COUNT(*) FROM tblSongs"), QStringList({"100"}));
    EXPECT_TRUE(dialogs->notices().contains("Removing deleted records from tblSongs--please wait..."));
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST(IndexRebuild, TheHiddenPackOptionOfTheChooserPacks)
{
    MaintFolder folder;
    addSongs(1000);
    exec("DELETE FROM tblSongs");
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.chooser = [](QList<TableListRow>&, bool& pack) {
        EXPECT_FALSE(pack);
        pack = true;
    };
    ASSERT_TRUE(maint.rebuildindexes());
    EXPECT_EQ(strings("PRAGMA freelist_count"), QStringList({"0"}));
}

TEST(IndexRebuild, WithoutRoomForThePackTheTableIsNotPackedButItsTagsAreRebuilt)
{
    struct Mode {
        int mode;
        bool message;
    };
    for (const Mode m : {Mode{1, true}, Mode{3, false}}) {
        SCOPED_TRACE(m.mode);
        MaintFolder folder;
        addSongs(1000);
        exec("DELETE FROM tblSongs");
        exec("DROP INDEX songtitle");
        const qint64 size = QFileInfo(folder.dbPath()).size() + QFileInfo(folder.dbPath() + "-wal").size();
        FreeSpace space(size);  // not more than the files take
        ScopedScriptedDialogs dialogs;
        dbcmaint maint(databasePath(), kProcs);
        maint.tnMode = m.mode;
        maint.chooser = [](QList<TableListRow>&, bool& pack) { pack = true; };
        ASSERT_TRUE(maint.rebuildindexes());
        EXPECT_GT(strings("PRAGMA freelist_count").value(0).toInt(), 0);
        EXPECT_TRUE(strings("SELECT name FROM sqlite_master WHERE type = 'index'").contains("songtitle"));
        if (m.message) {
            ASSERT_EQ(dialogs->messages().size(), 1u);
            const MessageRequest box = dialogs->messages().front();
            EXPECT_EQ(box.text, "There is not enough disk Space to Pack this file");
            EXPECT_EQ(box.title, "");
            EXPECT_EQ(box.icon, MsgIcon::None);
            EXPECT_EQ(box.buttons, MsgButtons::Ok);
        } else {
            EXPECT_TRUE(dialogs->messages().empty());
        }
    }
}

TEST(IndexRebuild, WithoutIndexMetaDataItSaysSoAndChangesNothing)
{
    MaintFolder folder;
    QFile::remove(folder.data("IndexMetaData"));
    exec("DROP INDEX songtitle");
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    EXPECT_FALSE(maint.rebuildindexes());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().front().text, "The Indexing Metadata File Is Not Available. Unable To Rebuild Indexes");
    EXPECT_EQ(dialogs->messages().front().title, "Indexing Error");
    EXPECT_EQ(dialogs->messages().front().icon, MsgIcon::Stop);
    EXPECT_FALSE(strings("SELECT name FROM sqlite_master WHERE type = 'index'").contains("songtitle"));
}

TEST(IndexRebuild, ATagNamedWithAMinusSignIsSkippedWithAWarning)
{
    MaintFolder folder;
    folder.writeData("IndexMetaData", folder.readData("IndexMetaData") + "\nsong-artist | tblSongs | artist | regular\n");
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.tnMode = 2;
    ASSERT_TRUE(maint.rebuildindexes());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest m = dialogs->messages().front();
    EXPECT_EQ(m.text, "Invalid \"Minus\" Character In Tag Name.\nIndex Skipped You Will Need To Create It Manually");
    EXPECT_EQ(m.title, "Reindexer Warning");
    EXPECT_EQ(m.icon, MsgIcon::Information);
    const QStringList indexes = strings("SELECT name FROM sqlite_master WHERE type = 'index'");
    EXPECT_TRUE(indexes.contains("songtitle"));
    EXPECT_FALSE(indexes.contains("song-artist"));
}

TEST(IndexRebuild, ADataFolderWithoutADatabaseGetsAFullStructureCheck)
{
    MaintFolder folder;
    closeDatabase();
    QFile::remove(folder.dbPath());
    QFile::remove(folder.dbPath() + "-wal");
    QFile::remove(folder.dbPath() + "-shm");
    ScopedScriptedDialogs dialogs;
    {
        dbcmaint maint(databasePath(), kProcs);
        EXPECT_TRUE(maint.rebuildindexes());
    }
    EXPECT_FALSE(databaseOpen());  // the object opened it and closed it again
    ASSERT_TRUE(openDatabase(databasePath()));
    for (const QString& table : tablesOfIndexMetaData())
        EXPECT_TRUE(tableExists(table)) << table.toStdString();
    EXPECT_EQ(liveTriggers().size(), 3);
    EXPECT_TRUE(liveIndexes("tblSongs").contains("tblsongs_list"));
}

TEST(IndexRebuild, AMissingStoredProcedureFileIsSaidOnTheStatusLine)
{
    MaintFolder folder;
    QFile::remove(folder.data("gengigwrightdb.krt"));
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.tnMode = 2;
    EXPECT_TRUE(maint.rebuildindexes());
    EXPECT_TRUE(dialogs->notices().contains("Warning! No Procedure File Found!"));
    EXPECT_EQ(liveTriggers().size(), 3);  // the delete rules stay as they were
}

TEST(IndexRebuild, ATableThatHasGoneIsMadeAgainEmptyWithItsTags)
{
    MaintFolder folder;
    exec("DROP TABLE tblAttach");
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    maint.tnMode = 2;
    ASSERT_TRUE(maint.rebuildindexes());
    EXPECT_TRUE(tableExists("tblAttach"));
    EXPECT_EQ(liveIndexes("tblAttach"), QStringList({"fksongid"}));
    EXPECT_EQ(liveTriggers().size(), 3);
}

TEST(IndexRebuild, IstagTellsWhetherATableHasATag)
{
    MaintFolder folder;
    ScopedScriptedDialogs dialogs;
    dbcmaint maint(databasePath(), kProcs);
    EXPECT_TRUE(maint.istag("songtitle", "tblSongs"));
    EXPECT_TRUE(maint.istag("SONGTITLE", "TBLSONGS"));
    EXPECT_FALSE(maint.istag("songtitle", "tblAct"));
    EXPECT_FALSE(maint.istag("nosuchtag", "tblSongs"));
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_FALSE(maint.istag("songtitle"));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest m = dialogs->messages().front();
    EXPECT_EQ(m.text, "No table parameter was passed & no table is currently selected.");
    EXPECT_EQ(m.title, "No Table Specified");
    EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    EXPECT_EQ(m.timeoutMs, 3000);
}
