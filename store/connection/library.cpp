#include "store/connection/library.h"

#include "core/dialogs.h"
#include "store/connection/database.h"
#include "store/connection/ownconnection.h"
#include "store/postgres/serverdatabase.h"
#include "store/connection/serverpassword.h"

namespace gw {

namespace {

DatabaseSetting& setting()
{
    static DatabaseSetting s;
    return s;
}

// A password typed at start-up, kept in memory only for this run, so that opening the library
// again (after a backup, after maintenance) does not ask again. Never logged, never written.
QString& typedPassword()
{
    static QString p;
    return p;
}

constexpr int kPasswordTries = 3;

QString serverDescription(const DatabaseSetting& s)
{
    return s.viaSocket() ? QStringLiteral("this computer") : s.host;
}

// Asks for the password until the server takes one, three times at most.
bool openWithTypedPassword(QString* failure)
{
    const DatabaseSetting& s = setting();
    const QString question = QStringLiteral("Type the password of the user %1 for the library %2 on %3.")
                                 .arg(s.user, s.databaseName, serverDescription(s));
    for (int attempt = 1; attempt <= kPasswordTries; ++attempt) {
        const QString text = attempt == 1 ? question
                                          : QStringLiteral("The server did not accept that password. ") + question;
        const PasswordAnswer answer = askPassword(text, libraryPasswordTitle());
        if (!answer.accepted) {
            *failure = QStringLiteral("No password was given for the database server.");
            return false;
        }
        if (openServerDatabase(s, answer.password, failure)) {
            typedPassword() = answer.password;
            return true;
        }
        if (!serverWantsPassword(*failure))
            return false;
    }
    return false;
}

} // namespace

bool configureLibrary(const QString& settingText, QString* error)
{
    DatabaseSetting s;
    if (!parseDatabaseSetting(settingText, &s, error)) {
        setting() = DatabaseSetting();
        return false;
    }
    if (!(setting() == s))
        typedPassword().clear();
    setting() = s;
    return true;
}

const DatabaseSetting& librarySetting()
{
    return setting();
}

bool openLibrary(QString* error)
{
    if (!setting().onServer())
        return openDatabase(databasePath(), error);
    QString password = readServerPassword(setting()).password;
    if (password.isEmpty())
        password = typedPassword();
    QString failure;
    if (openServerDatabase(setting(), password, &failure))
        return true;
    // Connected first without one (the socket or the server's client configuration may not need
    // it); asked for only when the server wants a password that neither keyring nor user gave.
    if (password.isEmpty() && (serverWantsPassword(failure) || serverNeedsPassword(setting()))
        && openWithTypedPassword(&failure))
        return true;
    if (error)
        *error = failure;
    return false;
}

QString libraryPasswordTitle()
{
    return QStringLiteral("Database Server Password");
}

} // namespace gw
