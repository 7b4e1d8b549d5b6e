/*
 * Holds two replaceable handlers, one for raised errors and one for ending the program, each with
 * a fallback when none is set.
 */
#include "core/errors.h"

#include <QDebug>

#include <cstdlib>

namespace gw {

namespace {

ErrorRoutine& routine()
{
    // A function-local static exists from its first use, so a routine can be installed during
    // static initialisation.
    static ErrorRoutine r;
    return r;
}

std::function<void(int)>& programEnd()
{
    static std::function<void(int)> end;
    return end;
}

} // namespace

void setErrorRoutine(ErrorRoutine r)
{
    routine() = std::move(r);
}

bool errorRoutineInstalled()
{
    return static_cast<bool>(routine());
}

ErrorRoutine currentErrorRoutine()
{
    return routine();
}

ErrorAction raiseError(const ErrorInfo& info)
{
    // Without a routine the error is only logged and the caller is told to continue.
    if (!routine()) {
        qWarning().noquote() << "Unhandled error" << info.number << info.message << "in" << info.routine
                             << "line" << info.lineNo;
        return ErrorAction::Continue;
    }
    // Copy: the routine may switch itself off or install another while it runs.
    ErrorRoutine r = routine();
    return r(info);
}

GwError::GwError(ErrorInfo info)
    : m_info(std::move(info)), m_what(m_info.message.toUtf8())
{
}

void setProgramEnd(std::function<void(int)> end)
{
    programEnd() = std::move(end);
}

void endProgram(int exitCode)
{
    if (programEnd())
        programEnd()(exitCode);
    else
        endProgramNow(exitCode);
}

void endProgramNow(int exitCode)
{
    // Ends the process at once: no destructors or atexit handlers run.
    std::_Exit(exitCode);
}

} // namespace gw
