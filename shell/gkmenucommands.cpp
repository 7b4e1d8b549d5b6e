/*
 * Carries out menu entries that work by name: windows, routines and separate programs. Windows go
 * through an installed opener or, without one, the window registry; routines come from a table
 * that other subsystems fill; programs are looked up in the program folder and then in the
 * companion folder. The opener, the table and the companion folder override are process-wide
 * state, held in function-local statics that are created on first use. A name that leads nowhere
 * ends in a message and a false result.
 */
#include "shell/gkmenucommands.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/windowregistry.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QWidget>

namespace gw {

namespace {

MenuWindowOpener& opener()
{
    static MenuWindowOpener o;
    return o;
}

// Keys are in lower case; each function that takes a name lowers it before it touches the table.
QHash<QString, MenuRoutine>& routines()
{
    static QHash<QString, MenuRoutine> table;
    return table;
}

// Without the framework's opener: a modal window runs until closed and is then destroyed; any
// other window is shown and destroys itself when closed.
bool openThroughRegistry(const QString& name, QWidget* parent)
{
    QWidget* window = createWindow(name, parent);
    if (!window)
        return false;
    // Only a dialog already set modal is run here; a dialog that is not modal is shown like any
    // other window.
    auto* dialog = qobject_cast<QDialog*>(window);
    if (dialog && dialog->isModal()) {
        // The dialog may be destroyed while exec runs, for instance along with its parent. The
        // guard is then null, and deleting null does nothing.
        QPointer<QWidget> guard(window);
        dialog->exec();
        delete guard.data();
        return true;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return true;
}

void notAvailable(const QString& caption)
{
    messagebox(notAvailableText(), caption, MsgIcon::Information, MsgButtons::Ok);
}

QString programFolder()
{
    return g().progpath.isEmpty() ? QDir::currentPath() : g().progpath;
}

// Waits for the program, painting the windows but taking no input, as under a modal window.
void waitFor(QProcess& process)
{
    // Waits in slices of 50 ms, so the windows repaint about twenty times a second. User input is
    // held back, not discarded: Qt delivers it once events are processed without this flag.
    while (process.state() != QProcess::NotRunning) {
        if (process.waitForFinished(50))
            break;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace

// An empty function goes back to opening through the registry.
void setMenuWindowOpener(MenuWindowOpener o)
{
    opener() = std::move(o);
}

// Registering a name again, in whatever case, replaces the earlier routine.
void registerMenuRoutine(const QString& name, MenuRoutine routine)
{
    routines().insert(name.toLower(), std::move(routine));
}

bool hasMenuRoutine(const QString& name)
{
    return routines().contains(name.toLower());
}

void clearMenuRoutines()
{
    routines().clear();
}

QString notAvailableText()
{
    return QStringLiteral("This part of Gigwright is not available yet.");
}

// The name must be in the window registry even when an opener is installed; the opener is not
// asked about unknown names.
bool openmenuwindow(const QString& name, QWidget* parent, const QString& caption)
{
    if (!hasWindow(name)) {
        notAvailable(caption);
        return false;
    }
    return opener() ? opener()(name, parent) : openThroughRegistry(name, parent);
}

bool runmenuroutine(const QString& name, const QString& caption)
{
    // A copy: the routine may register or clear routines while it runs.
    const MenuRoutine routine = routines().value(name.toLower());
    // An empty function counts as missing here, although hasMenuRoutine reports its name as
    // present.
    if (!routine) {
        notAvailable(caption);
        return false;
    }
    routine();
    return true;
}

QString toolFileName(const QString& name)
{
#ifdef Q_OS_WIN
    return name + QStringLiteral(".exe");
#else
    return name;
#endif
}

namespace {
QString& companionFolderOverride()
{
    static QString folder;
    return folder;
}
// Kept apart from the folder because an empty folder is a valid override, meaning that no
// companion program is to be found.
bool& companionFolderOverridden()
{
    static bool overridden = false;
    return overridden;
}

QString findIn(const QString& folder, const QString& file)
{
    // An empty path would make QDir list the current folder, so it has to be stopped here.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (info.fileName().compare(file, Qt::CaseInsensitive) == 0)
            return info.absoluteFilePath();
    return {};
}
} // namespace

// An override set in the program comes first, then the environment variable, then the folder of
// the executable.
QString companionFolder()
{
    if (companionFolderOverridden())
        return companionFolderOverride();
    // Set (even empty) by the test runner, so that windows under test never start a real program.
    if (qEnvironmentVariableIsSet("GW_COMPANION_FOLDER"))
        return qEnvironmentVariable("GW_COMPANION_FOLDER");
    return QCoreApplication::applicationDirPath();
}

// Null and empty differ: QString() lifts the override, while "" keeps it in force with no folder
// to search.
void setCompanionFolder(const QString& folder)
{
    companionFolderOverride() = folder;
    companionFolderOverridden() = !folder.isNull();
}

QString findtool(const QString& name)
{
    const QString file = toolFileName(name);
    // A copy in the program folder wins; otherwise the one installed beside this program.
    const QString local = findIn(programFolder(), file);
    return local.isEmpty() ? findIn(companionFolder(), file) : local;
}

// True means that the program was started; with wait it has also ended, but its exit code is not
// examined.
bool runtool(const QString& name, const QString& what, const QStringList& arguments, bool wait,
             const QString& caption)
{
    const QString program = findtool(name);
    if (program.isEmpty()) {
        messagebox(QStringLiteral("The %1 %2 was not found in the program folder %3.")
                       .arg(what, toolFileName(name), QDir::toNativeSeparators(QDir(programFolder()).absolutePath())),
                   caption, MsgIcon::Exclamation, MsgButtons::Ok);
        return false;
    }
    // Every separate program works in the program folder, wherever it is installed.
    const QString folder = QDir(programFolder()).absolutePath();
    QString problem;
    if (wait) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setWorkingDirectory(folder);
        // The program's output goes to this program's own output channels.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
        if (process.waitForStarted())
            waitFor(process);
        else
            problem = process.errorString();
    } else {
        // A detached program does not belong to the QProcess object, so it goes on running when
        // the object is destroyed at the end of this block.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setWorkingDirectory(folder);
        if (!process.startDetached())
            problem = process.errorString();
    }
    if (problem.isEmpty())
        return true;
    messagebox(QStringLiteral("The %1 %2 could not be started: %3.")
                   .arg(what, QDir::toNativeSeparators(program), problem),
               caption, MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
}

} // namespace gw
