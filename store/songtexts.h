#pragma once
// The long texts of a song (its notes, lyrics and chords), read by key when they are needed.
// Lists of many songs leave these texts out and read them here for the rows that use them, so a
// list of the whole library stays small in memory.

#include <QString>

namespace gw {

struct SongTexts {
    QString notes;
    QString lyrics_txt;
    QString tab_txt;
};

// Reads the long texts of the song with that key (all empty when there is no such song). False,
// with the engine's text in *error, when the read failed.
bool readSongTexts(qint64 song, SongTexts* texts, QString* error = nullptr);

} // namespace gw
