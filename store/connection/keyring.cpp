/*
 * Turns QtKeychain's asynchronous read, write and delete jobs into calls that wait for their
 * result. Each of the three operations asks keyringDisabled() before it creates a job, then hands
 * the job to finish(), which runs a local event loop. The only shared state is the switch behind
 * setKeyringDisabled().
 */
#include "store/connection/keyring.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <optional>

namespace gw {

namespace {

// Three states: empty means nobody has used the switch, so the environment decides; true or false
// overrides it.
std::optional<bool>& disabledSwitch()
{
    static std::optional<bool> off;
    return off;
}

// Runs a keychain job to its end (it answers asynchronously over D-Bus), at most a few seconds.
bool finish(QKeychain::Job& job)
{
    // The nested loop keeps delivering events, so other slots of the program can run before this
    // call returns.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // With the loop as context object, a timer still pending when the job ends goes away with the
    // loop.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error() == QKeychain::NoError;
}

bool keyringMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
           || error == QKeychain::OtherError;
}

} // namespace

void setKeyringDisabled(bool disabled)
{
    disabledSwitch() = disabled;
}

bool keyringDisabled()
{
    return disabledSwitch() ? *disabledSwitch() : qEnvironmentVariableIsSet("GW_NO_KEYRING");
}

KeyringAnswer readKeyring(const QString& service, const QString& key)
{
    KeyringAnswer answer;
    if (keyringDisabled())
        return answer;
    QKeychain::ReadPasswordJob job(service);
    // The job lives on the stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setKey(key);
    if (finish(job)) {
        answer.keyringAnswered = true;
        answer.secret = job.textData();
        return answer;
    }
    // No entry yet is an answer of the keyring; no keyring service at all is not.
    answer.keyringAnswered = job.error() == QKeychain::EntryNotFound || !keyringMissing(job.error());
    // "Nothing stored" is a normal result, so it leaves the error text empty.
    if (job.error() != QKeychain::EntryNotFound)
        answer.error = job.errorString();
    return answer;
}

bool storeKeyring(const QString& service, const QString& key, const QString& secret, QString* error)
{
    if (keyringDisabled()) {
        if (error)
            *error = QStringLiteral("No keyring is available.");
        return false;
    }
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(secret);
    if (finish(job))
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

void forgetKeyring(const QString& service, const QString& key)
{
    if (keyringDisabled())
        return;
    QKeychain::DeletePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    finish(job);
}

} // namespace gw
