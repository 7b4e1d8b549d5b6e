#pragma once
// Fatal signals (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS) still leave their entry in
// errorlog.log: the handler appends a program error entry with the call stack, then lets the
// signal take its default course, so the process ends as it would have without it.

namespace gw {

void installCrashHandlers();

} // namespace gw
