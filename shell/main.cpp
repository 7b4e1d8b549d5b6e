// The gigwright executable: the working folder is the current folder; the optional argument names
// the first window to open.

#include "shell/application.h"
#include "acts/actswindows.h"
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
#include "shell/gkmenucommands.h"
#include "shell/qtdialogs.h"
#include "shell/startup.h"
#include "songs/frmfiltersongs.h"
#include "store/shellexec.h"

#include <memory>

int main(int argc, char** argv)
{
    gw::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gigwright"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0"));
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
    gw::registerReportWindows();
    // The menu's windows open as every window opens another: by name, through the framework.
    gw::setMenuWindowOpener([](const QString& name, QWidget* parent) { return gw::openform(name, parent); });
    gw::Startup startup;
    startup.setFoldersReady([] { gw::rpt::installDefaultLayouts(nullptr); });
    const int code = startup.run(args.size() > 1 ? args.at(1) : QString());
    gw::setDialogs(nullptr);
    return code;
}
