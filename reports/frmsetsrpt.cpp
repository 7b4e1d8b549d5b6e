/*
 * Builds the window's choices once and, on OK, turns them into the parameters of one query whose
 * rows go to the output control. The run stops at the first thing that is missing: a valid period,
 * a layout name, the layout itself, then the rows. Once there are rows to hold, both ways out
 * close them again.
 */
#include "reports/frmsetsrpt.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "libs/daterange.h"
#include "store/engine/cursor.h"

#include <QGridLayout>

namespace gw {

frmsetsrpt::frmsetsrpt(QWidget* parent)
    : frmreportbase(parent, QStringLiteral("frmsetsrpt"), QString::fromLatin1(kSetsRptCaption))
{
    m_sort = makesort({QStringLiteral("Date"), QStringLiteral("Setlist Description")}, QStringLiteral("cboSort"));
    addchoice(QStringLiteral("Sort By:"), m_sort, QStringLiteral("lblSort"));
    m_range = new daterange(this);
    m_range->setObjectName(QStringLiteral("daterange"));
    // Takes the next free row, below the sort, and spans the label and the control column.
    choices()->addWidget(m_range, choices()->rowCount(), 0, 1, 2);
    addactchoice();
}

void frmsetsrpt::runreport()
{
    if (!m_range->checkdates())
        return;
    const QString layout = g().gcsetlistform.trimmed();
    if (layout.isEmpty()) {
        messagebox(QString::fromLatin1(kNoDefaultLayoutText), QString::fromLatin1(kNoDefaultLayoutTitle),
                   MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    if (!layoutinreports(layout)) {
        messagebox(QString::fromLatin1(kDefaultLayoutMissingText), QString::fromLatin1(kLayoutNotFoundTitle),
                   MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    QVariantMap params = periodparams(*m_range);
    params.insert(actparams());
    // The query gets the choice as a number counted from 1: Date sends 1 and Setlist Description
    // 2, so the entries must keep the order the constructor gives them.
    params.insert(QStringLiteral("sort"), m_sort->currentIndex() + 1);
    Cursor* rows = buildtmpprint(QStringLiteral("report_setlists"), params);
    if (!rows)
        return;
    // Nothing in the period: said as the other reports say it, so an empty run is not taken for
    // a failure.
    if (rows->visibleCount() == 0)
        messagebox(QString::fromLatin1(kNoMatchText), QString::fromLatin1(kNoMatchTitle), MsgIcon::Information,
                   MsgButtons::Ok);
    else
        sendtmpprint(layout, setlistscolumns());
    closetmpprint();
}

} // namespace gw
