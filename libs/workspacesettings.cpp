/*
 * Keeps the settings in a child object of the workspace, so they are destroyed with it; the first
 * write creates that child, and reads before then return defaults.
 */
#include "libs/workspacesettings.h"

#include "store/engine/workspace.h"

namespace gw {

namespace {

class SettingsHolder : public QObject {
public:
    explicit SettingsHolder(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("gwWorkspaceSettings")); }
    WorkspaceSettings settings;
};

SettingsHolder* holder(const Workspace& ws)
{
    // SettingsHolder declares no Q_OBJECT, so dynamic_cast, not qobject_cast, has to recognise it.
    for (QObject* child : ws.children())
        if (auto* h = dynamic_cast<SettingsHolder*>(child))
            return h;
    return nullptr;
}

} // namespace

WorkspaceSettings workspacesettings(const Workspace& ws)
{
    if (const SettingsHolder* h = holder(ws))
        return h->settings;
    return {};
}

void setworkspacesettings(Workspace& ws, const WorkspaceSettings& settings)
{
    SettingsHolder* h = holder(ws);
    if (!h)
        h = new SettingsHolder(&ws);
    h->settings = settings;
}

bool textequals(const Workspace& ws, const QString& left, const QString& right)
{
    if (workspacesettings(ws).exactCompare)
        return left == right;
    // The order of the arguments matters: "abc" against "ab" is true, "ab" against "abc" is false.
    return left.startsWith(right);
}

} // namespace gw
