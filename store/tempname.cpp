/*
 * Builds paths for temporary files by trying clock-based identifiers until one names no existing
 * file. The one-argument overload passes the generator to the search loop, and the generator's
 * last value is shared by all threads under a mutex.
 */
#include "store/tempname.h"

#include "core/globals.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace gw {

QString uniqueTimeIdentifier()
{
    static std::mutex mutex;
    static qint64 last = 0;
    std::lock_guard<std::mutex> guard(mutex);
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A repeated or backward clock still gives a larger number: with last 1000 and now 998, the
    // result is 1001.
    if (now <= last)
        now = last + 1;
    last = now;
    return QString::number(now, 36).toUpper();
}

QString get_tempname(const QString& extension, const std::function<QString()>& nextIdentifier)
{
    QString folder = g().temppath.isEmpty() ? QDir::tempPath() : g().temppath;
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    QString suffix = extension.trimmed();
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    if (!suffix.isEmpty())
        suffix.prepend(QLatin1Char('.'));

    for (;;) {
        const QString id = nextIdentifier();
        // Seven base-36 digits repeat after 36^7 milliseconds, about two and a half years.
        const QString name = folder + QStringLiteral("/_") + id.right(7);
        if (!QFileInfo::exists(name + suffix))
            return name;
    }
}

QString get_tempname(const QString& extension)
{
    return get_tempname(extension, uniqueTimeIdentifier);
}

} // namespace gw
