/*
 * Writes the working folder's library, layouts, settings and, if asked, attachments into one zip
 * archive, checks such archives, and puts one back. A Places, worked out from the settings file,
 * tells the backup and the restore where the data lies, and whether the library is a local
 * database file or on a server. A backup works from a copy of the library and gives the archive
 * its final name only after checkArchive has passed it. A restore checks the archive, takes
 * exclusive use, keeps the present data in a folder of its own, unpacks, and only then replaces
 * the library first and the other files after it. Progress callbacks can cancel up to the point
 * where replacing begins, and the Result carries the outcome.
 */
#include "programs/safecopy/safecopyjob.h"

#include "programs/safecopy/serverlibrary.h"
#include "programs/safecopy/ziparchive.h"
#include "shell/inifile.h"
#include "shell/inimgr.h"
#include "store/connection/databasesetting.h"
#include "store/schema/dbfiles.h"
#include "store/postgres/serverdump.h"
#include "store/connection/uselock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <future>
#include <memory>
#include <cstdio>
#include <functional>

namespace gw::safecopy {

namespace {

const QString kSection = QStringLiteral("GIGWRIGHT");
const QString kSafecopySection = QStringLiteral("SAFECOPY");
// checkArchive refuses an archive without an entry of this name, so changing it would shut out the
// backups already made.
const QString kManifest = QStringLiteral("gigwright-backup.txt");
const QString kDatabaseEntry = QStringLiteral("Data/gigwright.db");
// A library on a server, in pg_dump's custom format, in the database file's place.
const QString kServerDumpEntry = QStringLiteral("Data/gigwright.dump");
const QString kSettingsEntry = QStringLiteral("GIGWRIGHT.INI");
// The leading dot keeps unfinished archives apart from finished ones, whose names begin with
// "gigwright-backup-". makeBackup deletes leftovers by this prefix, so it must never match a
// finished backup.
const QString kPartialPrefix = QStringLiteral(".gigwright-backup-");

// Places::working and the backup's target folder end in a slash, so file names are appended to
// them directly.
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The data, reports and attachments folders carry no slash at the end, and the code that joins
// names to them adds one. The size test leaves the root "/" as it is instead of making it empty.
QString withoutSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Answers whether to go on: without a callback the answer is yes, and a callback that returns
// false asks to cancel.
bool tell(const Progress& progress, const QString& step, qint64 done, qint64 total)
{
    return !progress || progress(step, done, total);
}

// The files of a folder and its subfolders, as names relative to it; hidden files (work files of
// the programs) and the database's own files are left out.
QStringList filesUnder(const QString& folder, bool dataFolder)
{
    QStringList names;
    // A folder that does not exist counts as empty, so a working folder without layouts or
    // attachments can still be backed up.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return names;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        // The first test finds a dot at the start of the name, the second one at any deeper level:
        // "a/.tmp/b" is left out because of "/.".
        if (relative.startsWith(QLatin1Char('.')) || relative.contains(QStringLiteral("/.")))
            continue;
        if (dataFolder) {
            // The whole relative name is compared, so only files directly in the data folder are
            // left out: "gigwright.db-wal" is skipped, but "old/gigwright.db" is kept as an
            // ordinary file. The library travels separately, as a consistent copy or a dump.
            const QString lower = relative.toLower();
            if (lower == QLatin1String("gigwright.db") || lower.startsWith(QLatin1String("gigwright.db-"))
                || lower == QLatin1String("gigwright.lock") || lower == QLatin1String("gigwright.dump"))
                continue;
        }
        if (it.fileInfo().isFile())
            names.append(relative);
    }
    // Sorting makes the order of the entries independent of the order in which the file system
    // lists them.
    names.sort();
    return names;
}

// Writes one "key=value" line for each fact below a fixed title line. readManifest reads this form
// back, so the two must change together; it passes over the "made" line.
QByteArray manifestText(const QMap<QString, qint64>& rows, bool attachments, const QDateTime& when)
{
    QByteArray text = "Gigwright backup\n";
    text += "made=" + when.toString(Qt::ISODate).toUtf8() + '\n';
    text += QByteArray("attachments=") + (attachments ? "yes" : "no") + '\n';
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        text += "rows." + it.key().toUtf8() + '=' + QByteArray::number(it.value()) + '\n';
    return text;
}

// A file that cannot be opened reads as empty, which readManifest then refuses because the title
// line is missing.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds to *rows and sets *attachments only when that line is present, so the caller must start
// both with sensible values. The first line must match the title exactly.
bool readManifest(const QByteArray& text, QMap<QString, qint64>* rows, bool* attachments)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.value(0) != "Gigwright backup")
        return false;
    for (const QByteArray& line : lines) {
        // The first equals sign divides the line; the title and the empty piece after the last
        // line break have none and are passed over. From "rows.songs=12" come the key "songs",
        // after the five characters of "rows.", and the count 12.
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(eq));
        const QByteArray value = line.mid(eq + 1);
        if (key == QLatin1String("attachments"))
            *attachments = value == "yes";
        else if (key.startsWith(QLatin1String("rows.")))
            rows->insert(key.mid(5), value.toLongLong());
    }
    return true;
}

// An archive's entry names come from outside: only names under the known folders, with no way
// out of them, are ever written to disk.
bool safeEntryName(const QString& name)
{
    // Refuses absolute names, backslashes and colons, which some systems read as separators or
    // drive letters, and names ending in a slash, which stand for folders.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char(':')) || name.endsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // Looks at each part by itself: "Data/../x" is refused for its second part and "Data//x" for
    // its empty one, while a file called "a..b" passes.
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    // At the top level only the settings file and the manifest are accepted; any other file must
    // lie in one of the three folders below.
    if (parts.size() == 1)
        return name == kSettingsEntry || name == kManifest;
    const QString top = parts.first();
    return top == QLatin1String("Data") || top == QLatin1String("Reports") || top == QLatin1String("Attachments");
}

// Where an entry of the archive belongs in this working folder.
QString targetOf(const Places& places, const QString& entry)
{
    // The settings go back to the file that placesOf found; a working folder that has none gets a
    // new one under the standard name.
    if (entry == kSettingsEntry)
        return places.settings.isEmpty() ? places.working + kSettingsEntry : places.settings;
    // Splits at the first slash only, so "Data/a/b.txt" becomes "Data" and "a/b.txt" and keeps its
    // subfolder. The last return takes any other folder for Attachments, which is right only
    // because safeEntryName has let just three folder names through.
    const int slash = entry.indexOf(QLatin1Char('/'));
    const QString top = entry.left(slash);
    const QString rest = entry.mid(slash + 1);
    if (top == QLatin1String("Data"))
        return places.data + QLatin1Char('/') + rest;
    if (top == QLatin1String("Reports"))
        return places.reports + QLatin1Char('/') + rest;
    return places.attachments + QLatin1Char('/') + rest;
}

// Replaces target by staged in one rename where both are on one file system; otherwise through
// a copy beside the target, renamed over it.
bool replaceFile(const QString& staged, const QString& target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // EXDEV means that the two paths are on different file systems, where a rename cannot work.
    // Any other error would hinder the copy as well, or has a cause that copying does not cure, so
    // it ends the attempt.
    if (errno != EXDEV)
        return false;
    // The copy lies in the target's own folder, so the second rename stays within one file system
    // and the target never shows a half-written file. The leading dot makes filesUnder pass over
    // it.
    const QString beside = QFileInfo(target).absolutePath() + QStringLiteral("/.restore-") + QFileInfo(target).fileName();
    // QFile::copy does not overwrite, so a copy left from an earlier attempt has to go first.
    QFile::remove(beside);
    if (!QFile::copy(staged, beside))
        return false;
    return std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(target).constData()) == 0;
}

// Stops at the first file that fails and leaves what it has copied so far; keepDataAsItIs removes
// the whole folder then. An existing target also counts as a failure, because QFile::copy does not
// overwrite.
bool copyTree(const QString& from, const QString& to, const QStringList& names)
{
    for (const QString& name : names) {
        const QString target = to + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(from + QLatin1Char('/') + name, target))
            return false;
    }
    return true;
}

// True when the working folder's library is on a server, with its setting.
bool serverLibraryOf(const Places& places, DatabaseSetting* setting)
{
    // Parsing comes first, because onServer looks at the setting that it fills in.
    return parseDatabaseSetting(places.library, setting) && setting->onServer();
}

// Keeps the data as it is now in a folder "Before restore <when>" of the working folder: the
// library (by keepLibrary, into the copy's data folder), the data folder's other files, the
// layouts, the settings and, when the archive brings attachments, the attachments. Answers the
// folder, or "" (with nothing left behind) when any of it could not be kept.
QString keepDataAsItIs(const Places& places, const QDateTime& when, bool attachments,
                       const std::function<bool(const QString&, QString*)>& keepLibrary, QString* error)
{
    const QString kept = places.working + QStringLiteral("Before restore ") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString dataCopy = kept + QStringLiteral("/Data");
    // The folder must exist before keepLibrary writes into it. From here each step runs only if
    // the ones before it succeeded, so a single failure means that no kept copy is reported.
    bool ok = QDir().mkpath(dataCopy) && keepLibrary(dataCopy, error);
    // With true, filesUnder leaves out the database and its companions, which keepLibrary has
    // already dealt with.
    ok = ok && copyTree(places.data, dataCopy, filesUnder(places.data, true));
    ok = ok && copyTree(places.reports, kept + QStringLiteral("/Reports"), filesUnder(places.reports, false));
    if (ok && !places.settings.isEmpty())
        ok = QFile::copy(places.settings, kept + QLatin1Char('/') + kSettingsEntry);
    if (ok && attachments)
        ok = copyTree(places.attachments, kept + QStringLiteral("/Attachments"), filesUnder(places.attachments, false));
    if (ok)
        return kept;
    QDir(kept).removeRecursively();
    return {};
}

// Unpacks every file of the archive (but its manifest) into the staging folder, the library's
// entry to `libraryStaged`; every other file is listed in *moves with the place it is to take.
bool unpackEntries(ZipReader& zip, const ArchiveCheck& check, const Places& places, const QTemporaryDir& staging,
                   const QString& libraryEntry, const QString& libraryStaged, QList<QPair<QString, QString>>* moves)
{
    if (!zip.ok())
        return false;
    for (const QString& entry : check.entries) {
        if (entry == kManifest)
            continue;
        // The library may be staged outside the staging folder: a restore of a file library puts
        // it in the data folder, beside the database it is to replace.
        const QString staged = entry == libraryEntry ? libraryStaged : staging.filePath(entry);
        QDir().mkpath(QFileInfo(staged).absolutePath());
        if (!zip.extract(entry, staged))
            return false;
        // The library is not listed, because the callers put it in place themselves, before any of
        // the other files.
        if (entry != libraryEntry)
            moves->append({staged, targetOf(places, entry)});
    }
    return true;
}

QString inUseText()
{
    return QStringLiteral("Another copy of Gigwright is using the data folder. Close every copy of Gigwright and try again.");
}

} // namespace

// Each folder comes from the settings file, or is a subfolder of the working folder when its key
// is missing or empty. Without a settings file the text stays empty, so the three folders take
// their fallbacks.
Places placesOf(const QString& workingFolder)
{
    Places places;
    places.working = withSlash(QDir(workingFolder).absolutePath());
    places.settings = ini::findOnDisk(places.working + kSettingsEntry);
    QString text;
    ini::Charset charset = ini::Charset::Utf8;
    if (!places.settings.isEmpty())
        ini::readText(places.settings, &text, &charset);
    const auto folder = [&](const char* key, const char* fallback) {
        QString value = ini::readValue(text, kSection, QString::fromLatin1(key));
        if (value.isEmpty())
            value = places.working + QString::fromLatin1(fallback);
        return withoutSlash(QDir::fromNativeSeparators(value));
    };
    places.data = folder("DATAPATH", "Data");
    places.reports = folder("REPTPATH", "Reports");
    places.attachments = folder("ATTACHPATH", "Attachments");
    places.library = ini::readValue(text, kSection, databaseSettingKey());
    return places;
}

// The time runs from year to second with fixed widths, so sorting the names also sorts the backups
// by age.
QString backupFileName(const QDateTime& when)
{
    return QStringLiteral("gigwright-backup-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".zip");
}

// Goes from cheap to costly checks: the names, the required entries, the checksums, the manifest
// and, only when deep, the library itself. The first failure ends it with an error and ok left
// unset.
ArchiveCheck checkArchive(const QString& archive, const Progress& progress, bool deep)
{
    ArchiveCheck check;
    ZipReader zip(archive);
    if (!zip.ok()) {
        check.error = QStringLiteral("The file %1 is not a backup that can be read (%2).")
                          .arg(QDir::toNativeSeparators(archive), zip.error());
        return check;
    }
    check.entries = zip.entries();
    // The names are judged before anything is unpacked, since later steps turn them into paths on
    // disk.
    for (const QString& entry : check.entries) {
        if (!safeEntryName(entry)) {
            check.error = QStringLiteral("The backup holds a file that does not belong in a backup: %1").arg(entry);
            return check;
        }
    }
    check.onServer = check.entries.contains(kServerDumpEntry);
    if ((!check.entries.contains(kDatabaseEntry) && !check.onServer) || !check.entries.contains(kManifest)) {
        check.error = QStringLiteral("The file %1 is not a Gigwright backup.").arg(QDir::toNativeSeparators(archive));
        return check;
    }
    if (!zip.verify([&](int done, int total) { return tell(progress, QStringLiteral("Checking the backup"), done, total); })) {
        check.error = QStringLiteral("The backup is damaged: %1").arg(zip.error());
        return check;
    }
    // Takes the unpacked manifest and library, and is deleted with its contents on every return
    // below.
    QTemporaryDir temp;
    const QString manifest = temp.filePath(kManifest);
    const QString db = temp.filePath(QStringLiteral("gigwright.db"));
    QMap<QString, qint64> listed;
    if (!zip.extract(kManifest, manifest) || !readManifest(readFile(manifest), &listed, &check.hasAttachments)) {
        check.error = QStringLiteral("The backup's list of contents cannot be read.");
        return check;
    }
    // The shallow check serves makeBackup, which examines the copied library itself; the row
    // counts are then taken from the manifest without counting again.
    if (!deep) {
        check.rows = listed;
        check.ok = true;
        return check;
    }
    if (check.onServer) {
        // A dump is checked by the server's restore program reading its whole table of contents;
        // its rows are counted where it is restored.
        const QString dump = temp.filePath(QStringLiteral("gigwright.dump"));
        QString why;
        if (!zip.extract(kServerDumpEntry, dump)) {
            check.error = QStringLiteral("The backup's database cannot be read: %1").arg(zip.error());
            return check;
        }
        if (!isServerDump(dump, &why)) {
            check.error = QStringLiteral("The backup's database is damaged: %1").arg(why);
            return check;
        }
        check.rows = listed;
        check.ok = true;
        return check;
    }
    if (!zip.extract(kDatabaseEntry, db)) {
        check.error = QStringLiteral("The backup's database cannot be read: %1").arg(zip.error());
        return check;
    }
    const IntegrityReport integrity = checkIntegrity(db);
    if (!integrity.ok) {
        check.error = QStringLiteral("The backup's database is damaged: %1").arg(integrity.detail);
        return check;
    }
    check.rows = countRows(db);
    // The maps must agree in their table names as well as in their counts, so a table that stands
    // on one side only is a mismatch too.
    if (check.rows != listed) {
        check.error = QStringLiteral("The backup's database does not hold the rows its list of contents names.");
        return check;
    }
    check.ok = true;
    return check;
}

// Copies the library, writes the archive under a partial name, checks both, and renames it last. A
// cancelled run comes back with cancelled set, ok unset and an empty error.
Result makeBackup(const Places& places, const QString& folder, bool attachments, const Progress& progress,
                  const QDateTime& when)
{
    Result result;
    const QString target = withSlash(QDir(folder).absolutePath());
    if (!QDir().mkpath(target) || !QFileInfo(target).isWritable()) {
        result.error = QStringLiteral("The folder %1 cannot be written to.").arg(QDir::toNativeSeparators(target));
        return result;
    }
    DatabaseSetting server;
    const bool onServer = serverLibraryOf(places, &server);
    // A missing database file is an error here, so that a wrong working folder does not yield a
    // backup without a library.
    if (!onServer && !QFileInfo(places.database()).isFile()) {
        result.error = QStringLiteral("There is no database to back up in %1.").arg(QDir::toNativeSeparators(places.data));
        return result;
    }
    // A library on a server is dumped while no other copy of Gigwright uses it; the lock is held
    // until the archive is written.
    std::unique_ptr<ServerLibrary> library;
    if (onServer) {
        library = std::make_unique<ServerLibrary>(server);
        if (!library->connected()) {
            result.error = QStringLiteral("The database could not be copied: %1").arg(library->error());
            return result;
        }
        if (!library->exclusive()) {
            result.error = inUseText();
            return result;
        }
    }
    // What an earlier run that was cut off left behind.
    for (const QString& stale : QDir(target).entryList({kPartialPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        QFile::remove(target + stale);

    // Both names lie in the same folder, so the last step is a plain rename. Until then only the
    // dotted partial name exists, and a run that is cut off leaves nothing that looks like a
    // finished backup.
    const QString finalName = target + backupFileName(when);
    const QString partial = target + kPartialPrefix + backupFileName(when) + QStringLiteral(".partial");
    // Holds the copy of the library. It is declared before the future and the archive writer, so
    // it outlives both while they read the copy.
    QTemporaryDir temp;
    const QString copy = temp.filePath(onServer ? QStringLiteral("gigwright.dump") : QStringLiteral("gigwright.db"));
    if (!tell(progress, QStringLiteral("Copying the database"), 0, 3)) {
        result.cancelled = true;
        return result;
    }
    QString error;
    if (onServer ? !library->dump(copy, &error) : !copyDatabase(places.database(), copy, &error, false)) {
        result.error = QStringLiteral("The database could not be copied: %1").arg(error);
        return result;
    }
    // The copy is checked while the archive is written from it: the archive's checksums then tie
    // the archived bytes to the checked copy. A dump is read through by the server's restore
    // program instead.
    result.rows = onServer ? library->rows() : countRows(copy);
    // A file library is checked in a thread of its own while the archive is written. The deferred
    // form starts no thread: a dump is checked only when copyChecked asks for the result. The path
    // is captured by value, so the thread does not depend on this function's variables.
    auto checked = std::async(onServer ? std::launch::deferred : std::launch::async, [copy, onServer] {
        if (!onServer)
            return checkIntegrity(copy);
        IntegrityReport report;
        report.opened = report.ok = isServerDump(copy, &report.detail);
        return report;
    });
    // Waits for the check to end and turns a bad verdict into the error. It may be called once
    // only, because get() empties the future.
    const auto copyChecked = [&]() -> bool {
        const IntegrityReport integrity = checked.get();
        if (!integrity.ok) {
            result.error = QStringLiteral("The database is damaged; it was not backed up: %1").arg(integrity.detail);
            return false;
        }
        return true;
    };

    {
        // The block ends the writer's life before checkArchive opens the same file for reading.
        ZipWriter zip(partial);
        // The database is stored as it is: compressing a large library would take longer than
        // everything else together; the other files shrink well.
        bool ok = zip.ok() && zip.addFile(onServer ? kServerDumpEntry : kDatabaseEntry, copy, false);
        if (ok && !places.settings.isEmpty())
            ok = zip.addFile(kSettingsEntry, places.settings);
        // Once ok is false, the remaining names are run through without adding anything, and the
        // error is reported once below.
        for (const QString& name : filesUnder(places.data, true))
            ok = ok && zip.addFile(QStringLiteral("Data/") + name, places.data + QLatin1Char('/') + name);
        for (const QString& name : filesUnder(places.reports, false))
            ok = ok && zip.addFile(QStringLiteral("Reports/") + name, places.reports + QLatin1Char('/') + name);
        if (attachments) {
            for (const QString& name : filesUnder(places.attachments, false))
                ok = ok && zip.addFile(QStringLiteral("Attachments/") + name, places.attachments + QLatin1Char('/') + name, false);
        }
        // The counts come from the copied or dumped library, not from a later look at the live
        // one, so they match what the archive holds.
        ok = ok && zip.addText(kManifest, manifestText(result.rows, attachments, when));
        if (!ok) {
            result.error = QStringLiteral("The backup could not be written: %1").arg(zip.error());
            // The check may still be reading the copy, which disappears with the temporary folder
            // on return.
            checked.wait();
            return result;
        }
        // Writing fills the middle third of the scale: a fraction of 0.5 gives 1500 of 3000.
        // Copying stood at 0 of 3, and the final check covers 2000 to 3000.
        if (!zip.commit([&](double fraction) {
                return tell(progress, QStringLiteral("Writing the backup"), 1000 + qint64(fraction * 1000), 3000);
            })) {
            // Cancelling is told from a real failure by the writer's text alone, so that wording
            // must stay the same on both sides. The error is then emptied, and safecopy's batch
            // mode reports an empty error as cancelled.
            result.cancelled = zip.error() == QLatin1String("Cancelled.");
            result.error = result.cancelled ? QString() : QStringLiteral("The backup could not be written: %1").arg(zip.error());
            QFile::remove(partial);
            checked.wait();
            return result;
        }
    }
    if (!copyChecked()) {
        QFile::remove(partial);
        return result;
    }
    // Maps the check's own count to the last third: 5 of 10 entries give 2000 + 5000 / 10 = 2500.
    // qMax avoids a division by zero when the total is 0.
    const ArchiveCheck check = checkArchive(partial, [&](const QString&, qint64 done, qint64 total) {
        return tell(progress, QStringLiteral("Checking the backup"), 2000 + done * 1000 / qMax<qint64>(1, total), 3000);
    }, false);
    if (!check.ok) {
        QFile::remove(partial);
        // checkArchive puts the reader's message at the end of its own sentence, so only the
        // ending can be compared here.
        result.cancelled = check.error.endsWith(QStringLiteral("Cancelled."));
        result.error = result.cancelled ? QString() : check.error;
        return result;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(finalName).constData()) != 0) {
        QFile::remove(partial);
        result.error = QStringLiteral("The backup could not be given its name %1.").arg(QDir::toNativeSeparators(finalName));
        return result;
    }
    // The answer is ignored, because the backup already has its final name and there is nothing
    // left to cancel.
    tell(progress, QStringLiteral("Done"), 3000, 3000);
    result.ok = true;
    result.archive = finalName;
    return result;
}

namespace {

// The restore of a server's library: the library as it is now is dumped into the kept folder with
// the data folder's files, then the archive's dump replaces the library in one transaction of the
// server, and the archive's files take their places.
Result restoreServerBackup(const Places& places, const DatabaseSetting& server, const QString& archive,
                           const ArchiveCheck& check, const Progress& progress, const QDateTime& when)
{
    Result result;
    result.archive = archive;
    // Held to the end: no copy of Gigwright may use the library while it is replaced.
    const ServerLibrary library(server);
    if (!library.connected()) {
        result.error = QStringLiteral("The library on the database server cannot be reached, so nothing was restored. %1")
                           .arg(library.error());
        return result;
    }
    if (!library.exclusive()) {
        result.error = inUseText();
        return result;
    }
    // Up to this point nothing has been written, so cancelling leaves no trace; the later cancel
    // points leave the kept copy in place.
    if (!tell(progress, QStringLiteral("Keeping the data as it is now"), 0, 3)) {
        result.cancelled = true;
        return result;
    }
    QString error;
    const QString kept = keepDataAsItIs(places, when, check.hasAttachments, [&](const QString& dataCopy, QString* why) {
        return library.dump(dataCopy + QStringLiteral("/gigwright.dump"), why);
    }, &error);
    if (kept.isEmpty()) {
        result.error = QStringLiteral("The data as it is now could not be kept, so nothing was restored. %1").arg(error);
        return result;
    }
    // Set as soon as the copy exists, so a later failure or cancellation still tells the caller
    // where it is.
    result.keptCopy = kept;

    if (!tell(progress, QStringLiteral("Unpacking the backup"), 1, 3)) {
        result.cancelled = true;
        return result;
    }
    // Lies in the working folder, so that moving files to places on the same file system is a
    // single rename. It deletes itself, with whatever is left in it, on every return.
    QTemporaryDir staging(places.working + QStringLiteral(".gigwright-restore-XXXXXX"));
    const QString stagedDump = staging.filePath(kServerDumpEntry);
    ZipReader zip(archive);
    QList<QPair<QString, QString>> moves;  // staged file, its place
    const bool ok = staging.isValid() && unpackEntries(zip, check, places, staging, kServerDumpEntry, stagedDump, &moves);
    if (!ok) {
        result.error = QStringLiteral("The backup could not be unpacked; nothing was restored. %1").arg(zip.error());
        return result;
    }
    // The last chance to cancel: once the library has been replaced, stopping would leave it with
    // files of another state.
    if (!tell(progress, QStringLiteral("Putting the backup in place"), 2, 3)) {
        result.cancelled = true;
        return result;
    }
    // The library goes first because it is the step that can fail as a whole; if it does, no other
    // file has been touched.
    if (!library.restore(stagedDump, &error)) {
        result.error = QStringLiteral("The restored database could not be put in place; nothing was restored. %1").arg(error);
        return result;
    }
    QStringList failed;
    // A file that fails does not stop the others. The names are collected, and the result is then
    // not ok although the library is already the restored one.
    for (const auto& move : moves) {
        if (!replaceFile(move.first, move.second))
            failed.append(QDir::toNativeSeparators(move.second));
    }
    result.rows = library.rows();
    if (!failed.isEmpty()) {
        result.error = QStringLiteral("The database was restored, but these files could not be: %1")
                           .arg(failed.join(QStringLiteral(", ")));
        return result;
    }
    tell(progress, QStringLiteral("Done"), 3, 3);
    result.ok = true;
    return result;
}

} // namespace

Result restoreBackup(const Places& places, const QString& archive, const Progress& progress, const QDateTime& when)
{
    Result result;
    result.archive = archive;
    const ArchiveCheck check = checkArchive(archive, progress);
    if (!check.ok) {
        result.error = check.error;
        return result;
    }
    DatabaseSetting server;
    const bool onServer = serverLibraryOf(places, &server);
    // A dump cannot take the place of a database file, nor a file that of a server's library, so
    // the kinds must match before anything is locked or copied.
    if (check.onServer != onServer) {
        result.error = onServer ? QStringLiteral("The backup holds a library in the file gigwright.db, and the library of "
                                                 "this working folder is on a database server: nothing was restored.")
                                : QStringLiteral("The backup holds a library of a database server, and the library of "
                                                 "this working folder is the file gigwright.db: nothing was restored.");
        return result;
    }
    if (onServer)
        return restoreServerBackup(places, server, archive, check, progress, when);
    // Held to the end: no copy of Gigwright may open the data while it is replaced.
    ExclusiveUse use(nullptr, useLockPath(places.data));
    if (!use.granted()) {
        result.error = inUseText();
        return result;
    }
    if (!tell(progress, QStringLiteral("Keeping the data as it is now"), 0, 3)) {
        result.cancelled = true;
        return result;
    }

    // The data as it is now, kept in the working folder.
    QString error;
    // A working folder without a database file has nothing to keep, and the callback then answers
    // true, so a backup can also be restored into an empty folder.
    const QString kept = keepDataAsItIs(places, when, check.hasAttachments, [&](const QString& dataCopy, QString* why) {
        return !QFileInfo(places.database()).isFile()
            || copyDatabase(places.database(), dataCopy + QStringLiteral("/gigwright.db"), why);
    }, &error);
    if (kept.isEmpty()) {
        result.error = QStringLiteral("The data as it is now could not be kept, so nothing was restored. %1").arg(error);
        return result;
    }
    result.keptCopy = kept;

    // Every file of the archive is unpacked beside its place first; only then is anything replaced.
    if (!tell(progress, QStringLiteral("Unpacking the backup"), 1, 3)) {
        result.cancelled = true;
        return result;
    }
    QTemporaryDir staging(places.working + QStringLiteral(".gigwright-restore-XXXXXX"));
    // Staged in the data folder itself, so that it is on the database's file system and can
    // replace it in one rename. It is outside the staging folder, so each early return below must
    // remove it.
    const QString stagedDatabase = places.data + QStringLiteral("/.restore-gigwright.db");
    ZipReader zip(archive);
    QList<QPair<QString, QString>> moves;  // staged file, its place
    const bool ok = staging.isValid()
                    && unpackEntries(zip, check, places, staging, kDatabaseEntry, stagedDatabase, &moves);
    // The integrity check is repeated on the very file that will become the database, which also
    // catches an error made while unpacking it.
    if (!ok || !checkIntegrity(stagedDatabase).ok) {
        QFile::remove(stagedDatabase);
        result.error = QStringLiteral("The backup could not be unpacked; nothing was restored. %1").arg(zip.error());
        return result;
    }

    // The database first, in one rename, once its own log has been written into it: a log left
    // beside the new file would be read into it.
    if (!tell(progress, QStringLiteral("Putting the backup in place"), 2, 3)) {
        QFile::remove(stagedDatabase);
        result.cancelled = true;
        return result;
    }
    // Must come before the companion files are deleted, since changes still standing in the log
    // belong to the old database and are needed if the restore stops here.
    if (QFileInfo(places.database()).isFile() && !settleDatabase(places.database(), &error)) {
        QFile::remove(stagedDatabase);
        result.error = QStringLiteral("The database is still in use; nothing was restored. %1").arg(error);
        return result;
    }
    for (const QString& companion : journalFiles(places.database())) {
        // A log that still has content means that settling did not finish, so the restore stops.
        // The "-shm" file is only SQLite's shared index to the log and can be rebuilt, so its size
        // does not matter. A companion that does not exist has size 0, and removing it does
        // nothing.
        if (QFileInfo(companion).size() > 0 && !companion.endsWith(QLatin1String("-shm"))) {
            QFile::remove(stagedDatabase);
            result.error = QStringLiteral("The database's log could not be emptied; nothing was restored.");
            return result;
        }
        QFile::remove(companion);
    }
    if (!replaceFile(stagedDatabase, places.database())) {
        QFile::remove(stagedDatabase);
        result.error = QStringLiteral("The restored database could not be put in place; nothing was restored.");
        return result;
    }
    QStringList failed;
    // The places were worked out before the settings file is replaced, so the files go to the
    // folders used until now, even if the restored settings name others.
    for (const auto& move : moves) {
        if (!replaceFile(move.first, move.second))
            failed.append(QDir::toNativeSeparators(move.second));
    }
    // Counted in the database now in place, so the result describes what was really restored and
    // not what the manifest says.
    result.rows = countRows(places.database());
    if (!failed.isEmpty()) {
        result.error = QStringLiteral("The database was restored, but these files could not be: %1")
                           .arg(failed.join(QStringLiteral(", ")));
        return result;
    }
    tell(progress, QStringLiteral("Done"), 3, 3);
    result.ok = true;
    return result;
}

// Gives an empty string when there is no settings file; the folder otherwise comes back with the
// system's own separators, as rememberBackupFolder stored it.
QString lastBackupFolder(const Places& places)
{
    if (places.settings.isEmpty())
        return {};
    IniMgr ini(places.settings, true);
    return ini.GetValue(kSafecopySection, QStringLiteral("BACKUPFOLDER"));
}

void rememberBackupFolder(const Places& places, const QString& folder)
{
    // Without a settings file the folder is not remembered, so making a backup does not create
    // one.
    if (places.settings.isEmpty())
        return;
    IniMgr ini(places.settings, true);
    ini.SetValue(kSafecopySection, QStringLiteral("BACKUPFOLDER"), QDir::toNativeSeparators(folder));
}

} // namespace gw::safecopy
