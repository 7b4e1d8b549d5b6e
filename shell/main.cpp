// The gigwright executable: the working folder is the current folder; the optional argument names
// the first window to open.

#include "shell/application.h"
#include "acts/actswindows.h"
#include "acts/optionswindow.h"
#include "libs/doform.h"
#include "libs/getdate.h"
#include "libs/icons.h"
#include "libs/zorv_file.h"
#include "reports/defaultlayouts.h"
#include "reports/errorreport.h"
#include "reports/reportwindows.h"
#include "setlists/findsetwindows.h"
#include "setlists/frmsetlist.h"
#include "shell/crashhandler.h"
#include "shell/frmdbcmaint.h"
#include "shell/gkmenucommands.h"
#include "shell/makedbbackup.h"
#include "shell/info/infowindows.h"
#include "shell/info/shippedfiles.h"
#include "shell/server/frmdbserver.h"
#include "shell/productinfo.h"
#include "shell/qtdialogs.h"
#include "shell/startup.h"
#include "songs/frmfiltersongs.h"
#include "songs/frmsongdetails.h"
#include "songs/wmplayer.h"
#include "songs/songlistcommandline.h"
#include "songs/songlistroutines.h"
#include "songs/songlisttemplate.h"
#include "store/shellexec.h"

#include <QDir>

#include <memory>

int main(int argc, char** argv)
{
    // gigwright --export-csv FILE / --import-csv FILE: the song list without any window.
    if (const int code = gw::songListCommandLine(argc, argv); code >= 0)
        return code;
    gw::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gigwright"));
    QCoreApplication::setApplicationVersion(gw::programVersion());
#ifdef GW_DESKTOP_ENTRY
    // The desktop entry the windows belong to (their icon and name in a Wayland desktop's task bar).
    QGuiApplication::setDesktopFileName(QStringLiteral(GW_DESKTOP_ENTRY));
#endif
    gw::installCrashHandlers();
    gw::setDialogs(std::make_unique<gw::QtDialogs>());
    QGuiApplication::setWindowIcon(gw::icon(QStringLiteral("report")));
    // F3 enters today's date in the focused date control of any window.
    gw::installF3Key();
    // A program error's report prints through the rpterr layout.
    gw::rpt::installErrorReportPrinter();
    gw::zorv_file::setFileOpener([](const QString& file) { gw::ShellExec(file); });

    const QStringList args = QCoreApplication::arguments();
    gw::registerActsWindows();
    gw::registerFindSetWindow();
    gw::registerSetListWindow();
    gw::registerSongFilterWindow();
    gw::registerBackupRoutine();
    gw::registerSongDetailsWindow();
    gw::registerMediaPlayerWindow();
    gw::registerOptionsWindow();
    gw::registerInfoWindows();
    // The manual and the release notes go into the working folder when they are not there yet.
    gw::installshippedfiles(QDir::currentPath());
    // Database File Maintenance, and the structure check after an installation.
    gw::registerMaintenance();
    gw::registerSongListRoutines();
    gw::registerReportWindows();
    gw::registerServerWindow();
    // The menu's windows open as every window opens another: by name, through the framework.
    gw::setMenuWindowOpener([](const QString& name, QWidget* parent) { return gw::openform(name, parent); });
    gw::Startup startup;
    startup.setFoldersReady([] {
        gw::rpt::installDefaultLayouts(nullptr);
        gw::installSongListTemplate();
    });
    const int code = startup.run(args.size() > 1 ? args.at(1) : QString());
    gw::setDialogs(nullptr);
    return code;
}
