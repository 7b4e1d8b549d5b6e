#include "store/postgres/serversonglist.h"

#include "store/queries.h"
#include "store/transaction.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace gw {

namespace {

// Rows per staging statement: 14 values a row stay well below the server's limit of parameters,
// and the statement's text stays small enough to be sent and parsed quickly.
constexpr int kRowsPerStatement = 500;
constexpr int kValuesPerRow = 14;

QString sqlOf(const char* name)
{
    const QueryDef* q = findQuery(QString::fromLatin1(name));
    return q ? q->sql : QString();
}

// The staging insert of the catalogue for `rows` rows at once: its column list, then one tuple of
// positional markers per row. Only the count of rows shapes the text, never a value.
QString stagingInsertFor(int rows)
{
    const QString one = sqlOf("songlist_stage_add");
    const qsizetype values = one.indexOf(QLatin1String("VALUES"), 0, Qt::CaseInsensitive);
    if (values < 0)
        return {};
    QString tuple = QStringLiteral("(?");
    for (int i = 1; i < kValuesPerRow; ++i)
        tuple += QStringLiteral(", ?");
    tuple += u')';
    QString sql = one.left(values) + QStringLiteral("VALUES ");
    sql.reserve(sql.size() + rows * (tuple.size() + 2));
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        sql += tuple;
    }
    return sql;
}

// Binds the row's values from position *at on, in the column order of the staging insert.
void bindRow(QSqlQuery& q, const SongListRow& r, qint64 seq, int* at)
{
    q.bindValue((*at)++, seq);
    q.bindValue((*at)++, r.pksongid);
    for (const QString* s : {&r.songtitle, &r.artist, &r.songlength, &r.keyof, &r.style, &r.tempo, &r.notes})
        q.bindValue((*at)++, *s);
    q.bindValue((*at)++, r.isactive ? 1 : 0);
    for (const QString* s : {&r.album, &r.releaseyr, &r.soloist, &r.leadvox})
        q.bindValue((*at)++, *s);
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: return !v.isNull();
    default: return false;
    }
}

SongListRow readRow(const QSqlQuery& q)
{
    SongListRow r;
    r.pksongid = q.value(0).toLongLong();
    r.songtitle = q.value(1).toString();
    r.artist = q.value(2).toString();
    r.songlength = q.value(3).toString();
    r.keyof = q.value(4).toString();
    r.style = q.value(5).toString();
    r.tempo = q.value(6).toString();
    r.notes = q.value(7).toString();
    r.isactive = q.value(8).toLongLong() != 0;
    r.album = q.value(9).toString();
    const QVariant year = q.value(10);
    r.releaseyrIsNumber = isNumber(year);
    r.releaseyr = year.toString();
    r.soloist = q.value(11).toString();
    r.leadvox = q.value(12).toString();
    return r;
}

bool failed(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

bool stageOnServer(QSqlDatabase db, const std::vector<SongListRow>& rows, qint64 firstSeq, QString* error)
{
    // The statements outlive the transaction: the server can free them after a rollback, not in a
    // transaction that a failure aborted.
    QSqlQuery full(db);
    QSqlQuery rest(db);
    bool fullPrepared = false;
    // The staging table is the session's own: the transaction holds no lock another copy waits on.
    Transaction tx(Transaction::Kind::Deferred, db);
    if (!tx.active()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    qint64 seq = firstSeq;
    for (size_t from = 0; from < rows.size(); from += kRowsPerStatement) {
        const int n = int(std::min<size_t>(kRowsPerStatement, rows.size() - from));
        QSqlQuery& q = n == kRowsPerStatement ? full : rest;
        if (&q == &rest || !fullPrepared) {
            if (!q.prepare(stagingInsertFor(n)))
                return failed(q, error);
            fullPrepared = fullPrepared || &q == &full;
        }
        int at = 0;
        for (int i = 0; i < n; ++i)
            bindRow(q, rows[from + size_t(i)], ++seq, &at);
        if (!q.exec())
            return failed(q, error);
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    return true;
}

bool stagingTableOnServer(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT to_regclass('pg_temp.tmpimport') IS NOT NULL")) && q.next() && q.value(0).toBool();
}

bool stagedRowsOnServer(QSqlDatabase db, std::vector<SongListRow>* out, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sqlOf("songlist_stage_rows")))
        return failed(q, error);
    while (q.next())
        out->push_back(readRow(q));
    if (q.lastError().type() != QSqlError::NoError)
        return failed(q, error);
    return true;
}

bool readSongListOnServer(QSqlDatabase db, const std::function<void(const SongListRow&)>& row,
                          const SongListProgressFn& progress, qint64 chunk, QString* error, bool* cancelled)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sqlOf("songlist_export")))
        return failed(q, error);
    qint64 done = 0;
    while (q.next()) {
        row(readRow(q));
        if (++done % chunk == 0 && progress && !progress(done)) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    if (q.lastError().type() != QSqlError::NoError)
        return failed(q, error);
    return true;
}

} // namespace gw
