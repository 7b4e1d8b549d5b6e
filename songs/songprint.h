#pragma once
// Song sheets: one of the three texts of a song (lyrics, notes, chords/tab) as last stored, with
// its title, printed through the preview or written as a PDF with the layout rptlyrics.

#include <QString>

namespace gw {

class Workspace;

enum class SongText { Notes, Lyrics, Tab };

// The named query that reads the stored title and text of one song as songtitle and lyrics_txt.
QString songtextquery(SongText text);

// Builds the one-row data set tmpPrint for the song (none when the song was never stored) and
// runs the report output control over it: output 1 (Preview) or 3 (PDF). tmpPrint is closed
// afterwards.
void printsongtext(Workspace& ws, qint64 song, SongText text, int output);

inline constexpr const char* kLyricsLayout = "rptlyrics";

} // namespace gw
