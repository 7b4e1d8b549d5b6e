#include "shell/startup.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/windowregistry.h"
#include "shell/errorhandler.h"
#include "shell/frmsplash.h"
#include "shell/gkmenu.h"
#include "shell/helpfile.h"
#include "shell/inimgr.h"
#include "shell/inistuff.h"
#include "shell/mainwindow.h"
#include "shell/productinfo.h"
#include "shell/screenpos.h"
#include "shell/shutdown.h"
#include "store/connection/database.h"
#include "store/connection/library.h"
#include "store/schema/schema.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <memory>

namespace gw {

namespace {

const QString kSection = QStringLiteral("GIGWRIGHT");
const QString kSettingsFile = QStringLiteral("GIGWRIGHT.ini");
const QString kDefaultWindow = QStringLiteral("frmsetlist");

StructureCheck& structureCheck()
{
    static StructureCheck check;
    return check;
}

std::unique_ptr<screenpos>& screenposObject()
{
    static std::unique_ptr<screenpos> object;
    return object;
}

// The installation marker: the structure check runs once, then the marker goes in every case.
void runInstallCheck()
{
    const QString marker = findInWorkingFolder(QStringLiteral("INSTALL.TXT"));
    if (marker.isEmpty())
        return;
    if (structureCheck())
        structureCheck()(databasePath(), QStringLiteral("gengigwrightdb.krt"));
    QFile::remove(marker);
}

void openTheDatabase()
{
    QString error;
    // DATABASE names the library: empty for gigwright.db in the data folder, or a server.
    // A setting that cannot be used stops the start as a database that cannot be opened does:
    // working on the file instead would split the band's library in two.
    if (!configureLibrary(oini() ? oini()->GetValue(kSection, databaseSettingKey()) : QString(), &error)) {
        const QString why = QStringLiteral("The DATABASE setting in GIGWRIGHT.INI cannot be used: ") + error;
        raiseError(GW_ERROR_INFO(err::CannotOpen, why, databaseSettingKey()));
        return;
    }
    if (librarySetting().onServer()) {
        if (!openLibrary(&error))
            raiseError(GW_ERROR_INFO(err::CannotOpen, error, QStringLiteral("OPEN DATABASE gigwright SHARED")));
        else if (!ensureSchema(&error))
            raiseError(GW_ERROR_INFO(err::ProgramError, error, QStringLiteral("OPEN DATABASE gigwright SHARED")));
        installMetadataFiles(g().datapath);
        return;
    }
    const QString path = databasePath();
    if (!openDatabase(path, &error)) {
        // Names the file and the cause; a repair the handler makes opens the database again.
        raiseError(openFailureError(lastOpenFailure(), QStringLiteral("OPEN DATABASE gigwright SHARED"),
                                    QStringLiteral("openTheDatabase")));
        if (!databaseOpen())
            return;
    }
    if (!ensureSchema(&error))
        raiseError(GW_ERROR_INFO(err::ProgramError, error, QStringLiteral("OPEN DATABASE gigwright SHARED")));
    // The expected structure lies beside the data for the structure check.
    installMetadataFiles(g().datapath);
}

// Settings, logs, the error log table and the default folders all live in the working folder: a
// folder that takes no files is said in words at once, instead of failing step after step.
bool workingFolderWritable()
{
    const QString problem = workingFolderWriteProblem();
    if (problem.isEmpty())
        return true;
    messagebox(QStringLiteral("Gigwright cannot write to ") + QDir::currentPath() + QStringLiteral(": ") + problem
                   + QStringLiteral("."),
               g().gcappname, MsgIcon::Stop, MsgButtons::Ok);
    return false;
}

void openFirstWindow(MainWindow* window, const QString& name)
{
    QWidget* first = createWindow(name, nullptr);
    if (!first)
        return;  // no window of that name: the frame stays on its own
    // Only modeless windows live in the work area; a modal one is a dialog of its own over the
    // main window, as large as its content needs.
    if (auto* dialog = qobject_cast<QDialog*>(first); dialog && dialog->isModal()) {
        dialog->setParent(window, dialog->windowFlags() | Qt::Dialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return;
    }
    QMdiSubWindow* sub = window->mdiArea()->addSubWindow(first);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
}

} // namespace

void setStructureCheck(StructureCheck check)
{
    structureCheck() = std::move(check);
}

void norecsmsg()
{
    messagebox(QStringLiteral("No matching records were found."), QStringLiteral("No Matching Records"),
               MsgIcon::Information);
}

void do_sets()
{
    on_error();
    setShutdownHook(onshutdown);
}

void holdSplashOneSecond()
{
    const qint64 mark = QDateTime::currentSecsSinceEpoch() + 1;
    while (QDateTime::currentSecsSinceEpoch() <= mark) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

Startup::Startup()
    : m_hold(holdSplashOneSecond)
{
}

Startup::~Startup()
{
    screenposObject().reset();
    setMainWindow(nullptr);
    delete m_main;
}

bool Startup::start(const QString& firstWindow)
{
    resetGlobals();
    auto& gl = g();
    const QString windowName = firstWindow.trimmed().isEmpty() ? kDefaultWindow : firstWindow.trimmed();

    gl.gcappname = QStringLiteral("Gigwright Version ") + programVersion();
    if (!workingFolderWritable())
        return false;
    m_main = new MainWindow;
    m_main->setWindowTitle(gl.gcappname);
    setMainWindow(m_main);

    setOini(std::make_unique<IniMgr>(kSettingsFile));
    gl.pcsec = kSection;

    auto splash = std::make_unique<frmSplash>();
    splash->show();
    if (m_hold)
        m_hold();

    screenposObject() = std::make_unique<screenpos>(m_main);
    closeDatabase();
    gl.gccoemail = QString::fromLatin1(kSupportAddress);
    on_error();
    do_sets();
    setShutdownHook(gwonshutdown);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, m_main, [] { runShutdownHook(); });
    installTerminationSignals();
    // Help is on only when its file is there.
    gl.helpfile = findhelpfile();

    gl.gcsec = QStringLiteral("gigwright");
    gl.glrefreshsongs = false;

    ini_stuff();
    check_config();
    if (m_foldersReady)
        m_foldersReady();
    runInstallCheck();
    gl.autocomppath = gl.progpath + QStringLiteral("autocomp");
    gkmenu(m_main);
    if (m_extendMenu)
        m_extendMenu(m_main->menuBar());
    openTheDatabase();
    m_main->statusBar()->clearMessage();
    if (databaseOnNetworkShare())
        m_main->statusBar()->showMessage(networkShareNotice());
    splash.reset();
    openFirstWindow(m_main, windowName);
    return true;
}

void Startup::normalEnd()
{
    g().pcsec = kSection;
    SaveSettings();
    if (!oini())
        setOini(std::make_unique<IniMgr>(QStringLiteral("GIGWRIGHT.INI")));
    oini()->SetValue(kSection, QStringLiteral("LASTPDFPATH"), g().gclastpdfpath);
    closeDatabase();
    screenposObject().reset();
    setShutdownHook({});
    setMainWindow(nullptr);
    delete m_main;
    m_main = nullptr;
    setOini(nullptr);
}

int Startup::run(const QString& firstWindow)
{
    QApplication::setQuitOnLastWindowClosed(false);
    if (!start(firstWindow))
        return 1;
    const int code = QApplication::exec();
    normalEnd();
    return code;
}

} // namespace gw
