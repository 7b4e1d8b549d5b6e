/*
 * Enters a factory for each of the four report windows in the window registry, so that a window is
 * built from its name and the opener need not know its class.
 */
#include "reports/reportwindows.h"

#include "core/windowregistry.h"
#include "reports/frmnoperf.h"
#include "reports/frmperfcount.h"
#include "reports/frmsetsrpt.h"
#include "reports/frmsongsrpt.h"

namespace gw {

void registerReportWindows()
{
    // The second argument of each factory is left unnamed because these windows are built from a
    // parent alone.
    registerWindow(QStringLiteral("frmsetsrpt"),
                   [](QWidget* parent, const QVariantList&) -> QWidget* { return new frmsetsrpt(parent); });
    registerWindow(QStringLiteral("frmsongsrpt"),
                   [](QWidget* parent, const QVariantList&) -> QWidget* { return new frmsongsrpt(parent); });
    registerWindow(QStringLiteral("frmperfcount"),
                   [](QWidget* parent, const QVariantList&) -> QWidget* { return new frmperfcount(parent); });
    registerWindow(QStringLiteral("frmnoperf"),
                   [](QWidget* parent, const QVariantList&) -> QWidget* { return new frmnoperf(parent); });
}

} // namespace gw
