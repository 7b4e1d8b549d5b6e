/*
 * Ties the name "frmacts" to a factory for the acts window; opening arguments are ignored.
 */
#include "acts/actswindows.h"

#include "acts/frmacts.h"
#include "core/windowregistry.h"

namespace gw {

void registerActsWindows()
{
    registerWindow(QStringLiteral("frmacts"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmacts(parent);
    });
}

} // namespace gw
