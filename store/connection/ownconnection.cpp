/*
 * Manages extra Qt SQL connections, each registered under a name of its own so that it does not
 * replace another one. An OwnConnection stores only that name and looks the connection up when
 * needed; opening closes the previous one first, and a failed opening removes what it registered.
 * The password questions and probeServer() build on this to try a server address without touching
 * the program's main connection.
 */
#include "store/connection/ownconnection.h"

#include "store/schema/connectionschema.h"
#include "store/postgres/serverdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <libpq-fe.h>

#include <atomic>

namespace gw {

namespace {

// Qt keeps connections in one registry by name, and adding a name twice replaces the first. The
// atomic counter gives gigwright-own-1, gigwright-own-2 and so on, even across threads.
QString nextName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("gigwright-own-%1").arg(++counter);
}

} // namespace

OwnConnection::OwnConnection() : m_name(nextName()) {}

OwnConnection::~OwnConnection()
{
    close();
}

void OwnConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The inner block ends this handle before removeDatabase(), which warns and breaks
        // remaining queries if a handle is still alive. Copies taken from db() and queries on them
        // must likewise be gone before close(). The false keeps the lookup from opening the
        // connection.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool OwnConnection::openFile(const QString& path, QString* error)
{
    close();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Another copy of the program may be writing: wait for it as the program's connection does.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            failure = db.lastError().text();
    }
    if (failure.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("Could not open %1: %2").arg(path, failure);
    close();
    return false;
}

bool OwnConnection::openServer(const DatabaseSetting& setting, const QString& password, QString* error)
{
    close();
    if (connectServer(m_name, setting, password, error))
        return true;
    close();
    return false;
}

bool OwnConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase OwnConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

bool serverWantsPassword(const QString& failure)
{
    // libpq's words: "fe_sendauth: no password supplied", "password authentication failed for
    // user ...".
    return failure.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive)
           || failure.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive);
}

bool serverNeedsPassword(const DatabaseSetting& setting)
{
    const QByteArray host = setting.host.toUtf8();
    const QByteArray port = QByteArray::number(setting.port);
    const QByteArray user = setting.user.toUtf8();
    const QByteArray name = setting.databaseName.toUtf8();
    const QByteArray ssl = (setting.sslMode.isEmpty() ? QStringLiteral("prefer") : setting.sslMode).toUtf8();
    const QByteArray timeout = QByteArray::number(kServerConnectSeconds);
    // libpq reads the two arrays in parallel up to the null key. The byte arrays above are named
    // variables because these pointers refer to their contents.
    const char* keys[] = {"host", "port", "user", "dbname", "sslmode", "connect_timeout", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), name.constData(),
                            ssl.constData(), timeout.constData(), nullptr};
    // The final 0 makes libpq take dbname literally instead of expanding it as a connection
    // string.
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    const bool needs = conn && PQstatus(conn) == CONNECTION_BAD && PQconnectionNeedsPassword(conn);
    // Needed after a failed attempt too, as libpq still allocates the connection object; a null
    // pointer is accepted.
    PQfinish(conn);
    return needs;
}

ServerProbe probeServer(const DatabaseSetting& setting, const QString& password)
{
    ServerProbe probe;
    OwnConnection c;
    if (!c.openServer(setting, password, &probe.failure)) {
        // The second connection attempt is made only when the failure text is not recognised and
        // no password was given, for instance when the server answers in another language.
        probe.wantsPassword = serverWantsPassword(probe.failure) || (password.isEmpty() && serverNeedsPassword(setting));
        return probe;
    }
    probe.connected = true;
    QSqlQuery q(c.db());
    // If this query fails the version stays empty, but the probe still counts as connected.
    if (q.exec(QStringLiteral("SHOW server_version")) && q.next())
        probe.version = q.value(0).toString();
    q.finish();
    const LibraryContents contents = libraryContentsOn(c.db());
    probe.empty = contents.tables.isEmpty();
    probe.tableWithRows = contents.tableWithRows;
    return probe;
}

} // namespace gw
