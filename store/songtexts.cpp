/*
 * Fetches the three long texts of one song by its key. readSongTexts empties the result, then
 * takes Qt's statement on a server or a native SQLite statement otherwise; both run the same query
 * and rely on its column order of notes, lyrics, chords. A key without a row is a success that
 * leaves the texts empty.
 */
#include "store/songtexts.h"

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/sqlite/nativestatement.h"
#include "store/queries.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace gw {

namespace {

QString textAt(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, column)) : QString();
}

// A server connection reads through Qt's statement (the SQLite file through the engine's own,
// which is cheaper per call).
bool readOnServer(const QString& sql, qint64 song, SongTexts* texts, QString* error)
{
    QSqlQuery q(database());
    // Only one forward step is made, so Qt need not keep rows for going back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    q.bindValue(QStringLiteral(":song"), song);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (q.next()) {
        texts->notes = q.value(0).toString();
        texts->lyrics_txt = q.value(1).toString();
        texts->tab_txt = q.value(2).toString();
    }
    return true;
}

} // namespace

bool readSongTexts(qint64 song, SongTexts* texts, QString* error)
{
    *texts = {};
    const QueryDef* query = findQuery(QStringLiteral("song_texts"));
    // The dialect is asked only when the database is open. A closed one falls through to
    // nativeHandle, which gives nullptr and leads to the error below.
    if (query && databaseOpen() && dialectOf().backend() == Backend::PostgreSQL)
        return readOnServer(query->sql, song, texts, error);
    sqlite3* db = nativeHandle();
    if (!query || !db) {
        if (error)
            *error = QStringLiteral("The database is not open.");
        return false;
    }
    NativeStatement st(db, query->sql);
    // The name carries its colon because SQLite looks parameters up by their full spelling.
    if (!st.ok() || !st.bind(QStringLiteral(":song"), song)) {
        if (error)
            *error = st.errorText();
        return false;
    }
    if (st.step()) {
        texts->notes = textAt(st.handle(), 0);
        texts->lyrics_txt = textAt(st.handle(), 1);
        texts->tab_txt = textAt(st.handle(), 2);
    }
    // step() is false both for no row and for an error; failed() tells them apart.
    if (st.failed()) {
        if (error)
            *error = st.errorText();
        return false;
    }
    return true;
}

} // namespace gw
