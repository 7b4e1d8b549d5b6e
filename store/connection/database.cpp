#include "store/connection/database.h"

#include "core/globals.h"
#include "store/filesystem.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <functional>

namespace gw {

namespace {

const QString kConnection = QStringLiteral("gigwright");

struct OpenState {
    OpenFailure lastFailure;
    bool onNetwork = false;
};

OpenState& state()
{
    static OpenState s;
    return s;
}

int engineCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 1;
}

QString engineText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// SQLITE_BUSY (5) and SQLITE_LOCKED (6), extended codes included.
bool isBusy(const QSqlError& error)
{
    return (engineCode(error) & 0xff) == 5 || (engineCode(error) & 0xff) == 6;
}

// Runs a statement that answers one value, trying again for a while when it is refused as busy:
// while another copy of the program opens or closes the same file, a read can be refused without
// waiting (the shared journal is being set up or removed). The query is finished before it
// returns, so no read transaction stays open behind it.
bool answerOf(QSqlDatabase db, const QString& sql, QString* answer, QSqlError* error)
{
    QSqlQuery q(db);
    QDeadlineTimer patience(10000);
    bool done = q.exec(sql);
    while (!done && isBusy(q.lastError()) && !patience.hasExpired()) {
        QThread::msleep(20);
        done = q.exec(sql);
    }
    if (!done) {
        *error = q.lastError();
        return false;
    }
    *answer = q.next() ? q.value(0).toString().toLower() : QString();
    q.finish();
    return true;
}

struct Setting {
    const char* name;
    const char* value;
    const char* answer;  // what reading the setting back must give
};

// Makes the connection's settings and checks the engine's answer to each; problem None when the
// database is ready for use.
OpenFailure prepareConnection(QSqlDatabase db, const QString& path, bool writeAheadLog)
{
    QString answer;
    QSqlError failure;
    const auto engineFailure = [&] {
        return openFailureFor(path, engineCode(failure), engineText(failure), writeAheadLog);
    };
    // Another process may be writing the file at this moment: wait for it as every statement does.
    if (!answerOf(db, QStringLiteral("PRAGMA busy_timeout = 2000"), &answer, &failure))
        return engineFailure();
    // A file that is not a database, or whose schema is damaged, opens but fails its first read.
    if (!answerOf(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &answer, &failure))
        return engineFailure();

    const Setting settings[] = {
        {"journal_mode", writeAheadLog ? "WAL" : "DELETE", writeAheadLog ? "wal" : "delete"},
        {"synchronous", "FULL", "2"},
        {"foreign_keys", "OFF", "0"},  // delete rules are triggers
        {"recursive_triggers", "ON", "1"},
    };
    for (const Setting& s : settings) {
        const QString name = QString::fromLatin1(s.name);
        if (!answerOf(db, QStringLiteral("PRAGMA %1 = %2").arg(name, QLatin1String(s.value)), &answer, &failure)
            || !answerOf(db, QStringLiteral("PRAGMA %1").arg(name), &answer, &failure))
            return engineFailure();
        if (answer != QLatin1String(s.answer))
            return refusedSetting(path, name, QString::fromLatin1(s.value).toLower(), answer);
    }

    // A new, empty file is written only at its first change, and until then neither holds its
    // journal mode nor has met the disk: write its first page now (the header's user version, 0
    // as it was), so that a full disk or a refused mode shows here and every other connection
    // finds the mode in the file.
    if (!answerOf(db, QStringLiteral("PRAGMA page_count"), &answer, &failure))
        return engineFailure();
    if (answer == QLatin1String("0")) {
        if (!answerOf(db, QStringLiteral("PRAGMA user_version = 0"), &answer, &failure)
            || !answerOf(db, QStringLiteral("PRAGMA journal_mode"), &answer, &failure))
            return engineFailure();
        const QString wanted = QString::fromLatin1(settings[0].answer);
        if (answer != wanted)
            return refusedSetting(path, QStringLiteral("journal_mode"), wanted, answer);
    }
    return {};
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
    const QString path = QFileInfo(file).absoluteFilePath();
    const bool network = onNetworkFileSystem(QFileInfo(path).absolutePath());
    const bool writeAheadLog = !network;

    QSqlDatabase db;
    auto fail = [&](const OpenFailure& f) {
        state().lastFailure = f;
        db = QSqlDatabase();  // the handle goes before the connection is removed
        if (error) {
            *error = f.cause;
            if (!f.engineText.isEmpty())
                *error += QStringLiteral(" (") + f.engineText + QLatin1Char(')');
        }
        closeDatabase();
        return false;
    };

    state().lastFailure = {};
    state().onNetwork = false;
    if (const OpenFailure f = checkBeforeOpen(path, writeAheadLog); f.failed())
        return fail(f);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    if (!db.open())
        return fail(openFailureFor(path, engineCode(db.lastError()), engineText(db.lastError()), writeAheadLog));
    if (const OpenFailure f = prepareConnection(db, path, writeAheadLog); f.failed())
        return fail(f);
    state().onNetwork = network;
    return true;
}

const OpenFailure& lastOpenFailure()
{
    return state().lastFailure;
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

QString databaseConnectionName()
{
    return kConnection;
}

void closeDatabase()
{
    state().onNetwork = false;
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

bool databaseOnNetworkShare()
{
    return databaseOpen() && state().onNetwork;
}

QString networkShareNotice()
{
    // Short enough for the status bar of the smallest main window.
    return QStringLiteral("Network data folder: use a database server to share it safely.");
}

void setBusyTimeout(int milliseconds)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    // A server waits for a row lock as long before it reports the row busy.
    if (db.driverName() == QLatin1String("QPSQL"))
        q.exec(QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
    else
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
}

int busyTimeout()
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return 0;
    QSqlQuery q(db);
    // The server keeps its lock wait in milliseconds in its settings table.
    const bool asked = db.driverName() == QLatin1String("QPSQL")
                           ? q.exec(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'lock_timeout'"))
                           : q.exec(QStringLiteral("PRAGMA busy_timeout"));
    return asked && q.next() ? q.value(0).toInt() : 0;
}

} // namespace gw
