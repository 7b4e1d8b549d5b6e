/*
 * Repairs a database file in fixed steps: copy it, run an external program on the original, then
 * open it again if it is the program's own library. A failing step ends the work, and the outcome
 * in the result tells which one it was. The copy comes first, so the repair program never runs on
 * a file that has no backup.
 */
#include "shell/tablerepair.h"

#include "store/connection/database.h"
#include "store/connection/library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace gw {

namespace {

QString& repairProgram()
{
    static QString path;
    return path;
}

bool sameFile(const QString& a, const QString& b)
{
    // Relative names are resolved against the working folder before comparing; symbolic links are
    // not followed.
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

QString quotedFileName(const QString& message)
{
    const qsizetype first = message.indexOf(QLatin1Char('\''));
    if (first < 0)
        return {};
    const qsizetype second = message.indexOf(QLatin1Char('\''), first + 1);
    if (second < 0)
        return {};
    // For "file 'a.db' is bad" the quotes stand at 5 and 10, so four characters from 6 on are
    // taken: a.db.
    return message.mid(first + 1, second - first - 1);
}

QString repairBackupName(const QString& file, const QDateTime& when)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    // Only the last extension is split off: gigs.old.db becomes gigs.old, the fourteen digits of
    // the time, then .db. A name without an extension gets no trailing dot.
    return info.dir().filePath(info.completeBaseName() + when.toString(QStringLiteral("yyyyMMddHHmmss"))
                               + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

QString tablemendPath()
{
    if (!repairProgram().isEmpty())
        return repairProgram();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tablemend"));
}

void setRepairProgram(const QString& path)
{
    repairProgram() = path;
}

RepairResult repairTable(const QString& file, const QDateTime& when)
{
    RepairResult result;
    const QFileInfo info(file);
    if (!info.isFile())
        return result;
    const QString path = info.absoluteFilePath();
    // The program database is closed while it is copied and repaired, and opened again after.
    const bool wasOpen = databaseOpen() && sameFile(database().databaseName(), path);
    // gigwright.db is not the library when the library is on a server: it is not opened after.
    const bool programDatabase = wasOpen || (!librarySetting().onServer() && sameFile(databasePath(), path));
    if (wasOpen)
        closeDatabase();

    const QString backup = repairBackupName(path, when);
    // QFile::copy() does not overwrite, so a second repair of the same file within one second ends
    // here, with the outcome still at its initial NoCopy.
    if (!QFile::copy(path, backup)) {
        if (wasOpen)
            openDatabase(path);
        return result;
    }
    result.backup = QDir::toNativeSeparators(backup);
    // Changes not yet written into the file itself live in the engine's journal beside it.
    for (const char* journal : {"-wal", "-journal"}) {
        const QString companion = path + QLatin1String(journal);
        // The suffix goes after the whole backup name, so the copied journal stands to the copy as
        // the original journal does to its file.
        if (QFileInfo::exists(companion))
            QFile::copy(companion, backup + QLatin1String(journal));
    }

    const QString mend = tablemendPath();
    if (!QFileInfo(mend).isFile() || !QFileInfo(mend).isExecutable()) {
        result.outcome = RepairResult::Outcome::NotInstalled;
        return result;
    }
    // This blocks until the program ends. The arguments go as a list, so a path with spaces needs
    // no quoting. A crash (-1) or a failed start (-2) is nonzero too and counts as RepairFailed.
    result.exitCode = QProcess::execute(mend, {path, QStringLiteral("true")});
    if (result.exitCode != 0) {
        result.outcome = RepairResult::Outcome::RepairFailed;
        return result;
    }
    // For any other file the open is skipped, and exit code 0 alone makes it Repaired.
    if (programDatabase && !openDatabase(path)) {
        result.outcome = RepairResult::Outcome::StillCannotOpen;
        result.reopen = lastOpenFailure();
        return result;
    }
    result.outcome = RepairResult::Outcome::Repaired;
    return result;
}

} // namespace gw
