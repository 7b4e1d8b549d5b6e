/*
 * Gathers the choices into query parameters, runs the query first and looks at the layout only
 * once there are rows. One of three things follows: the no-match message, the missing-layout
 * message or the print. All three meet at the closing of the rows.
 */
#include "reports/frmsongsrpt.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "store/engine/cursor.h"

namespace gw {

frmsongsrpt::frmsongsrpt(QWidget* parent)
    : frmreportbase(parent, QStringLiteral("frmsongsrpt"), QString::fromLatin1(kSongsRptCaption))
{
    m_include = makesort({QStringLiteral("Active Songs"), QStringLiteral("Inactive Songs"),
                          QStringLiteral("Both Active & Inactive")},
                         QStringLiteral("cboInclude"));
    addchoice(QStringLiteral("Songs to Include:"), m_include, QStringLiteral("lblInclude"));
    addactchoice();
    m_sort = makesort({QStringLiteral("Song Title"), QStringLiteral("Song Title+Year"),
                       QStringLiteral("Artist+Song Title"), QStringLiteral("Artist+Album+Song Title"),
                       QStringLiteral("Year+SongTitle")},
                      QStringLiteral("cboSort"));
    addchoice(QStringLiteral("Sort By:"), m_sort, QStringLiteral("lblSort"));
}

void frmsongsrpt::runreport()
{
    QVariantMap params = actparams();
    // Positions count from 0 in the lists and from 1 in the query: Active Songs sends 1, Both
    // Active & Inactive 3, and the sort Year+SongTitle 5. Reordering the entries changes what is
    // asked for.
    params.insert(QStringLiteral("include"), m_include->currentIndex() + 1);
    params.insert(QStringLiteral("sort"), m_sort->currentIndex() + 1);
    Cursor* rows = buildtmpprint(QStringLiteral("report_songs"), params);
    if (!rows)
        return;
    const QString layout = g().gcsongform.trimmed();
    if (rows->visibleCount() == 0)
        messagebox(QString::fromLatin1(kNoMatchText), QString::fromLatin1(kNoMatchTitle), MsgIcon::Information,
                   MsgButtons::Ok);
    else if (!layoutinreports(layout))
        messagebox(QString::fromLatin1(kLayoutNotFoundText), QString::fromLatin1(kLayoutNotFoundTitle),
                   MsgIcon::Stop, MsgButtons::Ok);
    else
        sendtmpprint(layout, songcolumns());
    closetmpprint();
}

} // namespace gw
