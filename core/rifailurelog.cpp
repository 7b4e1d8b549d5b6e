/*
 * Gathers a whole entry in memory and appends it with one write, so a log that cannot be opened
 * costs nothing but the path lookup.
 */
#include "core/rifailurelog.h"

#include "core/callstack.h"
#include "core/datetext.h"
#include "core/globals.h"

#include <QDir>
#include <QFile>

namespace gw {

QString riFailuresLogPath()
{
    QString folder = g().progpath.isEmpty() ? QDir::currentPath() + QLatin1Char('/') : g().progpath;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("RIFailures.log");
}

void LogRIFailure(const QString& alias)
{
    QFile file(riFailuresLogPath());
    // Asked before open(), because appending creates a missing file; asked afterwards, a brand-new
    // log would also start with the separator line.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QByteArray entry;
    // An existing log gets a line holding one blank between entries.
    if (existed)
        entry += " \r\n";
    entry += "******** Failure occurred on " + dateTimeText(QDateTime::currentDateTime()).toUtf8()
             + " to Alias: " + alias.toUpper().toUtf8() + " ********\r\n";
    entry += "Call Stack: \r\n";
    entry += clipcallstack(1).toUtf8();
    entry += "\r\n";
    file.write(entry);
}

} // namespace gw
