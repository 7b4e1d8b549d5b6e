/*
 * The flag is read from the environment at the first query and then kept, unless it was set
 * earlier.
 */
#include "core/developerbuild.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace gw {

namespace {
std::optional<bool> g_developer;
}

bool developerbuild()
{
    if (!g_developer)
        g_developer = qEnvironmentVariable("GIGWRIGHT_DEVELOPER") == QLatin1String("1");
    return *g_developer;
}

void setdeveloperbuild(bool on)
{
    g_developer = on;
}

} // namespace gw
