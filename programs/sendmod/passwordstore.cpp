#include "programs/sendmod/passwordstore.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace gw::sendmod {

namespace {

const QString kService = QStringLiteral("Gigwright e-mail");

bool& disabled()
{
    static bool off = qEnvironmentVariableIsSet("GW_NO_KEYRING");
    return off;
}

QString keyOf(const QString& user, const QString& server)
{
    return user + QLatin1Char('@') + server;
}

// Runs a keychain job to its end (it answers asynchronously over D-Bus), at most a few seconds.
bool finish(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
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

void setKeyringDisabled(bool off)
{
    disabled() = off;
}

PasswordAnswer readPassword(const QString& user, const QString& server)
{
    PasswordAnswer answer;
    if (disabled())
        return answer;
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(keyOf(user, server));
    if (finish(job)) {
        answer.keyringAnswered = true;
        answer.password = job.textData();
        return answer;
    }
    // No entry yet is an answer of the keyring; no keyring service at all is not.
    answer.keyringAnswered = job.error() == QKeychain::EntryNotFound || !keyringMissing(job.error());
    if (job.error() != QKeychain::EntryNotFound)
        answer.error = job.errorString();
    return answer;
}

bool storePassword(const QString& user, const QString& server, const QString& password, QString* error)
{
    if (disabled()) {
        if (error)
            *error = QStringLiteral("No keyring is available.");
        return false;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(keyOf(user, server));
    job.setTextData(password);
    if (finish(job))
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

void forgetPassword(const QString& user, const QString& server)
{
    if (disabled())
        return;
    QKeychain::DeletePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(keyOf(user, server));
    finish(job);
}

} // namespace gw::sendmod
