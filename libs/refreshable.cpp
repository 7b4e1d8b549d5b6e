/*
 * Walks a widget tree depth first and calls refresh on each widget or helper object that offers
 * it.
 */
#include "libs/refreshable.h"

#include <QWidget>

namespace gw {

void refreshcontrols(QWidget* root)
{
    if (!root)
        return;
    if (auto* r = dynamic_cast<Refreshable*>(root))
        r->refresh();
    for (QObject* child : root->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            // A child window is left out together with its contents; only the root may be a
            // window.
            if (!w->isWindow())
                refreshcontrols(w);
        } else if (auto* helper = dynamic_cast<Refreshable*>(child)) {
            helper->refresh();  // a control's binding
        }
    }
}

} // namespace gw
