#pragma once
// The password of a database server in the desktop's keyring (the Secret Service, through
// QtKeychain), under the user and the server's address. Never in a file: where no keyring
// answers, nothing is stored and the password is asked for when connecting.

#include "store/connection/databasesetting.h"

#include <QString>

namespace gw {

struct ServerPasswordAnswer {
    bool keyringAnswered = false;  // a keyring was there (whether or not it held a password)
    QString password;              // "" when none is stored
    QString error;
};

ServerPasswordAnswer readServerPassword(const DatabaseSetting& setting);
// True when the keyring stored it.
bool storeServerPassword(const DatabaseSetting& setting, const QString& password, QString* error = nullptr);
void forgetServerPassword(const DatabaseSetting& setting);

// True when a keyring answers on this computer (then a password can be kept; otherwise it is asked
// for at each start).
bool serverPasswordKeyringAnswers();

// The keyring's key of a server: user@host:port/database.
QString serverPasswordKey(const DatabaseSetting& setting);

} // namespace gw
