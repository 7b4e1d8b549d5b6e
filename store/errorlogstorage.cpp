/*
 * Keeps error rows in an SQLite file over a named Qt connection that belongs to one storage
 * object. Both add and rows go through open, which connects on first use and creates the table if
 * needed, so callers need not open the log beforehand. The connection then stays open for later
 * calls until the destructor closes and unregisters it.
 */
#include "store/errorlogstorage.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>

namespace gw {

namespace {

// Shared by add and rows, so stored times can be parsed back; fractions of a second are lost.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString nextConnectionName()
{
    // Qt replaces a connection registered under a name already in use, so each object needs its
    // own; the atomic counter keeps names distinct across threads.
    static std::atomic<int> counter{0};
    return QStringLiteral("gigwright_errorlog_%1").arg(++counter);
}

} // namespace

QString ErrorLogStorage::fileIn(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("errorlog.db"));
}

ErrorLogStorage::ErrorLogStorage(const QString& file)
    : m_file(file), m_connection(nextConnectionName())
{
}

ErrorLogStorage::~ErrorLogStorage()
{
    // The connection is registered by the first open, so an unused object has nothing to remove.
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The inner scope ends this handle before removeDatabase, which expects no remaining users
        // of the connection. Passing false avoids opening the file just to close it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool ErrorLogStorage::open(QString* error)
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
                          ? QSqlDatabase::database(m_connection, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (db.isOpen())
        return true;
    db.setDatabaseName(m_file);
    // Other program copies may be writing a row: wait for them rather than fail.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    const bool made = q.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS errorlog ("
        "NUMBER INTEGER, NAME TEXT, MESSAGE TEXT, LINE TEXT, LINE_NO INTEGER, PROGRAM TEXT, "
        "ERROR_TIME TEXT, RESP_INIT TEXT, CALLSTACK TEXT)"));
    if (!made) {
        // Not a database, or one that cannot be written: leave the file as it is.
        if (error)
            *error = q.lastError().text();
        // Releases the statement before its connection closes. The connection stays registered, so
        // a later call can reuse it and try again.
        q = QSqlQuery();
        db.close();
        return false;
    }
    return true;
}

bool ErrorLogStorage::add(ErrorLogRow& row, QString* error)
{
    if (!open(error))
        return false;
    // The cuts change the caller's row, even if the insert then fails: a message of 80 characters
    // keeps its first 75. The call stack is stored whole.
    row.name = row.name.left(kNameWidth);
    row.message = row.message.left(kMessageWidth);
    row.line = row.line.left(kLineWidth);
    row.program = row.program.left(kProgramWidth);
    row.respInit = row.respInit.left(kRespInitWidth);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral(
        "INSERT INTO errorlog (NUMBER, NAME, MESSAGE, LINE, LINE_NO, PROGRAM, ERROR_TIME, RESP_INIT, CALLSTACK) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(row.number);
    q.addBindValue(row.name);
    q.addBindValue(row.message);
    q.addBindValue(row.line);
    q.addBindValue(row.lineNo);
    q.addBindValue(row.program);
    q.addBindValue(row.errorTime.toString(kTimeFormat));
    q.addBindValue(row.respInit);
    q.addBindValue(row.callstack);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    row.rowId = q.lastInsertId().toLongLong();
    return true;
}

std::vector<ErrorLogRow> ErrorLogStorage::rows()
{
    std::vector<ErrorLogRow> out;
    if (!open())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The implicit rowid gives the insertion order and must be named to be returned. The reads
    // below go by position, so they must follow this column list.
    if (!q.exec(QStringLiteral("SELECT rowid, NUMBER, NAME, MESSAGE, LINE, LINE_NO, PROGRAM, ERROR_TIME, "
                               "RESP_INIT, CALLSTACK FROM errorlog ORDER BY rowid")))
        return out;
    while (q.next()) {
        ErrorLogRow r;
        r.rowId = q.value(0).toLongLong();
        r.number = q.value(1).toInt();
        r.name = q.value(2).toString();
        r.message = q.value(3).toString();
        r.line = q.value(4).toString();
        r.lineNo = q.value(5).toInt();
        r.program = q.value(6).toString();
        // Text that does not fit the format gives an invalid time, but the row is still returned.
        r.errorTime = QDateTime::fromString(q.value(7).toString(), kTimeFormat);
        r.respInit = q.value(8).toString();
        r.callstack = q.value(9).toString();
        out.push_back(r);
    }
    return out;
}

} // namespace gw
