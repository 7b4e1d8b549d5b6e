/*
 * Turns the untyped window arguments into a workspace pointer; a missing argument or another kind
 * of object gives null, which the constructor accepts.
 */
#include "setlists/findsetwindows.h"

#include "core/windowregistry.h"
#include "setlists/frmfindset.h"
#include "store/engine/workspace.h"

namespace gw {

void registerFindSetWindow()
{
    registerWindow(QStringLiteral("frmfindset"), [](QWidget* parent, const QVariantList& args) -> QWidget* {
        Workspace* ws = args.isEmpty() ? nullptr : qobject_cast<Workspace*>(args.first().value<QObject*>());
        return new frmfindset(parent, ws);
    });
}

} // namespace gw
