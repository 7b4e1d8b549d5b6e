#pragma once
// The call stack as text for the logs: six labelled lines per level, innermost level first.

#include <QString>

namespace gw {

// skipFrames: frames of the caller's own machinery to leave out above the reported innermost level.
QString clipcallstack(int skipFrames = 0);

} // namespace gw
