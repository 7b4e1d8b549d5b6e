/*
 * Hands out keys from named counters in one SQLite table, tblNextKeys, where a counter's row holds
 * the last key given. draw works in one write transaction: it makes sure of the table, checks its
 * unique index, finds the next key and stores the raised counter. Without the index, draw commits
 * no key and sets indexMissing, and the caller has to run rebuildIndex before drawing again. Both
 * rely on ensureTable, which also takes over the older table tblSysTable.
 */
#include "store/nextkeys.h"

#include "store/storedkeyfield.h"

#include <QSqlQuery>
#include <QVariant>

namespace gw {

namespace {

SqlResult run(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return SqlResult::from(q.lastError());
    return SqlResult::done();
}

// A write transaction that takes the database's write lock at its start, so that nobody can
// read-then-write the same counter in between. Rolled back unless committed.
class ImmediateTransaction {
public:
    explicit ImmediateTransaction(QSqlDatabase db)
        : m_db(std::move(db)), m_begun(run(m_db, QStringLiteral("BEGIN IMMEDIATE")))
    {
    }
    ~ImmediateTransaction()
    {
        // Also runs after a failed COMMIT, as m_committed is then still false; a BEGIN that failed
        // leaves nothing to undo.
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
    // Must stay before m_begun: members are initialized in this order, and m_begun already runs
    // BEGIN on m_db.
    QSqlDatabase m_db;
    SqlResult m_begun;
    bool m_committed = false;
};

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

// Leaves exists untouched when the query fails, so callers test the result first.
SqlResult NextKeys::tableExists(const QString& name, bool* exists) const
{
    QSqlQuery q(m_db);
    SqlResult r = runStatement(q, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                               {name});
    if (r.ok())
        *exists = q.next();
    return r;
}

SqlResult NextKeys::createTable()
{
    SqlResult r = run(m_db, QStringLiteral("CREATE TABLE tblNextKeys ("
                                           "cTable TEXT NOT NULL CHECK (length(cTable) <= 15), "
                                           "iLastKey INTEGER NOT NULL DEFAULT 0)"));
    if (!r.ok())
        return r;
    return run(m_db, QStringLiteral("CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)"));
}

// Runs inside the caller's transaction, so a table renamed or made here is undone unless the
// caller commits. It does not promise the index: a table that was there already may lack it, which
// draw tests afterwards.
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

// The subquery lists the index's columns joined by commas, so an index over cTable and iLastKey
// gives two names and fails the comparison. An absent or non-unique index gives no row, and
// indexed becomes false.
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

KeyDraw NextKeys::draw(const QString& counter, qint64 count, const QString& keyTable, const QString& keyField)
{
    KeyDraw d;
    ImmediateTransaction tx(m_db);
    if (!tx.begun().ok()) {
        d.result = tx.begun();
        return d;
    }
    d.result = ensureTable();
    if (!d.result.ok())
        return d;
    bool indexed = false;
    d.result = hasUniqueIndex(&indexed);
    if (!d.result.ok())
        return d;
    // rebuildIndex begins a transaction of its own and SQLite does not nest BEGIN, so this one has
    // to end first.
    if (!indexed) {
        // Keep what the steps above made (a renamed or new table); draw after the rebuild.
        d.result = tx.commit();
        d.indexMissing = d.result.ok();
        return d;
    }

    std::optional<StoredKeyField> field;
    if (!keyField.isEmpty()) {
        field = StoredKeyField::find(m_db, keyTable, keyField, &d.result);
        if (!d.result.ok())
            return d;
    }

    // A second pass only when another connection added the counter's first row in between,
    // which the write lock of the transaction already rules out on SQLite.
    for (int pass = 0; pass < 2; ++pass) {
        QSqlQuery read(m_db);
        d.result = runStatement(read, QStringLiteral("SELECT coalesce(iLastKey, 0) FROM tblNextKeys WHERE cTable = ?"),
                                {counter});
        if (!d.result.ok())
            return d;
        const bool known = read.next();
        const qint64 last = known ? read.value(0).toLongLong() : 0;
        read.finish();

        // The counter can lag behind the stored keys: at 41 with key 42 already stored, 43 is
        // taken.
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

        // Stores the last key of the drawn run: first 43 and count 3 give 45, and the next draw
        // starts from 46.
        QSqlQuery write(m_db);
        d.result = runStatement(write,
                                known ? QStringLiteral("UPDATE tblNextKeys SET iLastKey = ? WHERE cTable = ?")
                                      : QStringLiteral("INSERT INTO tblNextKeys (iLastKey, cTable) VALUES (?, ?)"),
                                {first + count - 1, counter});
        if (!d.result.ok()) {
            if (!known && isConstraint(write.lastError()) && pass == 0)
                continue;
            return d;
        }
        d.result = tx.commit();
        // The key is passed on only after the commit; given out earlier, a failed commit would let
        // the next draw give it again.
        if (d.result.ok())
            d.first = first;
        return d;
    }
    return d;
}

SqlResult NextKeys::rebuildIndex()
{
    ImmediateTransaction tx(m_db);
    if (!tx.begun().ok())
        return tx.begun();
    SqlResult r = ensureTable();
    if (!r.ok())
        return r;
    // The order matters. Of two rows for one counter at 7 and 12, both are first set to 12, then
    // the one with the lower rowid stays; deleting first could lose the 12 and repeat keys. Rows
    // without a cTable are left, since a unique index in SQLite accepts many NULLs.
    const QString steps[] = {
        QStringLiteral("UPDATE tblNextKeys SET iLastKey = (SELECT max(coalesce(t.iLastKey, 0)) FROM tblNextKeys AS t "
                       "WHERE t.cTable = tblNextKeys.cTable) WHERE cTable IS NOT NULL"),
        QStringLiteral("DELETE FROM tblNextKeys WHERE cTable IS NOT NULL AND rowid NOT IN "
                       "(SELECT min(rowid) FROM tblNextKeys WHERE cTable IS NOT NULL GROUP BY cTable)"),
        QStringLiteral("DROP INDEX IF EXISTS ctable"),
        QStringLiteral("CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)"),
    };
    for (const QString& sql : steps) {
        r = run(m_db, sql);
        if (!r.ok())
            return r;
    }
    return tx.commit();
}

// Empty both for an unknown counter and for a failed query. It takes no write lock, so another
// connection may draw before the caller uses the number.
std::optional<qint64> NextKeys::lastKey(const QString& counter) const
{
    QSqlQuery q(m_db);
    if (!runStatement(q, QStringLiteral("SELECT coalesce(iLastKey, 0) FROM tblNextKeys WHERE cTable = ?"), {counter}).ok()
        || !q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

} // namespace gw
