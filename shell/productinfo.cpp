/*
 * Supplies the texts the program shows about itself, put together from the build's version macro,
 * the first release year and the current date. The no-argument rightsline reads the clock and
 * hands the year down, so the other functions give the same text for the same input.
 */
#include "shell/productinfo.h"

#include <QDate>

#ifndef GW_PROJECT_VERSION
#define GW_PROJECT_VERSION ""
#endif

namespace gw {

QString programVersion()
{
    return QStringLiteral(GW_PROJECT_VERSION);
}

QString versionline(const QString& version)
{
    // A version of blanks alone counts as none.
    return version.trimmed().isEmpty() ? QString() : QStringLiteral("Version ") + version.trimmed();
}

QString rightsyears(int currentYear)
{
    if (currentYear <= kFirstReleaseYear)
        return QString::number(kFirstReleaseYear);
    return QStringLiteral("%1\u2013%2").arg(kFirstReleaseYear).arg(currentYear);
}

QString rightsline(int currentYear)
{
    // Both values go into one arg() call, so a percent sign in either would not be taken for a
    // marker.
    return QStringLiteral("Copyright \u00a9 %1 %2").arg(rightsyears(currentYear), makername());
}

QString rightsline()
{
    return rightsline(QDate::currentDate().year());
}

QString makername()
{
    return QStringLiteral("the Gigwright developers");
}

QString makeraddress()
{
    return QStringLiteral("https://gigwright.example");
}

QString iconcredit()
{
    return QStringLiteral("Button pictures: Breeze icons by the KDE community (LGPL-3+)");
}

QString iconcreditaddress()
{
    return QStringLiteral("https://invent.kde.org/frameworks/breeze-icons");
}

} // namespace gw
