#pragma once
// The mail server's password in the desktop's keyring (the Secret Service, through QtKeychain).
// Where no keyring answers, nothing is stored anywhere: the caller asks when sending.

#include <QString>

namespace gw::sendmod {

struct PasswordAnswer {
    bool keyringAnswered = false;  // a keyring was there (whether or not it held a password)
    QString password;              // "" when none is stored
    QString error;
};

// The key is the user and the server, so several accounts can be kept.
PasswordAnswer readPassword(const QString& user, const QString& server);
// True when the keyring stored it.
bool storePassword(const QString& user, const QString& server, const QString& password, QString* error = nullptr);
void forgetPassword(const QString& user, const QString& server);

// Tests run without a desktop: the keyring is left alone and reported as absent.
void setKeyringDisabled(bool disabled);

} // namespace gw::sendmod
