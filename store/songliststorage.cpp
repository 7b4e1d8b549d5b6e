/*
 * Moves songs between memory and the database for the import and export of a song list. An import
 * calls create, then add for each batch of rows, which are cut to width and numbered; rows reads
 * them back, and insertInto copies them into the song table chunk by chunk in one transaction.
 * m_count ties these steps together: it is the last number given out, the start for the next batch
 * and the upper bound of the insert. An export runs one query and hands its rows to a callback.
 * Staging and reading branch on the backend, while insertInto uses Qt's statements for both.
 */
#include "store/songliststorage.h"

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/schema/metadata.h"
#include "store/sqlite/nativestatement.h"
#include "store/postgres/serversonglist.h"
#include "store/queries.h"
#include "store/engine/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace gw {

namespace {

// Rows per insert statement: progress and Cancel are looked at between chunks.
constexpr qint64 kChunk = 5000;

// The SQLite file is read and written through the engine's own statements, which cost far less
// per value than Qt's; a server connection goes through Qt's statements (store/postgres/).
bool onServer()
{
    return dialectOf().backend() == Backend::PostgreSQL;
}

QString sqlOf(const char* name)
{
    const QueryDef* q = findQuery(QString::fromLatin1(name));
    return q ? q->sql : QString();
}

int widthOf(const char* field)
{
    // A table or field the schema does not know gives 0, which fit takes as no limit: such a text
    // loses its trailing blanks but is not cut.
    const TableMeta* songs = shippedSchema().table(QStringLiteral("tblSongs"));
    const FieldMeta* f = songs ? songs->field(QString::fromLatin1(field)) : nullptr;
    return f ? f->width : 0;
}

// The stored form of a text: no trailing blanks, at most width characters (0: no limit).
void fit(QString& text, int width)
{
    // The cut comes before the trim because it can expose a blank: at width 4, "abc def" becomes
    // "abc " and then "abc". The width counts UTF-16 units, and tabs or line breaks at the end
    // stay.
    if (width > 0 && text.size() > width)
        text.truncate(width);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
}

QString textColumn(sqlite3_stmt* h, int i)
{
    // sqlite3_column_text has to run before sqlite3_column_bytes, so that the length is that of
    // the UTF-8 form. A NULL column gives a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(h, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(h, i)) : QString();
}

SongListRow readRow(sqlite3_stmt* h)
{
    // The staged rows and the export share this reader, so both queries must deliver these
    // thirteen columns in this order.
    SongListRow r;
    r.pksongid = sqlite3_column_int64(h, 0);
    r.songtitle = textColumn(h, 1);
    r.artist = textColumn(h, 2);
    r.songlength = textColumn(h, 3);
    r.keyof = textColumn(h, 4);
    r.style = textColumn(h, 5);
    r.tempo = textColumn(h, 6);
    r.notes = textColumn(h, 7);
    r.isactive = sqlite3_column_int(h, 8) != 0;
    r.album = textColumn(h, 9);
    // The type is asked for before the text is read, since sqlite3_column_text may convert the
    // value and the type is undefined after that. A stored number 1999 gives the text "1999" with
    // the flag set.
    const int yearType = sqlite3_column_type(h, 10);
    r.releaseyrIsNumber = yearType == SQLITE_INTEGER || yearType == SQLITE_FLOAT;
    r.releaseyr = textColumn(h, 10);
    r.soloist = textColumn(h, 11);
    r.leadvox = textColumn(h, 12);
    return r;
}

bool bindText(sqlite3_stmt* h, int i, const QString& s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes; u is gone by the time the statement is
    // stepped.
    return sqlite3_bind_text(h, i, u.constData(), int(u.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

QString engineWords(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

SongListStaging::~SongListStaging()
{
    drop();
}

void SongListStaging::drop()
{
    // Without a successful create, or with the database closed, no statement is run and the
    // members keep their values.
    if (!m_made || !databaseOpen())
        return;
    QSqlQuery q(database());
    q.exec(sqlOf("songlist_stage_drop"));
    m_made = false;
    m_count = 0;
}

bool SongListStaging::create(QString* error)
{
    QSqlQuery q(database());
    // The embedded file gets the drop each time, a server only when the table is found there. The
    // create is tried only if the drop was skipped or succeeded, so q.lastError() belongs to the
    // statement that failed.
    const bool dropFirst = !onServer() || stagingTableOnServer(database());
    if ((dropFirst && !q.exec(sqlOf("songlist_stage_drop"))) || !q.exec(sqlOf("songlist_stage_create"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    m_made = true;
    m_count = 0;
    return true;
}

void SongListStaging::fitToWidths(SongListRow& row)
{
    // The widths are looked up on the first call and kept for the life of the process.
    static const int title = widthOf("songtitle"), artist = widthOf("artist"), length = widthOf("songlength"),
                     key = widthOf("keyof"), style = widthOf("style"), tempo = widthOf("tempo"),
                     album = widthOf("album"), year = widthOf("releaseyr"), soloist = widthOf("soloist"),
                     leadvox = widthOf("leadvox");
    fit(row.songtitle, title);
    fit(row.artist, artist);
    fit(row.songlength, length);
    fit(row.keyof, key);
    fit(row.style, style);
    fit(row.tempo, tempo);
    fit(row.notes, kNotesWidth);
    fit(row.album, album);
    fit(row.releaseyr, year);
    fit(row.soloist, soloist);
    fit(row.leadvox, leadvox);
}

bool SongListStaging::add(const std::vector<SongListRow>& rows, QString* error)
{
    if (onServer()) {
        std::vector<SongListRow> fitted(rows);
        for (SongListRow& row : fitted)
            fitToWidths(row);
        // m_count goes in as the number of rows staged so far and moves on only after success.
        if (!stageOnServer(database(), fitted, m_count, error))
            return false;
        m_count += qint64(fitted.size());
        return true;
    }
    sqlite3* db = nativeHandle();
    // Only the temporary table is written: the deferred transaction never locks the database file.
    Transaction tx(Transaction::Kind::Deferred);
    // Declared after tx, so on an early return the statement is finalised before the transaction
    // object is destroyed.
    NativeStatement st(db, sqlOf("songlist_stage_add"));
    if (!tx.active() || !st.ok()) {
        if (error)
            *error = tx.active() ? st.errorText() : tx.lastError().text();
        return false;
    }
    sqlite3_stmt* h = st.handle();
    // Numbering goes on from the earlier batches: with 200 rows staged, the next row gets 201.
    // m_count takes the new value only after the commit, so a failed batch leaves no gap in the
    // numbers.
    qint64 seq = m_count;
    for (SongListRow row : rows) {
        fitToWidths(row);
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        sqlite3_reset(h);
        bool ok = sqlite3_bind_int64(h, 1, ++seq) == SQLITE_OK && sqlite3_bind_int64(h, 2, row.pksongid) == SQLITE_OK;
        ok = ok && bindText(h, 3, row.songtitle) && bindText(h, 4, row.artist) && bindText(h, 5, row.songlength)
             && bindText(h, 6, row.keyof) && bindText(h, 7, row.style) && bindText(h, 8, row.tempo)
             && bindText(h, 9, row.notes) && sqlite3_bind_int(h, 10, row.isactive ? 1 : 0) == SQLITE_OK
             && bindText(h, 11, row.album) && bindText(h, 12, row.releaseyr) && bindText(h, 13, row.soloist)
             && bindText(h, 14, row.leadvox);
        if (!ok || sqlite3_step(h) != SQLITE_DONE) {
            if (error)
                *error = engineWords(db);
            return false;
        }
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    m_count = seq;
    return true;
}

std::vector<SongListRow> SongListStaging::rows(QString* error) const
{
    std::vector<SongListRow> out;
    out.reserve(size_t(m_count));
    if (onServer()) {
        if (!stagedRowsOnServer(database(), &out, error))
            out.clear();
        return out;
    }
    NativeStatement st(nativeHandle(), sqlOf("songlist_stage_rows"));
    while (st.step())
        out.push_back(readRow(st.handle()));
    // A failed prepare ends the loop at once without a row, so ok() is checked as well as
    // failed(). Rows read before a failure are thrown away rather than returned as a partial list.
    if (st.failed() || !st.ok()) {
        if (error)
            *error = st.errorText();
        out.clear();
    }
    return out;
}

bool SongListStaging::insertInto(qint64 firstKey, const SongListProgressFn& progress, bool* cancelled,
                                 QString* error)
{
    if (cancelled)
        *cancelled = false;
    // The statement outlives the transaction, so that a server frees it after the rollback.
    QSqlQuery q(database());
    // On SQLite the immediate kind takes the write lock here, before the first chunk, instead of
    // at the first insert.
    Transaction tx(Transaction::Kind::Immediate);
    if (!tx.active()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    if (!q.prepare(sqlOf("songlist_insert"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Both bounds are inclusive and numbers start at 1. For 12000 rows the ranges are 1 to 5000,
    // 5001 to 10000 and 10001 to 15000, and progress hears 0, 5000 and 10000. The last range may
    // run past m_count, where no staged row has a number.
    for (qint64 from = 1; from <= m_count; from += kChunk) {
        if (progress && !progress(from - 1)) {
            if (cancelled)
                *cancelled = true;
            return false;  // the transaction rolls back
        }
        q.bindValue(QStringLiteral(":firstkey"), firstKey);
        q.bindValue(QStringLiteral(":fromseq"), from);
        q.bindValue(QStringLiteral(":toseq"), from + kChunk - 1);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    // The last chance to stop before the commit makes the songs permanent. With nothing staged
    // this is the one call of progress, with 0.
    if (progress && !progress(m_count)) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.lastError().text();
        return false;
    }
    return true;
}

bool readSongList(const std::function<void(const SongListRow&)>& row, const SongListProgressFn& progress,
                  QString* error, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (onServer())
        return readSongListOnServer(database(), row, progress, kChunk, error, cancelled);
    NativeStatement st(nativeHandle(), sqlOf("songlist_export"));
    qint64 done = 0;
    while (st.step()) {
        row(readRow(st.handle()));
        // progress is asked after each full chunk: 12000 songs give calls at 5000 and 10000, and
        // none at the end. Rows already handed to the callback are not taken back after a stop or
        // a failure.
        if (++done % kChunk == 0 && progress && !progress(done)) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    if (!st.ok() || st.failed()) {
        if (error)
            *error = st.errorText();
        return false;
    }
    return true;
}

qint64 songCount()
{
    QSqlQuery q(database());
    // A failed query counts as 0, the same answer as an empty table.
    if (!q.exec(sqlOf("songlist_count")) || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

} // namespace gw
