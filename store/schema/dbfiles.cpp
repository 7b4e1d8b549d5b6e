/*
 * Does whole-file jobs on SQLite databases: it checks, copies, counts or settles a file named by
 * path, and keeps no state between calls. The functions that open a database build a
 * FileConnection, test ok() before using the handle, and let its destructor close the file on
 * whichever return is taken. SQL goes through textRows, which yields the first column of the
 * answer as text and the engine's message on failure. The copy itself runs through SQLite's backup
 * interface between two such connections, after journalFiles has found the old target's leftovers
 * to delete.
 */
#include "store/schema/dbfiles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace gw {

namespace {

// A connection of its own to one file, closed when it goes out of scope.
class FileConnection {
public:
    FileConnection(const QString& file, int flags)
    {
        const QByteArray name = QFile::encodeName(file);
        // A failed open usually still yields a handle. It carries the error message and has to be
        // closed, so the destructor closes whatever is there; closing a null handle does nothing.
        m_code = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (m_code != SQLITE_OK)
            m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        else
            sqlite3_busy_timeout(m_db, 10000);
    }
    ~FileConnection() { sqlite3_close_v2(m_db); }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    bool ok() const { return m_code == SQLITE_OK; }
    sqlite3* handle() const { return m_db; }
    QString error() const { return m_error; }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db = nullptr;
    int m_code = SQLITE_OK;
    QString m_error;
};

// Runs a statement that returns text rows; false with the engine's words on failure.
bool textRows(sqlite3* db, const char* sql, QStringList* rows, QString* error, int limit = -1)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    // Rows beyond the limit are still stepped over, so that the loop ends in SQLITE_DONE or a real
    // error. Leaving early would end on SQLITE_ROW and be returned as a failure.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (limit < 0 || rows->size() < limit)
            rows->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    }
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Makes a table name usable as an SQL identifier, which cannot be bound as a parameter. Inner
// quotes are doubled: a"b becomes "a""b".
QString quoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

IntegrityReport checkIntegrity(const QString& file)
{
    IntegrityReport report;
    if (!QFileInfo(file).isFile()) {
        report.detail = QStringLiteral("The file does not exist.");
        return report;
    }
    FileConnection db(file, SQLITE_OPEN_READONLY);
    if (!db.ok()) {
        report.detail = db.error();
        return report;
    }
    QStringList rows;
    QString error;
    // The schema must be readable before anything else means something.
    if (!textRows(db.handle(), "SELECT name FROM sqlite_master", &rows, &error)) {
        report.detail = error;
        return report;
    }
    // Opening does not read the file, so something that is no database passes ok() and fails only
    // at the first query. That is why opened is set here and not earlier.
    report.opened = true;
    // textRows appends to the list, so the table names must go before the answer is compared
    // below.
    rows.clear();
    if (!textRows(db.handle(), "PRAGMA integrity_check(20)", &rows, &error, 20)) {
        report.detail = error;
        return report;
    }
    // A sound file answers with the single row "ok"; otherwise the rows are up to 20 complaints,
    // joined one per line.
    report.ok = rows == QStringList{QStringLiteral("ok")};
    if (!report.ok)
        report.detail = rows.join(QLatin1Char('\n'));
    return report;
}

bool copyDatabase(const QString& source, const QString& target, QString* error, bool durable)
{
    // Read-write so that a database in write-ahead-log mode can be read whatever the state of its
    // shared-memory file; nothing is written to it.
    FileConnection from(source, QFileInfo(source).isWritable() ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    if (!from.ok()) {
        if (error)
            *error = from.error();
        return false;
    }
    // The source is already open here, so a source that fails to open leaves the old target in
    // place. The companions go too, because SQLite could apply a leftover log or journal to the
    // new file of the same name.
    QFile::remove(target);
    for (const QString& companion : journalFiles(target))
        QFile::remove(companion);
    FileConnection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.ok()) {
        if (error)
            *error = to.error();
        return false;
    }
    // Without flushing, a power failure can leave the copy damaged, which is acceptable only for a
    // file that can be made again.
    if (!durable) {
        QStringList ignored;
        textRows(to.handle(), "PRAGMA synchronous=OFF", &ignored, nullptr);
    }
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) {
        if (error)
            *error = to.lastError();
        return false;
    }
    // All pages in one step: one read snapshot of the source, so a writer elsewhere neither
    // restarts the copy nor mixes two states into it.
    int rc;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Must run after a failed step as well, since it releases the backup. Both codes count: the
    // copy is complete only with SQLITE_DONE and a clean finish.
    const int finish = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finish != SQLITE_OK) {
        if (error)
            *error = to.lastError();
        return false;
    }
    // The copy keeps the source's journal mode; leave it as one self-contained file.
    QStringList mode;
    textRows(to.handle(), "PRAGMA journal_mode=DELETE", &mode, nullptr);
    if (mode != QStringList{QStringLiteral("delete")}) {
        if (error)
            *error = QStringLiteral("The copy could not be made self-contained.");
        return false;
    }
    return true;
}

QMap<QString, qint64> countRows(const QString& file, QString* error)
{
    QMap<QString, qint64> counts;
    FileConnection db(file, SQLITE_OPEN_READONLY);
    if (!db.ok()) {
        if (error)
            *error = db.error();
        return counts;
    }
    QStringList tables;
    // An unescaped underscore matches any character in LIKE, which would also leave out a table
    // named "sqlitedata".
    if (!textRows(db.handle(),
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                  &tables, error))
        return counts;
    for (const QString& table : tables) {
        QStringList rows;
        const QByteArray sql = (QStringLiteral("SELECT count(*) FROM ") + quoted(table)).toUtf8();
        // A failed count is kept as -1 so that it differs from an empty table's 0, and the other
        // tables are still counted. Its message is dropped; error speaks only for opening the file
        // and listing the tables.
        counts.insert(table, textRows(db.handle(), sql.constData(), &rows, nullptr) && !rows.isEmpty()
                                 ? rows.first().toLongLong()
                                 : -1);
    }
    return counts;
}

bool settleDatabase(const QString& file, QString* error)
{
    FileConnection db(file, SQLITE_OPEN_READWRITE);
    if (!db.ok()) {
        if (error)
            *error = db.error();
        return false;
    }
    QStringList answer;
    // TRUNCATE waits for readers within the busy timeout. A file that is not in write-ahead-log
    // mode answers 0 in the first column and so passes.
    if (!textRows(db.handle(), "PRAGMA wal_checkpoint(TRUNCATE)", &answer, error))
        return false;
    // The first column is 1 when the checkpoint could not finish (another connection reads).
    if (!answer.isEmpty() && answer.first() != QStringLiteral("0")) {
        if (error)
            *error = QStringLiteral("Another program is still reading the database.");
        return false;
    }
    QStringList mode;
    if (!textRows(db.handle(), "PRAGMA journal_mode", &mode, error))
        return false;
    return true;
}

QStringList journalFiles(const QString& file)
{
    QStringList found;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        // The suffix follows the full file name, extension included: "a.db" gives "a.db-wal".
        const QString companion = file + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            found.append(companion);
    }
    return found;
}

} // namespace gw
