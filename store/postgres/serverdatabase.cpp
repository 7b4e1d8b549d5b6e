/*
 * Opens, checks and reopens PostgreSQL connections through Qt SQL. Opening and reopening both pass
 * through openPrepared, which connects, applies the session settings and reads each one back, so a
 * connection counts as usable only when the server confirmed them. The program's own connection
 * also loads its column origins afterwards, while one added by connectServer alone does not.
 * Causes travel up as text, each level putting its own words in front.
 */
#include "store/postgres/serverdatabase.h"

#include "store/connection/database.h"
#include "store/postgres/servercolumnorigins.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace gw {

namespace {

struct Answer {
    const char* setting;
    const char* value;   // what the connection sets ("" when it only reads the setting)
    const char* answer;  // what reading it back must give
};

// Gives the first column of the first row, or an empty string when the statement returns no rows,
// as SET does. False means the server refused the statement.
bool answerOf(QSqlDatabase db, const QString& sql, QString* answer, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    *answer = q.next() ? q.value(0).toString() : QString();
    return true;
}

bool prepare(QSqlDatabase db, QString* error)
{
    // The server reads a lock_timeout without a unit as milliseconds but shows it in the largest
    // unit that fits, so 2000 comes back as 2s. A changed value needs its answer changed to match:
    // 2500 would come back as 2500ms.
    const Answer answers[] = {
        {"client_encoding", "UTF8", "UTF8"},
        {"standard_conforming_strings", "on", "on"},
        {"lock_timeout", "2000", "2s"},  // the file's busy time-out
    };
    QString answer;
    for (const Answer& a : answers) {
        const QString name = QString::fromLatin1(a.setting);
        if (!answerOf(db, QStringLiteral("SET %1 = '%2'").arg(name, QLatin1String(a.value)), &answer, error)
            || !answerOf(db, QStringLiteral("SHOW ") + name, &answer, error))
            return false;
        if (answer != QLatin1String(a.answer)) {
            *error = QStringLiteral("The server answered %1 = %2 where %3 was asked for.")
                         .arg(name, answer, QLatin1String(a.answer));
            return false;
        }
    }
    if (!answerOf(db, QStringLiteral("SHOW server_version_num"), &answer, error))
        return false;
    // The number is the major version times 10000 plus the minor one: 110022 is 11.22 and is
    // refused, 120000 is 12.0 and passes. Text that is no number converts to 0 and is refused too.
    if (answer.toInt() < 120000) {
        *error = QStringLiteral("The server is PostgreSQL %1; version 12 or later is needed.").arg(answer);
        return false;
    }
    return true;
}

// Opens the connection and checks its settings; false with the cause in *failure.
bool openPrepared(QSqlDatabase db, QString* failure)
{
    if (!db.open()) {
        *failure = QStringLiteral("Could not connect to the database server: ") + db.lastError().text();
        return false;
    }
    if (!prepare(db, failure)) {
        *failure = QStringLiteral("The database server refused a setting: ") + *failure;
        return false;
    }
    return true;
}

} // namespace

bool connectServer(const QString& connectionName, const DatabaseSetting& setting, const QString& password,
                   QString* error)
{
    // Doubles as the success flag: each failing path below puts text in it, so empty means
    // connected. The inner block ends the local handle before returning, because Qt wants no
    // handle in use when the caller removes the connection.
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        if (!db.isValid()) {
            failure = QStringLiteral("The PostgreSQL driver of Qt SQL is not installed.");
        } else {
            db.setHostName(setting.host);
            db.setPort(setting.port);
            db.setUserName(setting.user);
            db.setPassword(password);
            db.setDatabaseName(setting.databaseName);
            db.setConnectOptions(QStringLiteral("connect_timeout=%1;sslmode=%2;application_name=gigwright")
                                     .arg(kServerConnectSeconds)
                                     .arg(setting.sslMode.isEmpty() ? QStringLiteral("prefer") : setting.sslMode));
            openPrepared(db, &failure);
        }
    }
    if (failure.isEmpty())
        return true;
    if (error)
        *error = failure;
    return false;
}

bool openServerDatabase(const DatabaseSetting& setting, const QString& password, QString* error)
{
    // Closed first because the new connection is registered under the same name.
    closeDatabase();
    QString failure;
    if (connectServer(databaseConnectionName(), setting, password, &failure)) {
        // The program's connection streams cursors: it learns the tables' field names now.
        loadColumnOrigins(database());
        return true;
    }
    if (error)
        *error = failure;
    // connectServer leaves its connection registered even when it fails, so it is cleared away
    // here.
    closeDatabase();
    return false;
}

bool reconnectServerDatabase(QString* error)
{
    QSqlDatabase db = database();
    if (!db.isValid() || db.driverName() != QLatin1String("QPSQL")) {
        if (error)
            *error = QStringLiteral("No server database is open.");
        return false;
    }
    // The QSqlDatabase keeps host, user, password and options across close, so opening again needs
    // no DatabaseSetting. What SET changed belonged to the lost session, which is why openPrepared
    // applies it anew.
    db.close();
    QString failure;
    if (openPrepared(db, &failure)) {
        // Tables remade while the connection was down have new object ids, so the names are read
        // again.
        loadColumnOrigins(db);
        return true;
    }
    if (error)
        *error = failure;
    return false;
}

} // namespace gw
