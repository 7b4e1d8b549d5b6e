#include "acts/actswindows.h"

#include "acts/frmacts.h"
#include "core/windowregistry.h"
#include "libs/doform.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace gw {

void registerActsWindows()
{
    registerWindow(QStringLiteral("frmacts"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmacts(parent);
    });
}

QAction* addActsDebugMenu(QMenuBar* bar)
{
    if (!bar)
        return nullptr;
    QMenu* debug = bar->findChild<QMenu*>(QStringLiteral("mnuDebug"), Qt::FindDirectChildrenOnly);
    if (!debug) {
        debug = bar->addMenu(QStringLiteral("&Debug"));
        debug->setObjectName(QStringLiteral("mnuDebug"));
    }
    QAction* manage = debug->addAction(QStringLiteral("Manage Acts..."));
    QObject::connect(manage, &QAction::triggered, bar, [bar] { openform(QStringLiteral("frmacts"), bar->window()); });
    return manage;
}

} // namespace gw
