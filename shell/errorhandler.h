#pragma once
// The global error handler. Every run-time error that no routine settles itself reaches
// handleerror through the global error routine: it records the error in the errorlog table, waits
// out lock conflicts, cures what can be cured and treats the rest as a program error (print and
// e-mail offers, the errorlog.log entry, the end of the program).

#include "core/errors.h"
#include "store/errorlogstorage.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace gw {

ErrorAction handleerror(int number, const QString& message, const QString& lineText, const QString& routine,
                        int lineNo);
ErrorAction handleerror(const ErrorInfo& info);

// Installs handleerror as the global error routine.
void on_error();

// Appends the entry of the error being handled to errorlog.log.
void addtoerrorslog();

// The folder of the error log table, errorlog.log, validatedb.log and the layout rpterr: the
// program folder once it is known, the current folder before.
QString errorFolder();

// The error being handled (or last handled): its values and its errorlog row.
struct CurrentError {
    ErrorInfo info;
    ErrorLogRow row;
};
const CurrentError& currentError();

// What the handler relies on from outside, replaceable so that tests neither sleep nor print.
// The pause after a lock conflict: waits the given whole seconds; a key press ends it early.
void setLockPause(std::function<void(int seconds)> pause);
// Prints one errorlog row with the layout rpterr, letting the user choose the printer; false when
// nothing was printed. Until a printer is installed the error report cannot be printed.
void setErrorReportPrinter(std::function<bool(const ErrorLogRow& row)> print);
// The clock for error times and backup names.
void setErrorClock(std::function<QDateTime()> clock);
// Back to the program's own pause, no printer, and the system clock.
void resetErrorHandlerHooks();

// The program's own pause: an event loop that ends after the seconds or at a key press.
void waitSecondsOrKey(int seconds);

} // namespace gw
