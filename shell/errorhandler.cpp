/*
 * Decides whether a reported error is retried, passed over or ends the program. on_error installs
 * handleerror as the global error routine. Except for lock conflicts, handleerror first records
 * the error in the log table and in current(), then branches by number into the dialogs. That
 * order matters, because programError and addtoerrorslog take the error from current() and not
 * from a parameter. The waiting, printing and clock functions are shared state in hooks() and can
 * be replaced from outside.
 */
#include "shell/errorhandler.h"

#include "core/callstack.h"
#include "core/developerbuild.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "core/rifailurelog.h"
#include "shell/errortexts.h"
#include "shell/tablerepair.h"
#include "store/connection/database.h"
#include "store/engine/enginefailure.h"
#include "store/shellexec.h"
#include "store/schema/validatedb.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

namespace gw {

namespace {

// pause and clock have defaults and are called without a test. print starts empty, so it must be
// tested before a call.
struct Hooks {
    std::function<void(int)> pause = waitSecondsOrKey;
    std::function<bool(const ErrorLogRow&)> print;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

Hooks& hooks()
{
    // Built at first use, so an error raised while other static objects are being constructed
    // already finds the hooks ready.
    static Hooks h;
    return h;
}

CurrentError& current()
{
    static CurrentError c;
    return c;
}

const QString kLineBreak = QStringLiteral("\n");

// Ends the event loop of a pause at the first key press, which it swallows.
class KeyPressEnds : public QObject {
public:
    explicit KeyPressEnds(QEventLoop* loop) : m_loop(loop) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Everything but a key press passes through, so painting, timers and mouse input go on
        // during the pause.
        if (event->type() != QEvent::KeyPress)
            return false;
        m_loop->quit();
        return true;
    }

private:
    QEventLoop* m_loop;
};

QString supportAddress()
{
    return g().gccoemail.isEmpty() ? QString::fromLatin1(kSupportAddress) : g().gccoemail;
}

ErrorAction endNow()
{
    endProgram(1);
    // Should endProgram return, the caller still gets an answer that is neither Retry nor
    // Continue.
    return ErrorAction::Quit;
}

void printErrorReport(const ErrorLogRow& row)
{
    // The layout is looked for first, so the print hook is not called without it. The last message
    // below is for when no hook is set.
    if (!QFileInfo::exists(QDir(errorFolder()).filePath(QStringLiteral("rpterr.gwr")))) {
        messagebox(QStringLiteral("Report layout rpterr cannot be found."), QStringLiteral("Report File Not Found"),
                   MsgIcon::Exclamation, MsgButtons::Ok);
        return;
    }
    if (hooks().print) {
        hooks().print(row);
        return;
    }
    messagebox(QStringLiteral("The error report cannot be printed."), QStringLiteral("Print Error Report"),
               MsgIcon::Exclamation, MsgButtons::Ok);
}

// Offers the error report and the e-mail, writes errorlog.log and ends the program.
ErrorAction programError(const QString& modules)
{
    const MsgResult print = messagebox(
        QStringLiteral("A program error has occured. Please print a copy of the error message") + kLineBreak
            + QStringLiteral("that follows, and contact Technical Support. Do you want to print the Error Report?"),
        QStringLiteral("Program Error"), MsgIcon::Stop, MsgButtons::YesNo);
    // From here on an error is not handled here any more.
    setErrorRoutine({});
    // A copy, so the report and the mail describe the same error even if current() is filled again
    // while a dialog is open.
    const CurrentError error = current();
    if (print == MsgResult::Yes)
        printErrorReport(error.row);
    const MsgResult mail = messagebox(QStringLiteral("Do you want to e-mail the error to Technical Support?"),
                                      QStringLiteral("E-mail Error Message"), MsgIcon::Question, MsgButtons::YesNo);
    if (mail == MsgResult::Yes)
        ShellExec(errorMailAddress(supportAddress(), error.info, hooks().clock(), modules), QStringLiteral("open"));
    // Written whatever the two answers were, and before endNow, which ends the program.
    addtoerrorslog();
    return endNow();
}

ErrorAction indexError(const ErrorInfo& info)
{
    const QString what = info.number == err::IndexMismatch ? QStringLiteral("Index does not match the Table.")
                                                           : QStringLiteral("Record is not in Index.");
    messagebox(what + QStringLiteral(" Please exit out to the main application window and Optimize the data files."),
               QStringLiteral("Optimize Data Files"), MsgIcon::Stop, MsgButtons::Ok);
    // The second box shows the error's own message and takes the decision. Any answer other than
    // Retry or Ignore ends the program.
    switch (messagebox(info.message, QString(), MsgIcon::None, MsgButtons::AbortRetryIgnore)) {
    case MsgResult::Retry: return ErrorAction::Retry;
    case MsgResult::Ignore: return ErrorAction::Continue;
    default: return endNow();
    }
}

ErrorAction damagedIndex()
{
    messagebox(QStringLiteral("An Index File has been damaged, please go to the main menu and Optimize your files.")
                   + kLineBreak
                   + QStringLiteral("If you cannot get back into the regular application, you may run the Filecare.exe")
                   + kLineBreak + QStringLiteral("(located in the application folder) and Optimize from the menu there."),
               QStringLiteral("Damaged Index"), MsgIcon::Stop, MsgButtons::Ok);
    return endNow();
}

// Ends the program after a message that already told the user what is wrong and what to do: no
// program error questions, but the errorlog.log entry for support.
ErrorAction closeAfterMessage()
{
    // Taken out first, so that an error while writing the log does not come back into this
    // handler.
    setErrorRoutine({});
    addtoerrorslog();
    return endNow();
}

ErrorAction corruptTable(const ErrorInfo& info, const QString& modules)
{
    // The file named by the error comes first, then a name quoted in its message, then the open
    // database file. If all three give nothing there is nothing to repair, and the error is
    // treated as a program error.
    QString file = info.file.isEmpty() ? quotedFileName(info.message) : info.file;
    // Every table of the program lives in its one database file: a damaged table that names no
    // file is that file's.
    if (file.isEmpty() && databaseOpen())
        file = storeDatabaseFile();
    if (file.isEmpty())
        return programError(modules);
    const MsgResult answer = messagebox(repairQuestion(file, info.engineCode), QStringLiteral("Corrupt Table Detected"),
                                        MsgIcon::Question, MsgButtons::YesNo);
    if (answer != MsgResult::Yes)
        return programError(modules);
    const RepairResult repair = repairTable(file, hooks().clock());
    switch (repair.outcome) {
    // The handler is installed again and the program carries on. The failed operation is not
    // repeated, as the answer is Continue and not Retry.
    case RepairResult::Outcome::Repaired: on_error(); return ErrorAction::Continue;
    // Without its backup copy the file is not touched; the error is then a program error.
    case RepairResult::Outcome::NoCopy: return programError(modules);
    default:
        messagebox(repairFailureText(file, repair), repairFailureTitle(repair), MsgIcon::Stop, MsgButtons::Ok);
        return closeAfterMessage();
    }
}

// The database cannot be opened for a reason no repair mends: say which file and why, then end.
ErrorAction cannotOpen(const ErrorInfo& info)
{
    messagebox(info.message + kLineBreak + kClosingForNoDatabase, QStringLiteral("Database Cannot Be Opened"),
               MsgIcon::Stop, MsgButtons::Ok);
    return closeAfterMessage();
}

} // namespace

QString errorFolder()
{
    // Falls back to the current directory while progpath is still empty, so errors early in the
    // start have a place for their logs too.
    return g().progpath.isEmpty() ? QDir::currentPath() : g().progpath;
}

const CurrentError& currentError()
{
    // A reference to the shared record: the next error handled overwrites it, but a lock conflict
    // does not.
    return current();
}

ErrorAction handleerror(int number, const QString& message, const QString& lineText, const QString& routine,
                        int lineNo)
{
    // The file, alias and engine code stay empty here, so corruptTable has to find the file from
    // the message or the open database.
    return handleerror(ErrorInfo{number, message, lineText, routine, lineNo, {}, {}, 0});
}

ErrorAction handleerror(const ErrorInfo& info)
{
    // Another user holds the file or the record: wait a moment and try again, as often as it takes.
    if (info.number == err::FileInUse || info.number == err::RecordInUse) {
        // The upper bound is exclusive, so the wait is 1 to 4 seconds. Being random, it keeps two
        // waiting programs from retrying in step. Returning here also keeps lock conflicts out of
        // the logs.
        hooks().pause(QRandomGenerator::global()->bounded(1, 5));
        return ErrorAction::Retry;
    }

    ErrorLogRow row;
    row.number = info.number;
    row.message = info.message;
    row.line = info.lineText;
    row.lineNo = info.lineNo;
    row.program = info.routine;
    row.errorTime = hooks().clock();
    row.callstack = clipcallstack();
    const QString modules = moduleList(errorFolder());
    {
        // The block destroys the log object before any dialog or repair starts. If the row cannot
        // be added, a warning is given and the error is still handled.
        ErrorLogStorage log(ErrorLogStorage::fileIn(errorFolder()));
        QString why;
        if (!log.add(row, &why))
            qWarning().noquote() << "The error log table cannot take the error:" << why;
    }
    current() = {info, row};

    switch (info.number) {
    case err::IndexMismatch:
    case err::NotInIndex: return indexError(info);
    case err::NotAvailable:
    // Passed over without a message; the entry in the log table is its trace.
    case err::IndexMissing: on_error(); return ErrorAction::Continue;
    case err::IndexDamaged: return damagedIndex();
    case err::TableCorrupt: return corruptTable(info, modules);
    case err::CannotOpen: return cannotOpen(info);
    // The failure is logged under its alias first, because programError ends the program.
    case err::TriggerFailed: LogRIFailure(info.alias); return programError(modules);
    case err::ValidateDb:
        writeValidationLog(QDir(errorFolder()).filePath(QStringLiteral("validatedb.log")), hooks().clock());
        on_error();
        return ErrorAction::Continue;
    default: return programError(modules);
    }
}

void on_error()
{
    // In a developer build errors surface where they happen instead of in the handler.
    if (developerbuild()) {
        setErrorRoutine({});
        return;
    }
    // handleerror is overloaded, so its bare name could not be converted to a function object; the
    // lambda picks the overload.
    setErrorRoutine([](const ErrorInfo& info) { return handleerror(info); });
}

void addtoerrorslog()
{
    QFile file(QDir(errorFolder()).filePath(QStringLiteral("errorlog.log")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning().noquote() << "errorlog.log cannot be written:" << file.errorString();
        return;
    }
    // Uses the time stored with the error, so this entry and the log table's row agree however
    // long the dialogs stayed open.
    file.write(errorLogEntry(current().info, current().row.errorTime));
}

void setLockPause(std::function<void(int)> pause)
{
    // An empty function restores the default, since handleerror calls the hook untested.
    hooks().pause = pause ? std::move(pause) : waitSecondsOrKey;
}

void setErrorReportPrinter(std::function<bool(const ErrorLogRow&)> print)
{
    hooks().print = std::move(print);
}

void setErrorClock(std::function<QDateTime()> clock)
{
    hooks().clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

void resetErrorHandlerHooks()
{
    hooks() = Hooks{};
}

void waitSecondsOrKey(int seconds)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object no key press can be received, so the full time is slept.
    if (!app) {
        QThread::sleep(static_cast<unsigned long>(seconds));
        return;
    }
    QEventLoop loop;
    KeyPressEnds filter(&loop);
    app->installEventFilter(&filter);
    // The loop is the timer's context object: if a key ends the pause early, the loop is destroyed
    // and the timer no longer fires on it. For 3 seconds the limit is 3000 ms.
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    // filter is a local object, so it is taken off the application before it goes out of scope.
    app->removeEventFilter(&filter);
}

} // namespace gw
