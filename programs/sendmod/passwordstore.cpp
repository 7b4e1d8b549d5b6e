/*
 * Keeps mail passwords in the keyring under one service name, with a key made from user and
 * server. Reading, storing and forgetting build the key alike, so a stored password is found
 * again.
 */
#include "programs/sendmod/passwordstore.h"

#include "store/connection/keyring.h"

namespace gw::sendmod {

namespace {

const QString kService = QStringLiteral("Gigwright e-mail");

QString keyOf(const QString& user, const QString& server)
{
    return user + QLatin1Char('@') + server;
}

} // namespace

void setKeyringDisabled(bool off)
{
    // Without gw:: the name would find this function itself and recurse without end.
    gw::setKeyringDisabled(off);
}

PasswordAnswer readPassword(const QString& user, const QString& server)
{
    const KeyringAnswer stored = readKeyring(kService, keyOf(user, server));
    return {stored.keyringAnswered, stored.secret, stored.error};
}

bool storePassword(const QString& user, const QString& server, const QString& password, QString* error)
{
    return storeKeyring(kService, keyOf(user, server), password, error);
}

void forgetPassword(const QString& user, const QString& server)
{
    forgetKeyring(kService, keyOf(user, server));
}

} // namespace gw::sendmod
