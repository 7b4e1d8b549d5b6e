#pragma once
// Run-time errors and the one global error routine. A routine that meets an error it cannot
// settle itself hands it to raiseError(); the installed error routine (the error handler) decides
// whether the failing step runs again, the program continues after it, or the program ends.

#include <QString>

#include <exception>
#include <functional>

namespace gw {

// Error numbers the handler acts on; the conditions of our platform map onto them.
namespace err {
inline constexpr int FileNotFound = 1;       // a file does not exist
inline constexpr int IndexMismatch = 19;     // index does not match the table
inline constexpr int NotInIndex = 20;        // record is not in the index
inline constexpr int FileInUse = 108;        // database busy: another user holds it
inline constexpr int RecordInUse = 109;      // database locked by another user
inline constexpr int IndexDamaged = 114;     // an index is damaged
inline constexpr int NotAvailable = 1001;    // feature not available
inline constexpr int TriggerFailed = 1539;   // a delete rule or other trigger refused a write
inline constexpr int ValidateDb = 1561;      // the database container needs validating
inline constexpr int CannotOpen = 1705;      // the database file cannot be opened: access refused,
                                             // a folder in its place, a full disk, no such folder
inline constexpr int IndexMissing = 1707;    // a table's index is missing; used without it
inline constexpr int TableCorrupt = 2091;    // a table file is corrupted
inline constexpr int ProgramError = 9999;    // anything else: a fault of the program itself
} // namespace err

struct ErrorInfo {
    int number = 0;
    QString message;
    QString lineText;  // the failing statement or operation, as text
    QString routine;   // the routine that failed
    int lineNo = 0;
    QString alias;     // the cursor involved, when there is one
    // The database file the error is about (full path), when the engine reported it; the
    // corrupted-table repair works on this file.
    QString file{};
    // The engine's result code (extended code) behind the error, 0 when none.
    int engineCode = 0;
};

enum class ErrorAction { Retry, Continue, Quit };

using ErrorRoutine = std::function<ErrorAction(const ErrorInfo&)>;

// Installs (or, with an empty routine, switches off) the global error routine.
void setErrorRoutine(ErrorRoutine routine);
bool errorRoutineInstalled();
// The routine in effect (empty when none), so that code can install it again.
ErrorRoutine currentErrorRoutine();

// Hands an error to the global error routine. Without one, the error is written to the
// diagnostic output and the caller continues after the failing step.
ErrorAction raiseError(const ErrorInfo& info);

// An error that travels to the event loop (or to a guarded call) instead of being raised at once.
class GwError : public std::exception {
public:
    explicit GwError(ErrorInfo info);
    const ErrorInfo& info() const { return m_info; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ErrorInfo m_info;
    QByteArray m_what;
};

// How the program ends after an error the handler cannot cure. The shell installs the real end;
// tests install one that records the request.
void setProgramEnd(std::function<void(int exitCode)> end);
[[noreturn]] void endProgramNow(int exitCode);
// Ends the program through the installed end (tests install one that only records the request).
void endProgram(int exitCode);

} // namespace gw

// Fills routine and line of an ErrorInfo from the place it is written.
#define GW_ERROR_INFO(number, message, lineText) \
    ::gw::ErrorInfo { (number), (message), (lineText), QString::fromLatin1(__func__), __LINE__, {} }
