/*
 * Moves song list rows between SongListRow values and the server's staging and song tables. On the
 * way in, stageOnServer turns a batch of rows into fourteen array texts and binds them to a single
 * insert. On the way out, both readers run a named query forward-only and pass each record through
 * readRow, so those queries must deliver the same columns in the same order. Server errors leave
 * through failed, which copies the message and answers false.
 */
#include "store/postgres/serversonglist.h"

#include "store/queries.h"

#include <QMetaType>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace gw {

namespace {

QString sqlOf(const char* name)
{
    const QueryDef* q = findQuery(QString::fromLatin1(name));
    return q ? q->sql : QString();
}

// The staging insert of the catalogue with its values as one array per column: the server takes
// a whole batch of rows in one statement of fourteen parameters, and reads each array far faster
// than as many separate values. Only constants shape the text, never a value.
QString stagingInsertOfArrays()
{
    // The part of the named insert before VALUES, with its column list, is kept; only the source
    // of the rows is replaced. An unknown query gives an empty text, in which VALUES is not found
    // either.
    const QString one = sqlOf("songlist_stage_add");
    const qsizetype values = one.indexOf(QLatin1String("VALUES"), 0, Qt::CaseInsensitive);
    if (values < 0)
        return {};
    return one.left(values)
           + QStringLiteral("SELECT * FROM unnest(CAST(? AS INTEGER[]), CAST(? AS BIGINT[]), CAST(? AS TEXT[]), "
                            "CAST(? AS TEXT[]), CAST(? AS TEXT[]), CAST(? AS TEXT[]), CAST(? AS TEXT[]), "
                            "CAST(? AS TEXT[]), CAST(? AS TEXT[]), CAST(? AS INTEGER[]), CAST(? AS TEXT[]), "
                            "CAST(? AS TEXT[]), CAST(? AS TEXT[]), CAST(? AS TEXT[]))");
}

// One column of the batch as the server's text form of an array: every element in double quotes,
// a double quote or backslash inside it escaped by a backslash.
class ArrayText {
public:
    explicit ArrayText(size_t rows) { m_text.reserve(qsizetype(rows) * 24 + 2); m_text += u'{'; }
    void add(const QString& value)
    {
        // Longer than the opening brace means that an element is already there. Even an empty text
        // adds its two quotes, so the test holds after it too.
        if (m_text.size() > 1)
            m_text += u',';
        m_text += u'"';
        // For example, a"b becomes "a\"b". Because of the quotes, an empty text stays an empty
        // text and the word NULL stays a word.
        for (const QChar c : value) {
            if (c == u'"' || c == u'\\')
                m_text += u'\\';
            m_text += c;
        }
        m_text += u'"';
    }
    void add(qint64 value)
    {
        if (m_text.size() > 1)
            m_text += u',';
        m_text += QString::number(value);
    }
    // Returns a closed copy; m_text itself stays without its closing brace.
    QString done() { return m_text + u'}'; }

private:
    QString m_text;
};

bool isNumber(const QVariant& v)
{
    // A NULL from a number column can still carry the number's type, hence the extra null test.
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
    // The positions follow the select list of the query: thirteen columns, the key first and the
    // lead vocal last.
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
    // The text form alone no longer tells a year stored as a number from one stored as text, so
    // the flag keeps that.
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
    if (rows.empty())
        return true;
    // The order of the arrays must match the casts in the insert: 0 sequence, 1 key, 2 to 8 texts,
    // 9 the active flag, 10 to 13 texts. Each row adds one element to each array, which keeps them
    // equally long; unnest would fill a shorter one with NULL.
    std::vector<ArrayText> columns(14, ArrayText(rows.size()));
    qint64 seq = firstSeq;
    for (const SongListRow& r : rows) {
        int c = 0;
        // Counted up before use: with firstSeq 100 the first row gets 101.
        columns[c++].add(++seq);
        columns[c++].add(r.pksongid);
        for (const QString* text : {&r.songtitle, &r.artist, &r.songlength, &r.keyof, &r.style, &r.tempo, &r.notes})
            columns[c++].add(*text);
        columns[c++].add(qint64(r.isactive ? 1 : 0));
        for (const QString* text : {&r.album, &r.releaseyr, &r.soloist, &r.leadvox})
            columns[c++].add(*text);
    }
    QSqlQuery q(db);
    if (!q.prepare(stagingInsertOfArrays()))
        return failed(q, error);
    for (int c = 0; c < 14; ++c)
        q.bindValue(c, columns[size_t(c)].done());
    // One statement: every row of the batch or none, without a transaction of its own.
    return q.exec() || failed(q, error);
}

bool stagingTableOnServer(QSqlDatabase db)
{
    QSqlQuery q(db);
    // to_regclass answers NULL for a missing table instead of raising an error, and pg_temp limits
    // the search to this session's temporary tables. A failed query also counts as no table.
    return q.exec(QStringLiteral("SELECT to_regclass('pg_temp.tmpimport') IS NOT NULL")) && q.next() && q.value(0).toBool();
}

bool stagedRowsOnServer(QSqlDatabase db, std::vector<SongListRow>* out, QString* error)
{
    // Rows are appended to what the list already holds, and those read before a failure stay in
    // it.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sqlOf("songlist_stage_rows")))
        return failed(q, error);
    while (q.next())
        out->push_back(readRow(q));
    // next() is false both at the end and on an error, so only lastError tells a complete read
    // from a broken one.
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
        // The count goes up for every row, whether or not progress is set. With chunk 500,
        // progress is told 500, 1000 and so on, with no call for a remainder; chunk must not be 0.
        // A false answer stops the read, and cancelled, not error, then tells why.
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
