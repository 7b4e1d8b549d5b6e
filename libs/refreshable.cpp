#include "libs/refreshable.h"

#include <QWidget>

namespace gw {

void refreshcontrols(QWidget* root)
{
    if (!root)
        return;
    if (auto* r = dynamic_cast<Refreshable*>(root))
        r->refresh();
    for (QObject* child : root->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            refreshcontrols(w);
}

} // namespace gw
