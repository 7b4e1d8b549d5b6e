#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "shell/inimgr.h"
#include "shell/mainwindow.h"
#include "shell/screenpos.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "store/buffering.h"
#include "store/cursor.h"
#include "store/database.h"
#include "store/tableaccess.h"
#include "store/workspace.h"
#include "support/workfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSqlQuery>

#include <gtest/gtest.h>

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
    gwtest::writeAll(work.file("Gigwright.CHM"), "help");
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
    EXPECT_EQ(g().helpfile, work.file("Gigwright.CHM"));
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
