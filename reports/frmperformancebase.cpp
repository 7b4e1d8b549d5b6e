/*
 * Runs a performance report from the form's choices: period, act, sort and the caller's extras
 * become one parameter map, the query fills a cursor, and its rows go to the layout unless there
 * are none or the layout is not found. Once the query has succeeded, each of these outcomes ends
 * by closing the cursor.
 */
#include "reports/frmperformancebase.h"

#include "core/dialogs.h"
#include "libs/daterange.h"
#include "store/engine/cursor.h"

#include <QGridLayout>

namespace gw {

frmperformancebase::frmperformancebase(QWidget* parent, const QString& name, const QString& caption,
                                       const QStringList& sorts)
    : frmreportbase(parent, name, caption)
{
    addactchoice();
    m_range = new daterange(this);
    m_range->setObjectName(QStringLiteral("daterange"));
    choices()->addWidget(m_range, choices()->rowCount(), 0, 1, 2);
    m_sort = makesort(sorts, QStringLiteral("cboSort"));
    addchoice(QStringLiteral("Sort By:"), m_sort, QStringLiteral("lblSort"));
}

void frmperformancebase::runperformance(const QString& queryName, const QVariantMap& extra)
{
    if (!m_range->checkdates())
        return;
    QVariantMap params = periodparams(*m_range);
    params.insert(actparams());
    // The query receives sort orders counted from 1: the first entry, index 0, is sent as 1.
    params.insert(QStringLiteral("sort"), m_sort->currentIndex() + 1);
    // Inserted last, so an extra with the same key replaces the shared parameter.
    params.insert(extra);
    Cursor* rows = buildtmpprint(queryName, params);
    if (!rows)
        return;
    const QString layout = QString::fromLatin1(kPerfCountLayout);
    if (rows->visibleCount() == 0)
        messagebox(QString::fromLatin1(kNoMatchText), QString::fromLatin1(kNoMatchTitle), MsgIcon::Information,
                   MsgButtons::Ok);
    else if (!layoutinreports(layout))
        messagebox(QString::fromLatin1(kLayoutNotFoundText), QString::fromLatin1(kLayoutNotFoundTitle),
                   MsgIcon::Stop, MsgButtons::Ok);
    else
        sendtmpprint(layout, perfcountcolumns());
    closetmpprint();
}

} // namespace gw
