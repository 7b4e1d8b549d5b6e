#pragma once
// The two ways the program ends besides its normal end after the event loop: the shutdown hook
// (the frame closed, the desktop session ending, SIGTERM, SIGHUP or SIGINT), which stores the window's
// geometry, rolls back and reverts all pending work and ends at once; and closing every window.

#include <functional>

namespace gw {

using ShutdownHook = std::function<void()>;

// The hook that closing the frame, the session's end and the termination signals run.
void setShutdownHook(ShutdownHook hook);
void runShutdownHook();

// Discards all pending work in every workspace, rolls back open transactions, ends the program.
void onshutdown();
// Stores the main window's geometry, then onshutdown().
void gwonshutdown();
// Closes every open window, one at a time, each with its own close handling, and deletes them
// (with their workspaces) before it returns.
void closeallforms();

// SIGTERM, SIGHUP and SIGINT (Ctrl+C) run the shutdown hook from the event loop.
void installTerminationSignals();

} // namespace gw
