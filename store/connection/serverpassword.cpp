/*
 * Keeps one password per database server account in the keyring, all under a single service name.
 * The key is built from the setting, so reading, storing and forgetting meet the same entry only
 * while user, host, port and database name stay the same.
 */
#include "store/connection/serverpassword.h"

#include "store/connection/keyring.h"

namespace gw {

namespace {
const QString kService = QStringLiteral("Gigwright database");
}

QString serverPasswordKey(const DatabaseSetting& s)
{
    return QStringLiteral("%1@%2:%3/%4").arg(s.user, s.host).arg(s.port).arg(s.databaseName);
}

ServerPasswordAnswer readServerPassword(const DatabaseSetting& setting)
{
    ServerPasswordAnswer answer;
    // The SQLite file has no password, so the keyring is not asked and keyringAnswered stays
    // false.
    if (!setting.onServer())
        return answer;
    const KeyringAnswer stored = readKeyring(kService, serverPasswordKey(setting));
    answer.keyringAnswered = stored.keyringAnswered;
    answer.password = stored.secret;
    answer.error = stored.error;
    return answer;
}

bool storeServerPassword(const DatabaseSetting& setting, const QString& password, QString* error)
{
    return storeKeyring(kService, serverPasswordKey(setting), password, error);
}

bool serverPasswordKeyringAnswers()
{
    if (keyringDisabled())
        return false;
    // Any key answers the question; one no server is ever kept under.
    return readKeyring(kService, QStringLiteral("(keyring check)")).keyringAnswered;
}

void forgetServerPassword(const DatabaseSetting& setting)
{
    forgetKeyring(kService, serverPasswordKey(setting));
}

} // namespace gw
