/*
 * Registers two factories, each making a new window for the given parent on every call and
 * ignoring the argument list, and a plain function for the help routine.
 */
#include "shell/info/infowindows.h"

#include "core/windowregistry.h"
#include "shell/gkmenucommands.h"
#include "shell/info/frmabout.h"
#include "shell/info/frmreleasenotes.h"
#include "shell/info/runthehelp.h"

namespace gw {

void registerInfoWindows()
{
    registerWindow(QStringLiteral("frmAbout"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmAbout(parent);
    });
    registerWindow(QStringLiteral("frmreleasenotes"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmreleasenotes(parent);
    });
    registerMenuRoutine(QStringLiteral("runthehelp"), runthehelp);
}

} // namespace gw
