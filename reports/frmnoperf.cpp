/*
 * Gives the shared performance form its four sort entries and its query, with no extra parameters;
 * the entries' order fixes the number sent as sort.
 */
#include "reports/frmnoperf.h"

namespace gw {

frmnoperf::frmnoperf(QWidget* parent)
    : frmperformancebase(parent, QStringLiteral("frmnoperf"), QString::fromLatin1(kNoPerfCaption),
                         {QStringLiteral("Song Title"), QStringLiteral("Year Released (Descending)"),
                          QStringLiteral("Year Released (Ascending)"), QStringLiteral("Artist")})
{
}

void frmnoperf::runreport()
{
    runperformance(QStringLiteral("report_notperformed"), {});
}

} // namespace gw
