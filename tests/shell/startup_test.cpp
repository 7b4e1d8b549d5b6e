#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "shell/frmsplash.h"
#include "shell/inimgr.h"
#include "shell/inistuff.h"
#include "shell/mainwindow.h"
#include "shell/qtdialogs.h"
#include "shell/screenpos.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"
#include "support/workfolder.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace gw;

namespace {

QString iniText(const gwtest::WorkFolder& work)
{
    return QString::fromLatin1(gwtest::readAll(work.file("GIGWRIGHT.INI")));
}

// Records the end of the program instead of ending the test runner.
struct EndRecorder {
    EndRecorder() { setProgramEnd([this](int code) { ended = true; exitCode = code; }); }
    ~EndRecorder() { setProgramEnd([](int code) { ADD_FAILURE() << "the program was ended with code " << code; }); }
    bool ended = false;
    int exitCode = -1;
};

// The tests run as root too, and root writes into any folder whatever its permissions: while this
// lives, the thread's effective capabilities lack the permission overrides (they stay permitted,
// so the destructor raises them again).
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_ok)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_ok = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

QStringList tableNames()
{
    QStringList names;
    QSqlQuery q(database());
    q.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

} // namespace

TEST(Startup, FirstStartInEmptyFolderWritesDefaultsInOrderAndMakesFolders)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    Startup startup;
    startup.setSplashHold({});
    bool reportsFolderWhenReady = false;
    startup.setFoldersReady([&] { reportsFolderWhenReady = QFileInfo(work.file("Reports")).isDir(); });
    startup.start();
    EXPECT_TRUE(reportsFolderWhenReady);

    const QString w = work.path() + "/";
    const QString expected = "[GIGWRIGHT]\r\nPROGPATH=" + w + "\r\nDATAPATH=" + w + "Data\r\nREPTPATH=" + w
                             + "Reports\r\nTEMPPATH=" + w + "Temp\r\nATTACHPATH=" + w
                             + "Attachments\r\nSETLISTFORM=rptSetlist\r\nSONGFORM=rptSongslist\r\nSONGDISPLAY=A\r\n";
    EXPECT_EQ(iniText(work), expected);
    for (const char* folder : {"Data", "Reports", "Temp", "Attachments"})
        EXPECT_TRUE(QFileInfo(work.file(folder)).isDir()) << folder;

    const QByteArray config = "RESOURCE=OFF\r\nSYSMENU=OFF\r\nSCREEN=OFF\r\nTMPFILES=" + (w + "Temp").toLocal8Bit()
                              + "\r\nEDITWORK=" + (w + "Temp").toLocal8Bit() + "\r\nSORTWORK=" + (w + "Temp").toLocal8Bit()
                              + "\r\nPROGWORK=" + (w + "Temp").toLocal8Bit() + "\r\nMVCOUNT=5000";
    EXPECT_EQ(gwtest::readAll(work.file("config.fpw")), config);

    EXPECT_EQ(g().gcsetlistform, "RPTSETLIST");
    EXPECT_EQ(g().gcsongform, "RPTSONGSLIST");
    EXPECT_EQ(g().gcsec, "gigwright");
    EXPECT_EQ(g().autocomppath, w + "autocomp");
    EXPECT_EQ(g().helpfile, "") << "no help file, no help";
    ASSERT_TRUE(databaseOpen());
    EXPECT_TRUE(QFileInfo(work.file("Data/gigwright.db")).isFile());
    const QStringList tables = tableNames();
    for (const char* table : {"tblAct", "tblSongs", "tblSetlists", "tblSetSongs", "tblAttach", "tblNextKeys"})
        EXPECT_TRUE(tables.contains(table, Qt::CaseInsensitive)) << table;

    ASSERT_TRUE(startup.mainWindow());
    EXPECT_EQ(startup.mainWindow()->windowTitle(), "Gigwright Version 3.0");
    EXPECT_TRUE(startup.mainWindow()->isMaximized());
    EXPECT_EQ(dialogs->shown().size(), 0u);
}

TEST(Startup, KeepsUserSettingsAndConfigOnLaterStarts)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    QDir(work.path()).mkdir("MyData");
    gwtest::writeAll(work.file("GIGWRIGHT.INI"), "; my notes\r\nDATAPATH=" + work.file("MyData").toLatin1()
                                                     + "\r\nSETLISTFORM=bigtitles\r\n");
    gwtest::writeAll(work.file("config.fpw"), "MINE");
    // The manual, in a folder and under a name whose case differs from the program's.
    QDir(work.path()).mkdir("Help");
    gwtest::writeAll(work.file("Help/Index.HTML"), "<html></html>");
    Startup startup;
    startup.setSplashHold({});
    startup.start();
    const QString ini = iniText(work);
    // The section line went on top of the user's lines, which stay as they were.
    EXPECT_TRUE(ini.startsWith("[GIGWRIGHT]\r\n; my notes\r\nDATAPATH=" + work.file("MyData") + "\r\nSETLISTFORM=bigtitles\r\n"))
        << ini.toStdString();
    EXPECT_EQ(g().datapath, work.file("MyData"));
    EXPECT_EQ(g().gcsetlistform, "BIGTITLES");
    EXPECT_FALSE(QFileInfo(work.file("Data")).exists());
    EXPECT_TRUE(QFileInfo(work.file("MyData/gigwright.db")).isFile());
    EXPECT_EQ(gwtest::readAll(work.file("config.fpw")), "MINE");
    EXPECT_EQ(g().helpfile, work.file("Help/Index.HTML"));
}

TEST(Startup, ScreenposRestoreClampsOrMaximises)
{
    gwtest::WorkFolder work;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const int h = screen.height();
    const int w = screen.width();
    struct Case { QString value; bool maximised; QSize size; QPoint pos; };
    const Case cases[] = {
        {"", true, {}, {}},
        {"0,0,0,0", true, {}, {}},
        {QString("%1,%2,5,5").arg(h).arg(w), true, {}, {}},
        {QString("%1,%2,5,5").arg(h + 100).arg(w + 100), true, {}, {}},
        {QString("%1,300,-20,40").arg(h + 100), false, {300, h}, {-20, 40}},
        {QString("200,%1,7,9").arg(w + 50), false, {w, 200}, {7, 9}},
        {"240,320,30,50", false, {320, 240}, {30, 50}},
    };
    for (const auto& c : cases) {
        MainWindow window;
        applyScreenpos(&window, c.value);
        EXPECT_EQ(window.isMaximized(), c.maximised) << c.value.toStdString();
        if (!c.maximised) {
            EXPECT_EQ(window.size(), c.size) << c.value.toStdString();
            EXPECT_EQ(window.pos(), c.pos) << c.value.toStdString();
            EXPECT_EQ(screenposValue(&window),
                      QString("%1,%2,%3,%4").arg(c.size.height()).arg(c.size.width()).arg(c.pos.x()).arg(c.pos.y()));
        } else {
            EXPECT_EQ(screenposValue(&window), "0,0,0,0");
        }
    }
}

// The geometry a top-level window has when it is first shown: what the window system is given
// when it creates and places the window.
class GeometryAtShow : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !shown) {
            const auto* w = static_cast<QWidget*>(watched);
            shown = true;
            pos = w->pos();
            size = w->size();
            maximised = w->isMaximized();
        }
        return false;
    }
    bool shown = false;
    QPoint pos;
    QSize size;
    bool maximised = false;
};

TEST(Startup, ScreenposIsInPlaceWhenTheWindowShowsAndComesBackUnchanged)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    struct Case { QString value; QString stored; };
    const Case cases[] = {
        {"240,320,30,50", "240,320,30,50"},
        {"500,640,0,0", "500,640,0,0"},
        {QString("%1,300,-20,40").arg(screen.height() + 100), QString("%1,300,-20,40").arg(screen.height())},
        {"0,0,0,0", "0,0,0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QString saved;
        {
            MainWindow window;
            GeometryAtShow atShow;
            window.installEventFilter(&atShow);
            applyScreenpos(&window, c.value);
            ASSERT_TRUE(atShow.shown);
            const QStringList n = c.stored.split(',');
            if (c.stored == "0,0,0,0") {
                EXPECT_TRUE(atShow.maximised);
            } else {
                // Placed before it was shown: the window system puts the frame's corner there.
                EXPECT_EQ(atShow.pos, QPoint(n[2].toInt(), n[3].toInt()));
                EXPECT_EQ(atShow.size, QSize(n[1].toInt(), n[0].toInt()));
            }
            saved = screenposValue(&window);
            EXPECT_EQ(saved, c.stored);
        }
        // The next start restores what this one stored, and stores the same again.
        MainWindow next;
        applyScreenpos(&next, saved);
        EXPECT_EQ(screenposValue(&next), saved);
    }
}

TEST(Startup, NormalEndStoresGeometryAndLastPdfFolder)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    gwtest::writeAll(work.file("GIGWRIGHT.INI"), "[GIGWRIGHT]\r\nSCREENPOS=240,320,30,50\r\n");
    Startup startup;
    startup.setSplashHold({});
    startup.start();
    ASSERT_FALSE(startup.mainWindow()->isMaximized());
    startup.mainWindow()->move(35, 55);
    g().gclastpdfpath = "/home/band/pdfs";
    startup.normalEnd();
    const QString ini = iniText(work);
    EXPECT_TRUE(ini.contains("\r\nSCREENPOS=240,320,35,55\r\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("\r\nLASTPDFPATH=/home/band/pdfs\r\n"));
    EXPECT_FALSE(databaseOpen());
}

TEST(Startup, AbruptEndStoresGeometryDiscardsWorkAndSkipsLastPdfFolder)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    EndRecorder end;
    Startup startup;
    startup.setSplashHold({});
    startup.start();
    // A window's unsaved edit: a new act typed in but not saved.
    Workspace window;
    ASSERT_TRUE(usetable(window, "tblAct"));
    setbuff(window, 5, "tblact");
    Cursor* acts = window.cursor("tblact");
    ASSERT_TRUE(acts->append());
    acts->setValue("act_nme", "Unsaved Band");
    ASSERT_TRUE(acts->hasPendingChanges());
    g().gclastpdfpath = "/home/band/pdfs";
    // Closing the frame is the operating system's kind of end.
    startup.mainWindow()->close();
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_FALSE(acts->hasPendingChanges());
    ASSERT_TRUE(openDatabase(databasePath()));
    QSqlQuery count(database());
    ASSERT_TRUE(count.exec("SELECT count(*) FROM tblAct") && count.next());
    EXPECT_EQ(count.value(0).toInt(), 0);
    const QString ini = iniText(work);
    EXPECT_TRUE(ini.contains("\r\nSCREENPOS=0,0,0,0\r\n")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("LASTPDFPATH"));
    EXPECT_EQ(dialogs->shown().size(), 0u);  // nothing asks to save
}

TEST(Startup, InstallMarkerRunsStructureCheckBeforeMenuAndDatabaseThenGoes)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    gwtest::writeAll(work.file("install.txt"), "x");
    QString checkedPath, procedures;
    bool dbOpenDuringCheck = true;
    int menusDuringCheck = -1;
    setStructureCheck([&](const QString& path, const QString& krt) {
        checkedPath = path;
        procedures = krt;
        dbOpenDuringCheck = databaseOpen();
        menusDuringCheck = mainWindow()->menuBar()->actions().size();
    });
    Startup startup;
    startup.setSplashHold({});
    startup.start();
    setStructureCheck({});
    EXPECT_EQ(checkedPath, work.file("Data/gigwright.db"));
    EXPECT_EQ(procedures, "gengigwrightdb.krt");
    EXPECT_FALSE(dbOpenDuringCheck);
    EXPECT_EQ(menusDuringCheck, 0);
    EXPECT_FALSE(QFileInfo(work.file("install.txt")).exists());
}

TEST(Startup, FirstWindowOpensByNameAndAnUnknownNameLeavesTheFrame)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    clearWindowRegistry();
    registerWindow("frmprobe", [](QWidget* parent, const QVariantList&) {
        auto* w = new QWidget(parent);
        w->setObjectName("frmprobe");
        return w;
    });
    {
        Startup startup;
        startup.setSplashHold({});
        startup.start("FRMPROBE");
        ASSERT_EQ(startup.mainWindow()->mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(startup.mainWindow()->mdiArea()->subWindowList().first()->widget()->objectName(), "frmprobe");
        startup.normalEnd();
    }
    Startup startup;
    startup.setSplashHold({});
    startup.start();  // frmsetlist: not registered here
    EXPECT_TRUE(startup.mainWindow()->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    clearWindowRegistry();
}

TEST(Startup, AModalFirstWindowIsADialogOverTheMainWindowNotASubWindow)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    clearWindowRegistry();
    registerWindow("frmmodal", [](QWidget* parent, const QVariantList&) {
        auto* w = new QDialog(parent);
        w->setObjectName("frmmodal");
        w->setModal(true);
        w->setMinimumSize(420, 260);
        return w;
    });
    Startup startup;
    startup.setSplashHold({});
    startup.start("frmmodal");
    EXPECT_TRUE(startup.mainWindow()->mdiArea()->subWindowList().isEmpty());
    QPointer<QDialog> dialog = startup.mainWindow()->findChild<QDialog*>("frmmodal");
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), startup.mainWindow());
    EXPECT_GE(dialog->width(), 420);  // never squeezed below what its content needs
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());  // gone once closed; the frame stays
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    startup.normalEnd();
    clearWindowRegistry();
}

TEST(Startup, SplashHoldWaitsPastTheNextWholeSecond)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 mark = before / 1000 + 1;
    holdSplashOneSecond();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GT(after / 1000, mark);
    EXPECT_GE(after - before, 1000);
}

TEST(Startup, DataFolderThatCannotBeMadeGoesToTheHandlerAndKeepsTheSettings)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    EndRecorder end;
    const QByteArray user = "[GIGWRIGHT]\r\nDATAPATH=" + work.file("missing/Data").toLatin1() + "\r\n";
    gwtest::writeAll(work.file("GIGWRIGHT.INI"), user);
    dialogs->responder = [](const MessageRequest&) { return MsgResult::No; };
    Startup startup;
    startup.setSplashHold({});
    startup.start();
    ASSERT_FALSE(dialogs->messages().empty());
    const MessageRequest first = dialogs->messages().front();
    EXPECT_EQ(first.title, "Program Error");
    EXPECT_EQ(first.icon, MsgIcon::Stop);
    EXPECT_EQ(first.buttons, MsgButtons::YesNo);
    EXPECT_TRUE(end.ended);
    const QString log = QString::fromUtf8(gwtest::readAll(work.file("errorlog.log")));
    EXPECT_TRUE(log.contains("Message: Folder '" + work.file("missing/Data") + "' does not exist and could not be created."))
        << log.toStdString();
    EXPECT_TRUE(iniText(work).startsWith(QString::fromLatin1(user)));
    EXPECT_FALSE(QFileInfo(work.file("missing")).exists());
}

TEST(Startup, DatabaseFileThatIsNotADatabaseIsReportedAndLeftAlone)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    EndRecorder end;
    QDir(work.path()).mkdir("Data");
    const QByteArray garbage = QByteArray("this is the band's old file, not a database\n").repeated(200);
    gwtest::writeAll(work.file("Data/gigwright.db"), garbage);
    dialogs->responder = [](const MessageRequest&) { return MsgResult::No; };
    Startup startup;
    startup.setSplashHold({});
    startup.start();
    ASSERT_FALSE(dialogs->messages().empty());
    const MessageRequest first = dialogs->messages().front();
    EXPECT_EQ(first.title, "Corrupt Table Detected");
    EXPECT_EQ(first.text, "The file " + work.file("Data/gigwright.db")
                              + " is not a database: its contents may have been overwritten or replaced by another "
                                "file--do you want the system to repair it?");
    EXPECT_EQ(first.icon, MsgIcon::Question);
    EXPECT_FALSE(databaseOpen());
    EXPECT_EQ(gwtest::readAll(work.file("Data/gigwright.db")), garbage);
    EXPECT_TRUE(end.ended);
}

TEST(Splash, StepsAsideWhileAModalBoxShowsAndComesBackAfterIt)
{
    QtDialogs dialogs;
    frmSplash splash;
    splash.show();
    ASSERT_TRUE(splash.isVisible());

    // A message box (closing by itself): the splash is hidden while its event loop runs.
    bool visibleDuringBox = true;
    QWidget* box = nullptr;
    QTimer::singleShot(0, [&] {
        box = QApplication::activeModalWidget();
        visibleDuringBox = splash.isVisible();
    });
    EXPECT_EQ(dialogs.message({"Folder missing", "Error", MsgIcon::Stop, MsgButtons::Ok, 1, 300}), MsgResult::TimedOut);
    EXPECT_TRUE(box) << "no box was shown";
    EXPECT_FALSE(visibleDuringBox);
    EXPECT_TRUE(splash.isVisible()) << "the splash comes back once the box has gone";

    // A wait with Cancel: hidden while it lives, back once it is gone.
    {
        auto wait = dialogs.wait("Waiting for the database", "Please Wait");
        EXPECT_FALSE(splash.isVisible());
    }
    EXPECT_TRUE(splash.isVisible());

    // A box asked from inside another box: the splash stays away until the outer box has gone too.
    bool visibleBetween = true;
    bool visibleDuringInner = true;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { visibleDuringInner = splash.isVisible(); });
        dialogs.message({"Inner", "Inner", MsgIcon::None, MsgButtons::Ok, 1, 200});
        visibleBetween = splash.isVisible();
    });
    dialogs.message({"Outer", "Outer", MsgIcon::None, MsgButtons::Ok, 1, 600});
    EXPECT_FALSE(visibleDuringInner);
    EXPECT_FALSE(visibleBetween);
    EXPECT_TRUE(splash.isVisible());
}

TEST(Splash, StaysForOrdinaryWindowsAndStaysHiddenWhenItWasNotShown)
{
    QtDialogs dialogs;
    frmSplash splash;
    splash.show();
    // The main window is made visible while the splash is up (a window that is not modal).
    MainWindow frame;
    frame.show();
    EXPECT_TRUE(splash.isVisible());

    // A splash that was not up when a box showed is not brought up by the box's end.
    splash.hide();
    dialogs.message({"Note", "Note", MsgIcon::Information, MsgButtons::Ok, 1, 100});
    EXPECT_FALSE(splash.isVisible());
}

TEST(Startup, AWorkingFolderThatTakesNoFilesIsSaidInOneBoxAndNothingRuns)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    EndRecorder end;
    ASSERT_EQ(::chmod(QFile::encodeName(work.path()).constData(), 0555), 0);
    bool started = true;
    {
        WithoutPermissionOverride asUser;
        // What the file system answers, not what the permission bits promise.
        QFile probe(work.file("probe"));
        ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder still takes files";
        Startup startup;
        startup.setSplashHold({});
        started = startup.start();
        EXPECT_FALSE(startup.mainWindow());
    }
    ::chmod(QFile::encodeName(work.path()).constData(), 0755);
    EXPECT_FALSE(started);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest box = dialogs->messages().front();
    EXPECT_EQ(box.text, "Gigwright cannot write to " + work.path() + ": permission denied.");
    EXPECT_EQ(box.title, "Gigwright Version 3.0");
    EXPECT_EQ(box.icon, MsgIcon::Stop);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    // Nothing was tried: no settings, no folders, no error log, no end through the error handler.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
    EXPECT_FALSE(end.ended);
    EXPECT_FALSE(databaseOpen());
}

TEST(Startup, AWritableWorkingFolderLeavesNoTraceOfTheCheck)
{
    gwtest::WorkFolder work;
    EXPECT_EQ(workingFolderWriteProblem(), "");
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
