/*
 * Lets the options dialog be opened by name; the opening arguments are ignored.
 */
#include "acts/optionswindow.h"

#include "acts/frmoptions.h"
#include "core/windowregistry.h"

namespace gw {

void registerOptionsWindow()
{
    registerWindow(QStringLiteral("frmOptions"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmoptions(parent);
    });
}

} // namespace gw
