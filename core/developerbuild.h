#pragma once
// A developer build (the program run from its development environment) shows a few extra
// diagnostics. It is on when the environment variable GIGWRIGHT_DEVELOPER is "1", or when set.

namespace gw {

bool developerbuild();
void setdeveloperbuild(bool on);

} // namespace gw
