#pragma once
// Which data workspace a control works in. A window either owns a private workspace or works in
// its caller's; its controls find it by walking up to the nearest owner. Code that belongs to no
// window works in the default workspace.

#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

namespace gw {

class Workspace;

// A window (or any widget) that decides the workspace of everything inside it.
class DataWorkspaceOwner {
public:
    virtual ~DataWorkspaceOwner() = default;
    virtual Workspace& dataworkspace() const = 0;
};

// The workspace of the nearest owner at or above the control; the default workspace when none.
Workspace& workspaceOf(const QWidget* control);

// The workspace that is current for a window about to open: that of the active modal window, or
// else of the active window, or else the default workspace.
Workspace& currentWorkspace();

// How a window comes by its workspace: its own private one, or its caller's (shared).
enum class WorkspaceChoice { Caller, Private };

// The workspace a window holds: a private one it owns, or a caller's that it only refers to.
// A caller's workspace that goes away leaves the window on the default workspace.
class WindowWorkspace {
public:
    // Private: a new workspace named after the window. Caller: the workspace of parent when
    // given, else the current one.
    WindowWorkspace(WorkspaceChoice choice, const QWidget* parent, const QString& name);
    ~WindowWorkspace();
    WindowWorkspace(const WindowWorkspace&) = delete;
    WindowWorkspace& operator=(const WindowWorkspace&) = delete;

    Workspace& get() const;
    bool isPrivate() const { return static_cast<bool>(m_own); }
    // Works in the given (caller's) workspace from now on; a private workspace is closed.
    void share(Workspace& workspace);

private:
    std::unique_ptr<Workspace> m_own;
    QPointer<Workspace> m_shared;
};

} // namespace gw
