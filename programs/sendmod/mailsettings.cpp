/*
 * Reads and writes the mail settings in the "mail" group of an INI file, and turns the security
 * choice into a name or a port. loadSettings and saveSettings must use the same keys, and
 * securityName and securityFromName must stay a pair, or a saved choice comes back as another one.
 */
#include "programs/sendmod/mailsettings.h"

#include <QDir>
#include <QSettings>

namespace gw::sendmod {

int MailSettings::usualPort(Security security)
{
    switch (security) {
    case Security::StartTls: return 587;
    case Security::Tls: return 465;
    case Security::None: return 25;
    }
    // Reached only by a value outside the enum, and answers as for StartTls.
    return 587;
}

QString settingsFile()
{
    return QDir::current().filePath(QStringLiteral("sendmod.ini"));
}

QString securityName(Security security)
{
    switch (security) {
    case Security::StartTls: return QStringLiteral("starttls");
    case Security::Tls: return QStringLiteral("tls");
    case Security::None: return QStringLiteral("none");
    }
    return QStringLiteral("starttls");
}

Security securityFromName(const QString& name)
{
    if (name.compare(QLatin1String("tls"), Qt::CaseInsensitive) == 0)
        return Security::Tls;
    if (name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return Security::None;
    // An unknown or misspelt name gives StartTls, so a typing slip in the file never switches
    // security off.
    return Security::StartTls;
}

MailSettings loadSettings(const QString& file)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("mail"));
    MailSettings s;
    s.senderName = ini.value(QStringLiteral("sender_name")).toString();
    s.senderAddress = ini.value(QStringLiteral("sender_address")).toString();
    s.server = ini.value(QStringLiteral("server")).toString();
    s.security = securityFromName(ini.value(QStringLiteral("security"), QStringLiteral("starttls")).toString());
    bool ok = false;
    const int port = ini.value(QStringLiteral("port")).toInt(&ok);
    // The security is read first because it decides the fallback: with "tls", a port that is
    // missing, 0, 70000 or not a number becomes 465.
    s.port = ok && port > 0 && port < 65536 ? port : MailSettings::usualPort(s.security);
    s.user = ini.value(QStringLiteral("user")).toString();
    return s;
}

bool saveSettings(const MailSettings& s, const QString& file)
{
    QSettings ini(file, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("mail"));
    ini.setValue(QStringLiteral("sender_name"), s.senderName);
    ini.setValue(QStringLiteral("sender_address"), s.senderAddress);
    ini.setValue(QStringLiteral("server"), s.server);
    ini.setValue(QStringLiteral("port"), s.port);
    ini.setValue(QStringLiteral("security"), securityName(s.security));
    ini.setValue(QStringLiteral("user"), s.user);
    ini.endGroup();
    // Writes the values out now; otherwise status() would be read before the file had been
    // written.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace gw::sendmod
