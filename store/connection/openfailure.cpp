/*
 * Finds out why the database file could not be opened and words it for the user. checkBeforeOpen()
 * asks the file system first; openFailureFor() repeats that check after the engine has failed and
 * reads the engine's result code only when the file system shows nothing wrong. refusedSetting()
 * covers an engine that opened the file but turned down a setting. Each of them yields an
 * OpenFailure, which openFailureError() turns into the ErrorInfo that is reported.
 */
#include "store/connection/openfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace gw {

namespace {

// Result codes of the engine (sqlite3.h).
constexpr int kPerm = 3;
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kNoMem = 7;
constexpr int kReadOnly = 8;
constexpr int kIoErr = 10;
constexpr int kCorrupt = 11;
constexpr int kFull = 13;
constexpr int kCantOpen = 14;
constexpr int kAuth = 23;
constexpr int kNotADb = 26;
// An extended code carries the primary code in its low byte and the detail above it: 8 | (5 << 8)
// is 1288, and 1288 & 0xff gives 8 again.
constexpr int kReadOnlyCantInit = kReadOnly | (5 << 8);
constexpr int kReadOnlyDirectory = kReadOnly | (6 << 8);
constexpr int kIoErrShmOpen = kIoErr | (18 << 8);
constexpr int kIoErrShmSize = kIoErr | (19 << 8);
constexpr int kIoErrShmMap = kIoErr | (21 << 8);

QString folderOf(const QString& file)
{
    return QDir::toNativeSeparators(QFileInfo(file).absolutePath());
}

// Only words for the messages. The test in checkBeforeOpen() builds its paths from its own list of
// suffixes, so a change to one has to be made in the other.
QString workingFiles(const QString& file, bool writeAheadLog)
{
    const QString name = QFileInfo(file).fileName();
    return writeAheadLog ? name + QStringLiteral("-wal and ") + name + QStringLiteral("-shm")
                         : name + QStringLiteral("-journal");
}

// Both values go into one arg() call, so a percent sign in a folder name is not taken for a
// placeholder.
QString readOnlyFolderCause(const QString& file, bool writeAheadLog)
{
    return QStringLiteral("Its folder %1 does not let Gigwright create files, and Gigwright keeps its working "
                          "files (%2) beside the database. Ask whoever looks after this computer to let you "
                          "change that folder, then start Gigwright again.")
        .arg(folderOf(file), workingFiles(file, writeAheadLog));
}

// Kept apart from readOnlyFolderCause() because changed permissions do not help on a read-only
// drive; the advice has to be another one.
QString readOnlyDriveCause(const QString& file)
{
    return QStringLiteral("Its folder %1 is on a drive that can only be read. Copy the data folder to a drive "
                          "you can write to, or make the drive writable, then start Gigwright again.")
        .arg(folderOf(file));
}

QString noAccessCause()
{
    return QStringLiteral("You are not allowed to read and change this file. Ask whoever looks after this "
                          "computer to give you read and write access to it, then start Gigwright again.");
}

// Leaves engineCode at 0 and engineText empty, which marks a failure found without the engine;
// openFailureFor() fills both in afterwards. A relative path becomes absolute here, so messages
// show the full place.
OpenFailure failure(OpenProblem problem, const QString& file, const QString& cause)
{
    OpenFailure f;
    f.problem = problem;
    f.file = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    f.cause = cause;
    return f;
}

// True only when both reading and writing are allowed. A missing file also gives false, and the
// reason stays in errno, which checkBeforeOpen() reads.
bool writableFile(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

} // namespace

// The checks run from the outside in: folder, then file, then the right to create files beside it.
// The first one that fails decides the message, so a missing folder is not reported as a
// permission problem.
OpenFailure checkBeforeOpen(const QString& file, bool writeAheadLog)
{
    const QFileInfo info(QFileInfo(file).absoluteFilePath());
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return failure(OpenProblem::CannotOpen, file,
                       QStringLiteral("The folder %1 does not exist. Check the data folder (DATAPATH in "
                                      "GIGWRIGHT.INI) or create the folder, then start Gigwright again.")
                           .arg(folderOf(file)));
    if (!folder.isDir())
        return failure(OpenProblem::CannotOpen, file,
                       QStringLiteral("%1 is a file, not a folder. Check the data folder (DATAPATH in "
                                      "GIGWRIGHT.INI), then start Gigwright again.")
                           .arg(folderOf(file)));
    if (info.isDir())
        return failure(OpenProblem::CannotOpen, file,
                       QStringLiteral("There is a folder named %1 where the database file should be. Move or "
                                      "rename that folder, then start Gigwright again.")
                           .arg(info.fileName()));
    // A database file that does not exist yet is no failure here; whether it can be created
    // depends on the folder check below.
    if (info.exists() && !writableFile(info.absoluteFilePath())) {
        // Must be read right after the failed access(), before another system call can overwrite
        // errno. EROFS means the file system is mounted read-only.
        const bool readOnlyDrive = errno == EROFS;
        return failure(OpenProblem::CannotOpen, file, readOnlyDrive ? readOnlyDriveCause(file) : noAccessCause());
    }

    // Creating a file in a folder takes both write and search permission on it.
    if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK | X_OK) != 0) {
        const bool readOnlyDrive = errno == EROFS;
        // The engine can still work in a folder it cannot write when its working files are there
        // already and writable (left by a copy that is running).
        bool companionsReady = info.exists();
        // With the write-ahead log both files must be there: a writable gigwright.db-wal without
        // gigwright.db-shm still counts as not ready. companionsReady starts false when the
        // database itself is missing, because that file would have to be created too.
        const QStringList companions = writeAheadLog ? QStringList{QStringLiteral("-wal"), QStringLiteral("-shm")}
                                                     : QStringList{QStringLiteral("-journal")};
        for (const QString& suffix : companions)
            companionsReady = companionsReady && writableFile(info.absoluteFilePath() + suffix);
        if (!companionsReady)
            return failure(OpenProblem::CannotOpen, file,
                           readOnlyDrive ? readOnlyDriveCause(file) : readOnlyFolderCause(file, writeAheadLog));
    }
    return {};
}

// The file system's finding takes precedence over the engine's code: if the folder has become
// read-only, the user reads about the folder even when the engine only said it could not open the
// file.
OpenFailure openFailureFor(const QString& file, int engineCode, const QString& engineText, bool writeAheadLog)
{
    // A reason outside the file shows first in what the file system says.
    OpenFailure f = checkBeforeOpen(file, writeAheadLog);
    if (!f.failed()) {
        // Extended codes with a meaning of their own are matched whole before the low byte is
        // looked at. 1544 (8 | 6 << 8) is about the working files; reduced to its low byte it
        // would be 8 and blame the database file instead.
        switch (engineCode) {
        case kReadOnlyDirectory:
        case kReadOnlyCantInit:
        case kIoErrShmOpen:
        case kIoErrShmSize:
        case kIoErrShmMap:
            f = failure(OpenProblem::CannotOpen, file,
                        QStringLiteral("The working files %1 cannot be made beside it. The folder may be "
                                       "read-only, or on a drive that cannot hold them.")
                            .arg(workingFiles(file, writeAheadLog)));
            break;
        default:
            // Other extended codes fall back to their primary code: 266 is 10 | (1 << 8), so it is
            // handled as kIoErr.
            switch (engineCode & 0xff) {
            case kNotADb:
                f = failure(OpenProblem::NotADatabase, file,
                            QStringLiteral("The file is not a database: its contents may have been overwritten "
                                           "or replaced by another file."));
                break;
            case kCorrupt:
                f = failure(OpenProblem::Damaged, file, QStringLiteral("The file has become corrupted."));
                break;
            case kFull:
                f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("The disk is full. Make some room on it, then start Gigwright again."));
                break;
            case kPerm:
            case kAuth: f = failure(OpenProblem::CannotOpen, file, noAccessCause()); break;
            case kReadOnly:
                f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("The file can only be read, not changed. Ask whoever looks after this "
                                           "computer to give you write access to it, then start Gigwright again."));
                break;
            case kBusy:
            case kLocked:
                f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("Another program has kept it locked for too long. Close the other "
                                           "program, then start Gigwright again."));
                break;
            case kNoMem:
                f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("The computer ran out of memory. Close other programs, then start "
                                           "Gigwright again."));
                break;
            case kIoErr:
                f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("The disk reported an error while Gigwright read or wrote it. Check the "
                                           "disk or the network connection, then start Gigwright again."));
                break;
            case kCantOpen:
                f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("The system would not open it. Check that the file and its folder can "
                                           "be read and changed, then start Gigwright again."));
                break;
            // Codes without a text of their own show the engine's words, since there is no
            // specific advice to give.
            default:
                f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("The database engine answered: %1.").arg(engineText));
                break;
            }
        }
    }
    // Set last because failure() builds a fresh OpenFailure, and set also when checkBeforeOpen()
    // found the cause, so the logs keep what the engine said.
    f.engineCode = engineCode;
    f.engineText = engineText;
    return f;
}

OpenFailure refusedSetting(const QString& file, const QString& setting, const QString& wanted, const QString& answer)
{
    OpenFailure f = failure(OpenProblem::CannotOpen, file,
                            QStringLiteral("The database engine refused the setting %1 = %2 (it answered \"%3\"), "
                                           "so the data would not be safe.")
                                .arg(setting, wanted, answer));
    f.engineText = QStringLiteral("PRAGMA %1 = %2 answered '%3'").arg(setting, wanted, answer);
    return f;
}

QString cannotOpenText(const OpenFailure& f)
{
    return QStringLiteral("Gigwright cannot open its database ") + f.file + QStringLiteral(".\n") + f.cause;
}

// The problem decides the error number: NotADatabase and Damaged get the one that leads to the
// repair question, anything else gets err::CannotOpen. A new OpenProblem value would land in the
// second group unless it is added to the condition.
ErrorInfo openFailureError(const OpenFailure& f, const QString& lineText, const QString& routine)
{
    ErrorInfo info;
    info.lineText = lineText;
    info.routine = routine;
    info.file = f.file;
    info.engineCode = f.engineCode;
    if (f.problem == OpenProblem::NotADatabase || f.problem == OpenProblem::Damaged) {
        info.number = err::TableCorrupt;
        // Uses the engine's words and not f.cause; the path stands between single quotes, as the
        // header promises.
        info.message = QStringLiteral("File '%1' could not be opened as a database: %2").arg(f.file, f.engineText);
    } else {
        info.number = err::CannotOpen;
        info.message = cannotOpenText(f);
        // Failures found by checkBeforeOpen() alone have no engine text, so no empty parentheses
        // are added.
        if (!f.engineText.isEmpty())
            info.message += QStringLiteral(" (") + f.engineText + QLatin1Char(')');
    }
    return info;
}

} // namespace gw
