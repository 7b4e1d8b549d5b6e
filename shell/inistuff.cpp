/*
 * Works out the program's folders, report names and display setting, and tests or searches the
 * current folder. ini_stuff takes each setting from the oini() object, stores a default for an
 * empty one, and puts the results in the globals that g() returns. check_config writes the temp
 * folder from those globals into its file, so ini_stuff has to run first.
 */
#include "shell/inistuff.h"

#include "core/errors.h"
#include "core/globals.h"
#include "shell/inimgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace gw {

namespace {

const QString kSection = QStringLiteral("GIGWRIGHT");

// GetValue gives "" for a missing key and for an empty one, so an emptied setting gets its default
// again. The result of SetValue is not looked at: when the write fails, or there is no settings
// object, the default still holds for this run.
QString setting(const QString& key, const QString& fallback)
{
    IniMgr* ini = oini();
    QString value = ini ? ini->GetValue(kSection, key) : QString();
    if (value.isEmpty()) {
        value = fallback;
        if (ini && !fallback.isEmpty())
            ini->SetValue(kSection, key, fallback);
    }
    return value;
}

// One level only: the parent must exist.
bool ensureFolder(const QString& path)
{
    // mkdir fails on a folder that already exists, so isDir is asked first. A plain file of that
    // name fails both tests and ends in the error.
    if (QFileInfo(path).isDir() || QDir().mkdir(path))
        return true;
    raiseError(GW_ERROR_INFO(err::ProgramError,
                             QStringLiteral("Folder '%1' does not exist and could not be created.").arg(path),
                             QStringLiteral("MKDIR ") + path));
    return false;
}

} // namespace

QString workingFolder()
{
    QString w = QDir::currentPath();
    if (!w.endsWith(QLatin1Char('/')))
        w += QLatin1Char('/');
    return w;
}

QString workingFolderWriteProblem()
{
    const QByteArray probe = QFile::encodeName(QDir::currentPath()) + "/.gigwright-write-test-"
                             + QByteArray::number(static_cast<qint64>(::getpid()));
    // O_EXCL refuses a name that exists, so a good descriptor proves that a new file could be
    // made, not just an old one opened.
    int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        // Left behind by an earlier copy of this process id that did not get to remove it.
        ::unlink(probe.constData());
        fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    // Kept before later calls can change errno; it has a meaning only when fd is negative.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        return {};
    }
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("permission denied");
    case EROFS: return QStringLiteral("the file system is read-only");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("the folder does not exist");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("the disk is full");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString findInWorkingFolder(const QString& name)
{
    const QDir dir(QDir::currentPath());
    // An exact match wins when names differing only in case lie side by side; otherwise
    // "config.fpw" also finds "CONFIG.FPW".
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

bool ini_stuff()
{
    const QString w = workingFolder();
    auto& gl = g();
    bool ok = true;
    gl.progpath = setting(QStringLiteral("PROGPATH"), w);
    // With /home/band as the current folder the default is /home/band/Data, without the trailing
    // separator that progpath's default has.
    gl.datapath = setting(QStringLiteral("DATAPATH"), w + QStringLiteral("Data"));
    // The call stands left of && so that it runs even after an earlier failure: every folder is
    // tried, and one failure keeps ok false.
    ok = ensureFolder(gl.datapath) && ok;
    gl.reptpath = setting(QStringLiteral("REPTPATH"), w + QStringLiteral("Reports"));
    ok = ensureFolder(gl.reptpath) && ok;
    gl.temppath = setting(QStringLiteral("TEMPPATH"), w + QStringLiteral("Temp"));
    ok = ensureFolder(gl.temppath) && ok;
    gl.attachpath = setting(QStringLiteral("ATTACHPATH"), w + QStringLiteral("Attachments"));
    ok = ensureFolder(gl.attachpath) && ok;
    // Upper-cased only after reading, so the settings file gets rptSetlist while the global holds
    // RPTSETLIST.
    gl.gcsetlistform = setting(QStringLiteral("SETLISTFORM"), QStringLiteral("rptSetlist")).toUpper();
    gl.gcsongform = setting(QStringLiteral("SONGFORM"), QStringLiteral("rptSongslist")).toUpper();
    gl.gcsongdisplay = setting(QStringLiteral("SONGDISPLAY"), QStringLiteral("A"));
    gl.gclastpdfpath = setting(QStringLiteral("LASTPDFPATH"), QString());
    return ok;
}

bool check_config()
{
    const QString path = workingFolder() + QStringLiteral("config.fpw");
    if (!findInWorkingFolder(QStringLiteral("config.fpw")).isEmpty())
        return true;
    const QString temp = g().temppath;
    const QStringList lines = {
        QStringLiteral("RESOURCE=OFF"),
        QStringLiteral("SYSMENU=OFF"),
        QStringLiteral("SCREEN=OFF"),
        QStringLiteral("TMPFILES=") + temp,
        QStringLiteral("EDITWORK=") + temp,
        QStringLiteral("SORTWORK=") + temp,
        QStringLiteral("PROGWORK=") + temp,
        QStringLiteral("MVCOUNT=5000"),
    };
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared since the search, so an existing
    // configuration is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || file.write(lines.join(QStringLiteral("\r\n")).toLocal8Bit()) < 0) {
        raiseError(GW_ERROR_INFO(err::ProgramError, QStringLiteral("File '%1' could not be written.").arg(path),
                                 QStringLiteral("STRTOFILE config.fpw")));
        return false;
    }
    return true;
}

} // namespace gw
