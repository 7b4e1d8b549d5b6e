/*
 * Prints one stored text of a song. The kind of text picks a named query, its result fills a
 * temporary cursor, and the report control runs over that cursor; afterwards the cursor is closed
 * and the caller's selected alias comes back.
 */
#include "songs/songprint.h"

#include "core/globals.h"
#include "reports/cntprint.h"
#include "reports/cursordataset.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QDir>

namespace gw {

QString songtextquery(SongText text)
{
    switch (text) {
    case SongText::Notes: return QStringLiteral("songdetails_print_notes");
    case SongText::Lyrics: return QStringLiteral("songdetails_print_lyrics");
    case SongText::Tab: return QStringLiteral("songdetails_print_tab");
    }
    return {};
}

void printsongtext(Workspace& ws, qint64 song, SongText text, int output)
{
    const QString alias = QStringLiteral("tmpPrint");
    const QString selected = ws.selectedAlias();
    if (!safeselect(ws, songtextquery(text), {{QStringLiteral("song"), song}}, alias))
        return;
    Cursor* rows = ws.cursor(alias);
    {
        // This block ends the data set and the report control before the cursor they read is
        // closed.
        rpt::CursorDataSet data(*rows);
        cntprint out;
        out.setLemail(false);
        out.setDataSet(&data);
        out.setCreportfile(QDir(g().reptpath).filePath(QString::fromLatin1(kLyricsLayout)));
        out.setEntry(output);
        out.processreport();
    }
    ws.close(alias);
    if (!selected.isEmpty() && selected.compare(alias, Qt::CaseInsensitive) != 0)
        ws.select(selected);
}

} // namespace gw
