#include "store/serverpassword.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace gw {

namespace {

const QString kService = QStringLiteral("Gigwright database");

// Tests and machines without a desktop set GW_NO_KEYRING: the keyring is left alone.
bool keyringDisabled()
{
    return qEnvironmentVariableIsSet("GW_NO_KEYRING");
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

QString serverPasswordKey(const DatabaseSetting& s)
{
    return QStringLiteral("%1@%2:%3/%4").arg(s.user, s.host).arg(s.port).arg(s.databaseName);
}

ServerPasswordAnswer readServerPassword(const DatabaseSetting& setting)
{
    ServerPasswordAnswer answer;
    if (keyringDisabled() || !setting.onServer())
        return answer;
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(serverPasswordKey(setting));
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

bool storeServerPassword(const DatabaseSetting& setting, const QString& password, QString* error)
{
    if (keyringDisabled()) {
        if (error)
            *error = QStringLiteral("No keyring is available.");
        return false;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(serverPasswordKey(setting));
    job.setTextData(password);
    if (finish(job))
        return true;
    if (error)
        *error = job.errorString();
    return false;
}

void forgetServerPassword(const DatabaseSetting& setting)
{
    if (keyringDisabled())
        return;
    QKeychain::DeletePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setKey(serverPasswordKey(setting));
    finish(job);
}

} // namespace gw
