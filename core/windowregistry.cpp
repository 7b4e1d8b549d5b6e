/*
 * Holds factories in one hash keyed by trimmed, lower-cased name. Registering and looking up
 * normalise alike, so " Songs " finds "songs".
 */
#include "core/windowregistry.h"

#include <QHash>

namespace gw {

namespace {

QHash<QString, WindowFactory>& registry()
{
    // Built on first call, so registering works even during static initialisation.
    static QHash<QString, WindowFactory> r;
    return r;
}

} // namespace

void registerWindow(const QString& name, WindowFactory factory)
{
    // A second registration under the same name replaces the first.
    registry().insert(name.trimmed().toLower(), std::move(factory));
}

bool hasWindow(const QString& name)
{
    return registry().contains(name.trimmed().toLower());
}

QWidget* createWindow(const QString& name, QWidget* parent, const QVariantList& args)
{
    const auto it = registry().constFind(name.trimmed().toLower());
    if (it == registry().constEnd())
        return nullptr;
    return (*it)(parent, args);
}

void clearWindowRegistry()
{
    registry().clear();
}

} // namespace gw
