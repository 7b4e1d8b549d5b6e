#include "store/keys/nextkeys.h"

#include "store/dialect.h"
#include "store/sqlite/nativestatement.h"
#include "store/postgres/serverkeys.h"
#include "store/postgres/serverkeytable.h"
#include "store/engine/storedkeyfield.h"

#include <QPointer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

#include <sqlite3.h>

namespace gw {

namespace {

SqlResult run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return SqlResult::from(q.lastError());
    return SqlResult::done();
}

SqlResult exec(QSqlQuery& q)
{
    if (!q.exec())
        return SqlResult::from(q.lastError());
    return SqlResult::done();
}

SqlResult prepare(QSqlQuery& q, const QString& sql)
{
    if (!q.prepare(sql))
        return SqlResult::from(q.lastError());
    return SqlResult::done();
}

// How often SQLite has prepared the statement anew since it was prepared here: it does so when the
// schema has changed since (-1 when that cannot be told).
int reprepareCount(const QSqlQuery& q)
{
    const QSqlResult* result = q.result();
    const QVariant h = result ? result->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return -1;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    return stmt ? sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) : -1;
}

bool onServer(const QSqlDatabase& db)
{
    return dialectOf(db).backend() == Backend::PostgreSQL;
}

// A write transaction that takes the database's write lock at its start, so that nobody can
// read-then-write the same counter in between (on a server, whose rows are locked as they are
// written, a plain transaction). Rolled back unless committed.
class ImmediateTransaction {
public:
    explicit ImmediateTransaction(QSqlDatabase db)
        : m_db(std::move(db)), m_begun(run(m_db, dialectOf(m_db).beginWriteSql()))
    {
    }
    ~ImmediateTransaction()
    {
        if (m_begun.ok() && !m_committed)
            run(m_db, QStringLiteral("ROLLBACK"));
    }
    ImmediateTransaction(const ImmediateTransaction&) = delete;
    ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;

    const SqlResult& begun() const { return m_begun; }
    SqlResult commit()
    {
        SqlResult r = run(m_db, QStringLiteral("COMMIT"));
        m_committed = r.ok();
        return r;
    }

private:
    QSqlDatabase m_db;
    SqlResult m_begun;
    bool m_committed = false;
};

} // namespace

// The statements of key generation on one connection, prepared once and kept while it is open.
// A child of the connection's driver, so it goes when the connection is removed; Qt finalises its
// statements when the connection closes, and a connection opened again on the same driver is told
// apart by its SQLite handle.
class KeyStatements : public QObject {
public:
    explicit KeyStatements(const QSqlDatabase& db)
        : QObject(db.driver()), begin(db), commit(db), rollback(db), read(db), update(db), insert(db),
          m_handle(nativeHandle(db))
    {
        read.setForwardOnly(true);
        prepare(begin, QStringLiteral("BEGIN IMMEDIATE"));
        prepare(commit, QStringLiteral("COMMIT"));
        prepare(rollback, QStringLiteral("ROLLBACK"));
    }

    // True when these statements belong to the connection as it is open now.
    bool serves(const QSqlDatabase& db) const
    {
        return m_handle && parent() == db.driver() && nativeHandle(db) == m_handle;
    }
    // True while the connection has a transaction open.
    bool inTransaction() const { return sqlite3_get_autocommit(m_handle) == 0; }

    // Prepares the statements on tblNextKeys (which must exist) after the table and its index were
    // found in order.
    SqlResult prepareCounter()
    {
        checked = false;
        SqlResult r = prepare(read, QStringLiteral("SELECT coalesce(iLastKey, 0) FROM tblNextKeys WHERE cTable = ?"));
        if (r.ok())
            r = prepare(update, QStringLiteral("UPDATE tblNextKeys SET iLastKey = ? WHERE cTable = ?"));
        if (r.ok())
            r = prepare(insert, QStringLiteral("INSERT INTO tblNextKeys (iLastKey, cTable) VALUES (?, ?)"));
        if (r.ok()) {
            checked = true;
            noteSchema();
        }
        return r;
    }
    // True when the schema changed since the table was found in order: SQLite had to prepare the
    // counter's read anew when it last ran.
    bool schemaChanged() const
    {
        const int n = reprepareCount(read);
        return n < 0 || n != m_reprepares;
    }
    void noteSchema() { m_reprepares = reprepareCount(read); }

    QSqlQuery begin, commit, rollback, read, update, insert;
    // The table and its unique index were found in order and the counter statements prepared.
    bool checked = false;

private:
    sqlite3* m_handle;
    int m_reprepares = 0;
};

namespace {

QPointer<KeyStatements>& kept()
{
    static QPointer<KeyStatements> statements;
    return statements;
}

// The server connection (by its driver) whose counter table was last found in order.
QPointer<QSqlDriver>& serverTableChecked()
{
    static QPointer<QSqlDriver> driver;
    return driver;
}

// The kept statements of the connection, prepared anew when they belong to another (or a closed)
// connection, or when `renew`; `fresh` tells whether they were prepared just now.
KeyStatements& statementsFor(const QSqlDatabase& db, bool renew, bool* fresh)
{
    QPointer<KeyStatements>& s = kept();
    if (s && (renew || !s->serves(db)))
        delete s.data();
    *fresh = s.isNull();
    if (!s)
        s = new KeyStatements(db);
    return *s;
}

// BEGIN IMMEDIATE on kept statements; rolled back unless committed.
class KeptTransaction {
public:
    explicit KeptTransaction(KeyStatements& s)
        : m_s(s), m_begun(exec(s.begin))
    {
    }
    ~KeptTransaction()
    {
        if (m_begun.ok() && !m_committed && m_s.inTransaction())
            m_s.rollback.exec();
    }
    KeptTransaction(const KeptTransaction&) = delete;
    KeptTransaction& operator=(const KeptTransaction&) = delete;

    const SqlResult& begun() const { return m_begun; }
    SqlResult commit()
    {
        SqlResult r = exec(m_s.commit);
        m_committed = r.ok();
        return r;
    }

private:
    KeyStatements& m_s;
    SqlResult m_begun;
    bool m_committed = false;
};

SqlResult readCounter(KeyStatements& s, const QString& counter, bool* known, qint64* last)
{
    s.read.bindValue(0, counter);
    const SqlResult r = exec(s.read);
    if (r.ok()) {
        *known = s.read.next();
        *last = *known ? s.read.value(0).toLongLong() : 0;
    }
    // Ends the statement's read at once.
    s.read.finish();
    return r;
}

} // namespace

const QString& NextKeys::tableName()
{
    static const QString name = QStringLiteral("tblNextKeys");
    return name;
}

const QString& NextKeys::olderTableName()
{
    static const QString name = QStringLiteral("tblSysTable");
    return name;
}

const QString& NextKeys::indexName()
{
    static const QString name = QStringLiteral("ctable");
    return name;
}

NextKeys::NextKeys(QSqlDatabase db)
    : m_db(std::move(db))
{
}

SqlResult NextKeys::tableExists(const QString& name, bool* exists) const
{
    if (onServer(m_db))
        return serverTableExists(m_db, name, exists);
    QSqlQuery q(m_db);
    SqlResult r = runStatement(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                               {name});
    if (r.ok())
        *exists = q.next();
    return r;
}

SqlResult NextKeys::createTable()
{
    // A server's table has the shipped structure's types (its names compared by character code).
    if (onServer(m_db))
        return serverCreateKeyTable(m_db);
    SqlResult r = run(m_db, QStringLiteral("CREATE TABLE tblNextKeys ("
                                           "cTable TEXT NOT NULL CHECK (length(cTable) <= 15), "
                                           "iLastKey INTEGER NOT NULL DEFAULT 0)"));
    if (!r.ok())
        return r;
    return run(m_db, QStringLiteral("CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)"));
}

SqlResult NextKeys::ensureTable()
{
    bool exists = false;
    SqlResult r = tableExists(tableName(), &exists);
    if (!r.ok() || exists)
        return r;
    bool older = false;
    r = tableExists(olderTableName(), &older);
    if (!r.ok())
        return r;
    if (older) {
        if (run(m_db, QStringLiteral("ALTER TABLE tblSysTable RENAME TO tblNextKeys")).ok())
            return SqlResult::done();
        // The rename was refused (the schema around it may be damaged). Starting the counters
        // again at 1 would hand out keys that are stored already, so they are copied over.
        r = createTable();
        if (!r.ok())
            return r;
        run(m_db, QStringLiteral("INSERT INTO tblNextKeys (cTable, iLastKey) "
                                 "SELECT substr(cTable, 1, 15), max(coalesce(iLastKey, 0)) FROM tblSysTable "
                                 "WHERE cTable IS NOT NULL GROUP BY substr(cTable, 1, 15)"));
        return SqlResult::done();
    }
    return createTable();
}

SqlResult NextKeys::hasUniqueIndex(bool* indexed) const
{
    // The index must be unique and over cTable alone.
    QSqlQuery q(m_db);
    SqlResult r = runStatement(q, QStringLiteral("SELECT (SELECT group_concat(i.name) FROM pragma_index_info(l.name) AS i) "
                                                 "FROM pragma_index_list(?) AS l WHERE l.name = ? COLLATE NOCASE AND l.\"unique\" = 1"),
                               {tableName(), indexName()});
    if (r.ok())
        *indexed = q.next() && q.value(0).toString().compare(QLatin1String("cTable"), Qt::CaseInsensitive) == 0;
    return r;
}

SqlResult NextKeys::checkTable(KeyStatements& s, bool* indexed)
{
    *indexed = false;
    SqlResult r = ensureTable();
    if (r.ok())
        r = hasUniqueIndex(indexed);
    if (r.ok() && *indexed)
        r = s.prepareCounter();
    return r;
}

KeyDraw NextKeys::draw(const QString& counter, qint64 count, const QString& keyTable, const QString& keyField)
{
    if (onServer(m_db))
        return drawOnServer(counter, count, keyTable, keyField);
    bool fresh = false;
    KeyDraw d = drawOnce(statementsFor(m_db, false, &fresh), counter, count, keyTable, keyField);
    // A kept statement fails when the connection under it was closed and opened again, or when it
    // cannot follow a change of the schema: prepared anew, with the table looked at again, before
    // the failure counts.
    if (d.result.outcome == SqlOutcome::Failed && !fresh)
        d = drawOnce(statementsFor(m_db, true, &fresh), counter, count, keyTable, keyField);
    return d;
}

KeyDraw NextKeys::drawOnServer(const QString& counter, qint64 count, const QString& keyTable,
                               const QString& keyField)
{
    // A server locks the counter's row rather than the whole database. As on the file, the table
    // and its unique index are looked at once per connection and again after a failed draw: a
    // table without them asks for the rebuild.
    QPointer<QSqlDriver>& checked = serverTableChecked();
    KeyDraw d;
    bool indexed = false;
    if (checked != m_db.driver()) {
        d.result = serverKeyIndexPresent(m_db, &indexed);
        d.indexMissing = d.result.ok() && !indexed;
        if (!d.result.ok() || d.indexMissing)
            return d;
        checked = m_db.driver();
    }
    d = drawServerKeys(m_db, counter, count, keyTable, keyField);
    if (d.result.outcome == SqlOutcome::Failed) {
        checked = nullptr;
        if (serverKeyIndexPresent(m_db, &indexed).ok() && !indexed) {
            d = KeyDraw();
            d.indexMissing = true;
        }
    }
    return d;
}

KeyDraw NextKeys::drawOnce(KeyStatements& s, const QString& counter, qint64 count, const QString& keyTable,
                           const QString& keyField)
{
    KeyDraw d;
    KeptTransaction tx(s);
    if (!tx.begun().ok()) {
        d.result = tx.begun();
        return d;
    }

    bool looked = false;  // the table was looked at inside this transaction
    bool fieldLooked = false;
    std::optional<StoredKeyField> field;
    // A second pass only when another connection added the counter's first row in between,
    // which the write lock of the transaction already rules out on SQLite.
    int pass = 0;
    for (;;) {
        if (!s.checked) {
            bool indexed = false;
            d.result = checkTable(s, &indexed);
            if (!d.result.ok())
                return d;
            if (!indexed) {
                // Keep what the check made (a renamed or new table); draw after the rebuild.
                d.result = tx.commit();
                d.indexMissing = d.result.ok();
                return d;
            }
            looked = true;
        }

        bool known = false;
        qint64 last = 0;
        d.result = readCounter(s, counter, &known, &last);
        if (!d.result.ok())
            return d;
        if (!looked && s.schemaChanged()) {
            // Someone altered the schema since the table was last looked at: look again.
            s.checked = false;
            continue;
        }
        s.noteSchema();

        if (!fieldLooked && !keyField.isEmpty()) {
            field = StoredKeyField::find(m_db, keyTable, keyField, &d.result);
            if (!d.result.ok())
                return d;
        }
        fieldLooked = true;
        qint64 first = last + 1;
        while (field) {
            bool stored = false;
            d.result = field->contains(first, &stored);
            if (!d.result.ok())
                return d;
            if (!stored)
                break;
            ++first;
        }

        QSqlQuery& write = known ? s.update : s.insert;
        write.bindValue(0, first + count - 1);
        write.bindValue(1, counter);
        d.result = exec(write);
        if (!d.result.ok()) {
            if (!known && isConstraint(write.lastError()) && pass++ == 0)
                continue;
            return d;
        }
        d.result = tx.commit();
        if (d.result.ok())
            d.first = first;
        return d;
    }
}

SqlResult NextKeys::rebuildIndex()
{
    ImmediateTransaction tx(m_db);
    if (!tx.begun().ok())
        return tx.begun();
    SqlResult r = ensureTable();
    if (!r.ok())
        return r;
    const QString row = dialectOf(m_db).rowIdentitySql();
    const QString steps[] = {
        QStringLiteral("UPDATE tblNextKeys SET iLastKey = (SELECT max(coalesce(t.iLastKey, 0)) FROM tblNextKeys AS t "
                       "WHERE t.cTable = tblNextKeys.cTable) WHERE cTable IS NOT NULL"),
        QStringLiteral("DELETE FROM tblNextKeys WHERE cTable IS NOT NULL AND %1 NOT IN "
                       "(SELECT min(%1) FROM tblNextKeys WHERE cTable IS NOT NULL GROUP BY cTable)")
            .arg(row),
        QStringLiteral("DROP INDEX IF EXISTS ctable"),
        QStringLiteral("CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)"),
    };
    for (const QString& sql : steps) {
        r = run(m_db, sql);
        if (!r.ok())
            return r;
    }
    // The kept statements look at the rebuilt table before the next key.
    if (KeyStatements* s = kept().data())
        s->checked = false;
    serverTableChecked() = nullptr;
    return tx.commit();
}

std::optional<qint64> NextKeys::lastKey(const QString& counter) const
{
    QSqlQuery q(m_db);
    if (!runStatement(q, QStringLiteral("SELECT coalesce(iLastKey, 0) FROM tblNextKeys WHERE cTable = ?"), {counter}).ok()
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

} // namespace gw
