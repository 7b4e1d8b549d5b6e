#pragma once
// Secrets in the desktop's keyring (the Secret Service, through QtKeychain), one per service and
// key. Nothing here ever writes a secret to a file: where no keyring answers, nothing is kept.

#include <QString>

namespace gw {

struct KeyringAnswer {
    bool keyringAnswered = false;  // a keyring was there (whether or not it held the secret)
    QString secret;                // "" when none is stored
    QString error;
};

KeyringAnswer readKeyring(const QString& service, const QString& key);
// True when the keyring stored it.
bool storeKeyring(const QString& service, const QString& key, const QString& secret, QString* error = nullptr);
void forgetKeyring(const QString& service, const QString& key);

// Machines without a desktop and tests leave the keyring alone: GW_NO_KEYRING in the environment,
// or this switch (which, once used, wins over the environment).
void setKeyringDisabled(bool disabled);
bool keyringDisabled();

} // namespace gw
