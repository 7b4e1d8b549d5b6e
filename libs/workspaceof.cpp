/*
 * Finds a workspace by climbing from a widget through its parents; WindowWorkspace makes that
 * search once, in its constructor, and get() later returns the owned, the shared or the default
 * workspace, in that order.
 */
#include "libs/workspaceof.h"

#include "store/engine/workspace.h"

#include <QApplication>
#include <QWidget>

namespace gw {

Workspace& workspaceOf(const QWidget* control)
{
    // The control itself is tested first, and a null control skips the loop and gets the default
    // workspace.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (const auto* owner = dynamic_cast<const DataWorkspaceOwner*>(w))
            return owner->dataworkspace();
    return Workspace::defaultWorkspace();
}

Workspace& currentWorkspace()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return workspaceOf(modal);
    if (QWidget* active = QApplication::activeWindow())
        return workspaceOf(active);
    return Workspace::defaultWorkspace();
}

WindowWorkspace::WindowWorkspace(WorkspaceChoice choice, const QWidget* parent, const QString& name)
{
    if (choice == WorkspaceChoice::Private)
        m_own = std::make_unique<Workspace>(name);
    else
        m_shared = parent ? &workspaceOf(parent) : &currentWorkspace();
}

// Defined here because unique_ptr needs the complete Workspace type to delete it.
WindowWorkspace::~WindowWorkspace() = default;

Workspace& WindowWorkspace::get() const
{
    if (m_own)
        return *m_own;
    if (m_shared)
        return *m_shared;
    return Workspace::defaultWorkspace();
}

void WindowWorkspace::share(Workspace& workspace)
{
    // Without this test, sharing the window's own private workspace would destroy it in reset()
    // and leave the reference dangling.
    if (m_own.get() == &workspace)
        return;
    m_own.reset();
    m_shared = &workspace;
}

} // namespace gw
