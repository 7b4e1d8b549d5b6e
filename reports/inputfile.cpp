/*
 * Sorts a path by what stands there and builds the checks for reading and for writing on that
 * answer. An empty answer also covers a missing path, so the reader tests for existence itself,
 * while the output check accepts the path as a new name. Messages are set only on failure and the
 * bytes only on success.
 */
#include "reports/inputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace gw::rpt {

QString notRegularFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    if (info.isDir())
        return QStringLiteral("a folder");
#ifdef Q_OS_UNIX
    // Like QFileInfo, stat follows links, so a link to a pipe is called a pipe. If stat fails, the
    // general answer at the end stands.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        if (S_ISFIFO(st.st_mode))
            return QStringLiteral("a pipe");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return QStringLiteral("a device");
        if (S_ISSOCK(st.st_mode))
            return QStringLiteral("a socket");
    }
#endif
    return QStringLiteral("not a regular file");
}

bool readInputFile(const QString& path, const QString& kind, qint64 maxBytes, const QString& tooLarge,
                   QByteArray* bytes, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!QFileInfo(path).exists()) {
        *error = QStringLiteral("%1: the %2 does not exist").arg(shown, kind);
        return false;
    }
    // Opening a pipe would wait for a writer; a device never ends.
    const QString what = notRegularFile(path);
    if (!what.isEmpty()) {
        *error = QStringLiteral("%1: the %2 is %3, not a file").arg(shown, kind, what);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: the %2 cannot be read (%3)").arg(shown, kind, file.errorString());
        return false;
    }
    // Tested before reading, so an oversized file is not loaded; exactly maxBytes still passes.
    if (file.size() > maxBytes) {
        *error = shown + QStringLiteral(": ") + tooLarge;
        return false;
    }
    *bytes = file.readAll();
    return true;
}

bool outputPathAllowed(const QString& path, QString* why)
{
    // The general answer carries its own "not" and gets its own sentence below; that comparison
    // needs the exact text notRegularFile returns.
    const QString what = notRegularFile(path);
    if (what.isEmpty())
        return true;
    *why = what == QLatin1String("not a regular file") ? QStringLiteral("it is not a regular file")
                                                       : QStringLiteral("it is %1, not a file").arg(what);
    return false;
}

} // namespace gw::rpt
