#pragma once
// The maintenance object of a data folder: the structure check, which brings the library
// (gigwright.db, or the library on the database server the DATABASE setting names) to the
// structure its shipped metadata describes (TableMetaData, IndexMetaData, gengigwrightdb.krt in the
// data folder), and the index rebuild with its optional pack.
//
// The database file is the container: its schema holds the tables, their index tags and the
// delete rules (triggers). Both operations need the data folder to themselves (its use lock taken
// exclusively: the lock file, or the server's use lock), take a copy of gigwright.db before the
// structure check changes anything (a server's library has no file to copy), and make every
// change of one run in one transaction, so that a failure or a killed process leaves the
// database as it was. Messages go through the dialog facade; the table chooser is a window the
// caller supplies.

#include "store/schema/metadata.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace gw {

class ExclusiveUse;

// One row of the table chooser: a table of the index metadata, whether it is to be rebuilt, and
// when its tags were last rebuilt (invalid: never).
struct TableListRow {
    QString Table_Name;
    bool lReindex = true;
    QDateTime lasttime;
};

// Shows the table chooser over the rows and the pack option; returns when it has closed.
using TableChooser = std::function<void(QList<TableListRow>& rows, bool& plPack)>;

// Free bytes on the file system of a folder (tests replace it; empty: ask the file system).
using FreeSpaceProbe = std::function<qint64(const QString& folder)>;
void setFreeSpaceProbe(FreeSpaceProbe probe);
qint64 freeSpaceOf(const QString& folder);

// The name of the copy of gigwright.db the structure check takes before it changes anything.
inline constexpr const char* kPrecheckCopy = "gigwright-precheck.db";
// The maintenance log in the data folder: what the check changed, and why it stopped.
inline constexpr const char* kMaintLog = "dbcmaint.log";

class dbcmaint {
public:
    // tcDBCName: the full path of gigwright.db; tcStoredProcFile: the delete rules' file name.
    dbcmaint(const QString& tcDBCName, const QString& tcStoredProcFile);
    ~dbcmaint();
    dbcmaint(const dbcmaint&) = delete;
    dbcmaint& operator=(const dbcmaint&) = delete;

    QString dbcname;         // gigwright
    QString datapath;        // the data folder, ending in a separator
    QString storedprocfile;  // gengigwrightdb.krt
    QString cOldDefa;        // the current folder when the object was made

    // Run mode of the rebuild: 1 interactive (chooser, disk-space messages), 2 automatic (all
    // tables), 3 automatic with pack. 0: not set, taken as 1.
    int tnMode = 0;
    bool plPack = false;
    TableChooser chooser;

    bool checktablestructures();
    // The tables as the check sees them; filled from the data folder's files.
    bool rebuildindexes(bool tlDeleteIndex = true);

    // Parts of the work, also for tests. Each runs on the open database.
    bool maketable(const QString& tcTable);
    bool checktriggers(const QString& tcTableName);
    void addfieldcomments();
    bool rebuildstoredprocs();
    // True when the table has an index tag of that name. Without a table it says so and is false.
    bool istag(const QString& tcTagName, const QString& tcTable = {});

    // The structure the data folder's files describe: TableMetaData, with the record numbers
    // this release gives its tables where an older file names none. False with the reason.
    bool readTableMetaData(QList<TableMeta>* tables, QString* why) const;

    // The rows of the last rebuild's table chooser.
    const QList<TableListRow>& TableList() const { return m_tableList; }

private:
    bool takeExclusive();
    bool openTheDatabase();
    bool copyBeforeChange(QString* why);
    bool checkFields(const QList<TableMeta>& tables, bool* cancelled);
    bool stopped(const QString& text);
    void log(const QStringList& lines) const;
    QString metaPath(const char* name) const;

    // Index rebuild steps (indexrebuild.cpp).
    bool repairOptimizlog(QString* why);
    bool fillTableList(const QStringList& tables, QString* why);
    bool rebuildTags(const QList<TableMeta>& tables, const QList<IndexMeta>& indexes, QString* why);
    bool readIndexMetaData(const QList<TableMeta>& tables, QList<IndexMeta>* indexes, QStringList* skipped,
                           QString* why) const;
    bool packDatabase();
    bool packOnServer();
    bool loadTriggers(QList<TriggerMeta>* triggers, const QList<TableMeta>& tables, bool* found) const;

    QList<TableListRow> m_tableList;
    QStringList m_skippedTags;  // "table|tag" of tags the rebuild cannot make
    std::unique_ptr<ExclusiveUse> m_exclusive;
    bool m_openedHere = false;
    bool m_checking = false;
};

// After an installation: the data folder's metadata files (TableMetaData, IndexMetaData, the
// stored-procedure file) made equal to the ones this release ships, so that the structure check
// compares with this release's structure. False when a file could not be written.
bool installShippedMetadata(const QString& folder);

// The date and time text optimizlog keeps (YYYY-MM-DDTHH:MM:SS).
QString optimizlogTime(const QDateTime& when);

} // namespace gw
