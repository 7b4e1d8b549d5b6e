/*
 * Words a failed PostgreSQL connection for the user by looking for known phrases in the failure
 * text and filling in the host, port, user or database of the setting that was tried. The first
 * phrase that matches decides, so the narrower tests must stay above the broader ones. Text that
 * matches none is passed on behind a short introduction.
 */
#include "shell/server/serverwords.h"

#include "store/connection/ownconnection.h"
#include "store/postgres/serverdatabase.h"

#include <QDir>

namespace gw {

QString serverPlace(const DatabaseSetting& s)
{
    // Over a socket the host field holds a folder path, so it is shown in this system's path style
    // and the port is left out.
    if (s.viaSocket())
        return QStringLiteral("this computer (socket folder %1)").arg(QDir::toNativeSeparators(s.host));
    return QStringLiteral("%1:%2").arg(s.host).arg(s.port);
}

QString passwordWantedText(const DatabaseSetting& s)
{
    return QStringLiteral("The server wants the password of the user %1, and none was given or it was not the right "
                          "one.")
        .arg(s.user);
}

QString plainConnectionFailure(const DatabaseSetting& s, const QString& failure)
{
    auto has = [&](const char* words) { return failure.contains(QLatin1String(words), Qt::CaseInsensitive); };
    if (has("driver of Qt SQL is not installed"))
        return QStringLiteral("This computer lacks the PostgreSQL driver of Qt SQL (the package libqt6sql6-psql).");
    if (serverWantsPassword(failure))
        return passwordWantedText(s);
    // The server's words: FATAL: database "x" does not exist / role "x" does not exist.
    if (has("does not exist") && has("database \""))
        return QStringLiteral("The server has no database named %1.").arg(s.databaseName);
    // A missing role and a missing database both say "does not exist"; the quoted noun tells them
    // apart.
    if (has("does not exist") && has("role \""))
        return QStringLiteral("The server knows no user named %1.").arg(s.user);
    if (has("no pg_hba.conf entry"))
        return QStringLiteral("The server does not let the user %1 in from this computer (its pg_hba.conf has no "
                              "line for it).")
            .arg(s.user);
    if (has("server does not support SSL") || has("SSL is not enabled"))
        return QStringLiteral("The server does not offer TLS, and the encryption setting requires it.");
    // This must follow the two tests above, whose phrases may also contain "SSL". The text up to
    // the first ": " is dropped: "a: b: c" is shown as "b: c".
    if (has("certificate") || has("SSL"))
        return QStringLiteral("The encrypted connection failed: ") + failure.section(QStringLiteral(": "), 1).trimmed();
    if (has("timeout expired"))
        return QStringLiteral("The server did not answer within %1 seconds.").arg(kServerConnectSeconds);
    if (has("could not translate host name"))
        return QStringLiteral("No computer named %1 is known on the network.").arg(s.host);
    // A missing socket file gives the first phrase and a port nobody listens on the second;
    // serverPlace() words either place.
    if (has("No such file or directory") || has("Connection refused"))
        return QStringLiteral("No database server answers at %1.").arg(serverPlace(s));
    return QStringLiteral("The server answered: ") + failure.section(QStringLiteral(": "), 1).trimmed();
}

} // namespace gw
