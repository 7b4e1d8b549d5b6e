#pragma once
// What the backup program does, without its window: a backup of the working folder's data into
// one verified .zip, and a restore from such an archive. Both run in the working folder (the
// folder holding GIGWRIGHT.INI) and read where its folders are from that file.

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace gw::safecopy {

// The folders and files of one working folder, as its settings file names them.
struct Places {
    QString working;      // with a trailing '/'
    QString settings;     // GIGWRIGHT.INI ("" when there is none)
    QString data;         // the data folder (gigwright.db)
    QString reports;
    QString attachments;
    QString library;      // the DATABASE setting: "" for gigwright.db, else the server's library

    QString database() const { return data + QStringLiteral("/gigwright.db"); }
};
Places placesOf(const QString& workingFolder);

// Told what is being done and how far it has come (done of total); returning false cancels.
using Progress = std::function<bool(const QString& step, qint64 done, qint64 total)>;

struct Result {
    bool ok = false;
    bool cancelled = false;
    QString archive;      // the archive written (backup) or read (restore)
    QString keptCopy;     // restore: where the data as it was before now is
    QString error;        // why it failed, in words for the user
    QMap<QString, qint64> rows;  // rows per table of the database saved or restored
};

// "gigwright-backup-YYYYMMDD-HHMMSS.zip"
QString backupFileName(const QDateTime& when);

// Archives are checked on every restore: the entries' checksums, the database's integrity and
// its row counts against the list the backup wrote. Without deep only the checksums and the list
// are read (the backup checks its copy of the database before it archives it).
struct ArchiveCheck {
    bool ok = false;
    QString error;
    QStringList entries;
    bool hasAttachments = false;
    bool onServer = false;  // the archive holds a library of a server (a dump), not gigwright.db
    QMap<QString, qint64> rows;
};
ArchiveCheck checkArchive(const QString& archive, const Progress& progress = {}, bool deep = true);

// A consistent copy of the database (other copies of Gigwright may go on writing meanwhile; a
// library on a server is dumped with pg_dump while no other copy uses it, in place of the file),
// the settings file, the data folder's other files, the layouts and, with attachments, the
// attachments folder, written into folder and verified before it gets its name.
Result makeBackup(const Places& places, const QString& folder, bool attachments, const Progress& progress = {},
                  const QDateTime& when = QDateTime::currentDateTime());

// Checks the archive, keeps the current data as "Before restore YYYYMMDD-HHMMSS" in the working
// folder, then puts the archive's files in place, the database in one step. Needs the data
// folder to itself: no other copy of Gigwright may be running on it. A backup of a library on a
// server is restored into the server's library (pg_restore, one transaction); an archive of the
// other kind of library than the working folder's is refused.
Result restoreBackup(const Places& places, const QString& archive, const Progress& progress = {},
                     const QDateTime& when = QDateTime::currentDateTime());

// The folder backups went to last ("" when none), remembered in the settings file.
QString lastBackupFolder(const Places& places);
void rememberBackupFolder(const Places& places, const QString& folder);

} // namespace gw::safecopy
