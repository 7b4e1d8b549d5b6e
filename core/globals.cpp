/*
 * Builds the one instance on first use; a reset assigns over it, so references already taken stay
 * valid.
 */
#include "core/globals.h"

namespace gw {

Globals& g()
{
    static Globals instance;
    return instance;
}

void resetGlobals()
{
    g() = Globals{};
}

} // namespace gw
