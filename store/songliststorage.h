#pragma once
// The song list's way in and out of tblSongs: the staging table of an import (a temporary table
// of this connection, so another program copy never sees it and a killed process leaves nothing
// behind), the insert of the staged rows as new songs, and the songs in stored order for an
// export.

#include <QString>

#include <functional>
#include <vector>

namespace gw {

// One song as the song list file carries it, in the file's column order.
struct SongListRow {
    qint64 pksongid = 0;
    QString songtitle;
    QString artist;
    QString songlength;
    QString keyof;
    QString style;
    QString tempo;
    QString notes;
    bool isactive = false;
    QString album;
    QString releaseyr;
    bool releaseyrIsNumber = false;  // export: the stored value is a number, not text
    QString soloist;
    QString leadvox;
};

// Called now and then with the rows done so far; false asks to stop (nothing is then kept).
using SongListProgressFn = std::function<bool(qint64 done)>;

class SongListStaging {
public:
    // The staging table's width of notes; the other fields have the song table's widths.
    static constexpr int kNotesWidth = 254;

    SongListStaging() = default;
    ~SongListStaging();  // drops the staging table
    SongListStaging(const SongListStaging&) = delete;
    SongListStaging& operator=(const SongListStaging&) = delete;

    // Makes the staging table empty. False with the database's words.
    bool create(QString* error);
    // Cuts the row's texts to the field widths and drops their trailing blanks (as a stored text
    // is kept), the way the row is staged.
    static void fitToWidths(SongListRow& row);
    // Adds the rows in file order, each fitted to the widths. False with the database's words.
    bool add(const std::vector<SongListRow>& rows, QString* error);
    qint64 count() const { return m_count; }
    // The staged rows in file order (as the preview shows them).
    std::vector<SongListRow> rows(QString* error = nullptr) const;
    // Inserts every staged row into tblSongs in file order, the first under key firstKey and each
    // next one under the next key, with act 0 and the favourite, placeholder and page-break flags
    // false, in one transaction: every row or none. progress is asked between chunks of rows; a
    // false answer rolls everything back. False after a failure (error) or a stop (cancelled).
    bool insertInto(qint64 firstKey, const SongListProgressFn& progress, bool* cancelled, QString* error);
    void drop();

private:
    bool m_made = false;
    qint64 m_count = 0;
};

// Reads every song of tblSongs in stored order (the order they were added) and hands each to
// row; progress as above. False with the database's words, or when progress asked to stop.
bool readSongList(const std::function<void(const SongListRow&)>& row, const SongListProgressFn& progress,
                  QString* error, bool* cancelled = nullptr);
qint64 songCount();

} // namespace gw
