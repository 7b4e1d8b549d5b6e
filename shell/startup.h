#pragma once
// The program's start and its normal end.

#include <QString>

#include <functional>

class QMenuBar;

namespace gw {

class MainWindow;

// Runs the environment rules every data environment relies on: the error handler and the shutdown
// hook onshutdown. (The F3 key is one application-wide filter, installed once by the program.)
void do_sets();

// The shared notice of the report windows when a query finds no rows.
void norecsmsg();

// The structure check run once after an installation (INSTALL.TXT present): the database path and
// the name of the stored-procedure file. Installed by the maintenance subsystem.
using StructureCheck = std::function<void(const QString& databasePath, const QString& procedureFile)>;
void setStructureCheck(StructureCheck check);

// Waits while the splash is shown; start-up passes the mark in whole seconds (tests replace it).
using SplashHold = std::function<void()>;

class Startup {
public:
    Startup();
    ~Startup();

    void setSplashHold(SplashHold hold) { m_hold = std::move(hold); }
    // Runs once the settings are read and the folders exist (the shipped layouts are copied then).
    void setFoldersReady(std::function<void()> ready) { m_foldersReady = std::move(ready); }
    // Adds the entries of other subsystems to the main menu once it is built.
    void setMenuExtension(std::function<void(QMenuBar*)> extend) { m_extendMenu = std::move(extend); }

    // Everything up to the event loop; the first window opened by name (default frmsetlist).
    // False when the program cannot run at all (a working folder it cannot write to): the user
    // was told, nothing was made, and the program ends without its event loop.
    bool start(const QString& firstWindow = {});
    // After the event loop: geometry and last PDF folder stored, everything released.
    void normalEnd();
    // start(), the event loop, normalEnd(); the program's exit code.
    int run(const QString& firstWindow = {});

    MainWindow* mainWindow() const { return m_main; }

private:
    MainWindow* m_main = nullptr;
    SplashHold m_hold;
    std::function<void()> m_foldersReady;
    std::function<void(QMenuBar*)> m_extendMenu;
};

// Holds the splash at least one full second: the clock in whole seconds must pass now + 1.
void holdSplashOneSecond();

} // namespace gw
