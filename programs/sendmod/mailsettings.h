#pragma once
// The mail settings: who sends and through which server. They live in sendmod.ini in the working
// folder; the password never does: it is kept in the desktop's keyring, or, where no keyring
// answers, asked for when sending and kept in memory only.

#include <QString>

namespace gw::sendmod {

enum class Security { StartTls, Tls, None };

struct MailSettings {
    QString senderName;
    QString senderAddress;
    QString server;
    int port = 587;
    Security security = Security::StartTls;
    QString user;

    // The port a security choice usually goes with.
    static int usualPort(Security security);
};

QString settingsFile();  // sendmod.ini in the current folder
MailSettings loadSettings(const QString& file = settingsFile());
bool saveSettings(const MailSettings& settings, const QString& file = settingsFile());

QString securityName(Security security);  // "starttls", "tls", "none"
Security securityFromName(const QString& name);

} // namespace gw::sendmod
