/*
 * Translates between the database setting as one line of text and its structured form. Parsing
 * takes a PostgreSQL address apart, refuses what it does not know, and fills in defaults; writing
 * leaves those same defaults out, so its text reads back to the same values. Empty text stands for
 * a default setting in one direction and for a setting without a server in the other.
 */
#include "store/connection/databasesetting.h"

#include <QUrl>
#include <QUrlQuery>

namespace gw {

namespace {

// Reports and fails in one step, so each check can return its result directly; error may be null.
bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QString databaseSettingSection()
{
    return QStringLiteral("GIGWRIGHT");
}

QString databaseSettingKey()
{
    return QStringLiteral("DATABASE");
}

bool parseDatabaseSetting(const QString& text, DatabaseSetting* setting, QString* error)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *setting = DatabaseSetting();
        return true;
    }
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return refuse(error, QStringLiteral("The database address is not valid: ") + url.errorString());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))
        return refuse(error, QStringLiteral("The database address must begin with postgresql://."));
    // user:password@host: refused even with an empty password.
    const QString authority = t.section(QStringLiteral("://"), 1).section(QLatin1Char('/'), 0, 0);
    // An empty password reads the same as none, so the text before the last @ is searched for a
    // colon as well: band:@db is refused, while the port colon in band@db:6000 lies behind the @
    // and does not count.
    if (!url.password().isEmpty() || authority.section(QLatin1Char('@'), 0, -2).contains(QLatin1Char(':')))
        return refuse(error, QStringLiteral("The database address must not hold the password; it is kept in the "
                                            "system keyring."));
    DatabaseSetting s;
    s.backend = Backend::PostgreSQL;
    s.user = url.userName();
    s.host = url.host();
    s.port = url.port(5432);
    s.databaseName = url.path().mid(1);
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // A host may stand before the path or in the query, but not in both; a second host
        // parameter is refused the same way.
        if (key == QLatin1String("host")) {
            if (!s.host.isEmpty())
                return refuse(error, QStringLiteral("The database address names two hosts."));
            s.host = value;
        } else if (key == QLatin1String("port")) {
            // A port parameter replaces the one given with the host, and the range check after the
            // loop covers both.
            bool ok = false;
            s.port = value.toInt(&ok);
            if (!ok)
                return refuse(error, QStringLiteral("The database address has no valid port."));
        } else if (key == QLatin1String("sslmode")) {
            s.sslMode = value;
        } else if (key == QLatin1String("password")) {
            return refuse(error, QStringLiteral("The database address must not hold the password; it is kept in "
                                                "the system keyring."));
        } else {
            return refuse(error, QStringLiteral("The database address has an unknown parameter: ") + key);
        }
    }
    if (s.port <= 0 || s.port > 65535)
        return refuse(error, QStringLiteral("The database address has no valid port."));
    if (s.user.isEmpty())
        return refuse(error, QStringLiteral("The database address names no user."));
    if (s.databaseName.isEmpty() || s.databaseName.contains(QLatin1Char('/')))
        return refuse(error, QStringLiteral("The database address names no database."));
    // Checked only after the loop, because the host may have come from the query.
    if (s.host.isEmpty())
        return refuse(error, QStringLiteral("The database address names no host or socket folder."));
    static const QStringList sslModes{QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                      QStringLiteral("require"), QStringLiteral("verify-ca"),
                                      QStringLiteral("verify-full")};
    if (s.sslMode.isEmpty())
        s.sslMode = QStringLiteral("prefer");
    else if (!sslModes.contains(s.sslMode))
        return refuse(error, QStringLiteral("The database address has an unknown sslmode: ") + s.sslMode);
    *setting = s;
    return true;
}

QString databaseSettingText(const DatabaseSetting& s)
{
    if (!s.onServer())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(s.user);
    QUrlQuery query;
    if (s.viaSocket()) {
        // A socket folder holds slashes, which the host part of an address cannot, so it goes into
        // the query; the host part stays empty or parsing would find two hosts. The port follows
        // it there, since a port needs a host before it.
        url.setHost(QString());
        query.addQueryItem(QStringLiteral("host"), s.host);
        if (s.port != 5432)
            query.addQueryItem(QStringLiteral("port"), QString::number(s.port));
    } else {
        url.setHost(s.host);
        if (s.port != 5432)
            url.setPort(s.port);
    }
    url.setPath(QLatin1Char('/') + s.databaseName);
    if (s.sslMode != QLatin1String("prefer"))
        query.addQueryItem(QStringLiteral("sslmode"), s.sslMode);
    if (!query.isEmpty())
        url.setQuery(query);
    // Encoding keeps special characters readable for the strict parser: a space in the database
    // name becomes %20 and is decoded again on reading.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace gw
