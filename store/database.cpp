#include "store/database.h"

#include "core/globals.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace gw {

namespace {

const QString kConnection = QStringLiteral("gigwright");

// SQLITE_BUSY (5) and SQLITE_LOCKED (6), extended codes included.
bool isBusy(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6);
}

} // namespace

QString databasePath()
{
    QString folder = g().datapath;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("gigwright.db");
}

bool openDatabase(const QString& file, QString* error)
{
    closeDatabase();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(file);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
        return false;
    }
    // Another process may be writing the file at this moment: wait for it as every statement does.
    setBusyTimeout(2000);
    // A file that is not a database opens but fails its first read. While another copy of the
    // program opens or closes the same file, that read can be refused as busy without waiting
    // (the shared journal is being set up or removed): try again for a while.
    QSqlQuery probe(db);
    QDeadlineTimer patience(10000);
    bool read = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    while (!read && isBusy(probe.lastError()) && !patience.hasExpired()) {
        QThread::msleep(20);
        read = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    if (!read) {
        if (error)
            *error = probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(kConnection);
        return false;
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));  // delete rules are triggers
    pragma.exec(QStringLiteral("PRAGMA recursive_triggers = ON"));
    pragma.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    return true;
}

bool databaseOpen()
{
    return QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen();
}

QSqlDatabase database()
{
    if (!QSqlDatabase::contains(kConnection))
        return {};
    return QSqlDatabase::database(kConnection, false);
}

void closeDatabase()
{
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

void setBusyTimeout(int milliseconds)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
}

} // namespace gw
