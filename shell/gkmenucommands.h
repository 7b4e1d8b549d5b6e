#pragma once
// What the menu's entries do beyond pressing set list buttons: open a window by name, run a
// routine of another subsystem by name, start one of the separate programs. A window or routine
// that is not part of the program yet is said in a message titled with the entry's caption;
// a separate program that is missing is named in a message, and nothing else happens.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace gw {

// How the menu opens a modal window by name (the program installs the form framework's
// openform). Without one, the menu makes the window through the window registry itself.
using MenuWindowOpener = std::function<bool(const QString& name, QWidget* parent)>;
void setMenuWindowOpener(MenuWindowOpener opener);

// Routines that menu entries run by name: makedbbackup, runmaint, exportsonglist,
// importsonglist, runthehelp. Names are matched without regard to case.
using MenuRoutine = std::function<void()>;
void registerMenuRoutine(const QString& name, MenuRoutine routine);
bool hasMenuRoutine(const QString& name);
// Forgets every routine (tests).
void clearMenuRoutines();

// "This part of Gigwright is not available yet."
QString notAvailableText();

// Opens the named window modally over parent; when no window has that name, says so titled with
// caption. True when the window opened.
bool openmenuwindow(const QString& name, QWidget* parent, const QString& caption);
// Runs the named routine; when there is none, says so titled with caption.
bool runmenuroutine(const QString& name, const QString& caption);

// The file name of a separate program on this platform ("sendmod", or "sendmod.exe" on Windows).
QString toolFileName(const QString& name);
// The separate program in the program folder, whatever the case of its name, or else the one in
// the folder of the running executable (where they are built and installed); "" when missing.
QString findtool(const QString& name);
// The folder of the running executable, or GW_COMPANION_FOLDER when that is set (the test runner
// sets it empty); tests may point it elsewhere (a null string goes back).
QString companionFolder();
void setCompanionFolder(const QString& folder);

// Starts the separate program of that name (found as findtool finds it), directly and never through a
// command shell, with the program folder as its working folder. With wait, returns only once it
// has ended, keeping the windows painted but taking no input meanwhile. When the program is
// missing or cannot start, a message titled with caption names it (what is one word saying what
// the program is, "e-mail program") and false is returned.
bool runtool(const QString& name, const QString& what, const QStringList& arguments, bool wait,
             const QString& caption);

} // namespace gw
