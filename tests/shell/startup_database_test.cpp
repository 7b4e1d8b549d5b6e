// Start-up and the program database: a file that cannot serve is named with its cause, a repair
// opens the database again before the first window, and a data folder on a network share is
// said once in the status bar.

#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "shell/errorhandler.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "shell/tablerepair.h"
#include "store/connection/database.h"
#include "store/filesystem.h"
#include "store/schema/schema.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"
#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QStatusBar>

#include <utility>

#include <gtest/gtest.h>

using namespace gw;

namespace {

// Records the end of the program instead of ending the test runner; no repair program unless
// the test installs one.
struct StartupFixture {
    StartupFixture()
    {
        setProgramEnd([this](int code) { ends.push_back(code); });
        // No such file exists in the fresh work folder, so a repair fails for want of the program
        // until a test sets another path.
        setRepairProgram(work.file("no-tablemend"));
        startup.setSplashHold({});
    }
    // The hooks are global and outlive the fixture, so they are put back here. The database is
    // closed first, while its folder still exists.
    ~StartupFixture()
    {
        closeDatabase();
        setRepairProgram({});
        setNetworkFileSystemProbe({});
        resetErrorHandlerHooks();
        setErrorRoutine({});
        // The hook set in the constructor writes to this fixture's list, which is about to go. Its
        // replacement turns a later end of the program into a test failure.
        setProgramEnd([](int code) { ADD_FAILURE() << "the program was ended with code " << code; });
    }
    QString databaseFile() const { return work.file("Data/gigwright.db"); }
    QStringList titles()
    {
        QStringList t;
        for (const MessageRequest& m : dialogs->messages())
            t << m.title;
        return t;
    }

    // Members are destroyed in reverse order: startup goes first and the work folder last, after
    // everything that may still use files in it.
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    std::vector<int> ends;
    Startup startup;
};

} // namespace

TEST(StartupDatabase, AFolderInTheDatabasesPlaceIsNamedAndNotCalledCorrupt)
{
    StartupFixture f;
    // Makes Data and, inside it, a folder with the database's own name.
    QDir().mkpath(f.databaseFile());
    f.startup.start();
    ASSERT_EQ(f.dialogs->messages().size(), 1u) << f.titles().join(", ").toStdString();
    const MessageRequest m = f.dialogs->messages()[0];
    EXPECT_EQ(m.title, "Database Cannot Be Opened");
    EXPECT_EQ(m.text, "Gigwright cannot open its database " + f.databaseFile()
                          + ".\nThere is a folder named gigwright.db where the database file should be. Move or rename "
                            "that folder, then start Gigwright again.\nGigwright cannot work without its database and "
                            "will now close.");
    EXPECT_EQ(m.icon, MsgIcon::Stop);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    // The hook only records the code, so start() returns here; the list must hold exactly one end,
    // with code 1.
    EXPECT_EQ(f.ends, std::vector<int>{1});
    EXPECT_FALSE(databaseOpen());
    EXPECT_TRUE(QFileInfo(f.databaseFile()).isDir());
}

TEST(StartupDatabase, ARepairAtStartUpOpensTheDatabaseBeforeTheFirstWindow)
{
    StartupFixture f;
    // The data folder exists before start-up; a good copy waits for the fake repair program.
    QDir(f.work.path()).mkdir("Data");
    const QString good = f.work.file("good.db");
    {
        QString error;
        ASSERT_TRUE(openDatabase(good, &error)) << error.toStdString();
        ASSERT_TRUE(ensureSchema(&error)) << error.toStdString();
        // The query is a temporary that is gone at the end of this statement, so it no longer uses
        // the connection when closeDatabase() runs.
        QSqlQuery(database()).exec("INSERT INTO tblAct (act_nme) VALUES ('Saved Band')");
        // Closed before the script copies the file: in SQLite's WAL mode, recent changes can sit
        // in a side file until the last connection closes.
        closeDatabase();
    }
    // 200 lines of 44 bytes make 8800 bytes without SQLite's header, so SQLite rejects the file.
    // An empty file would not do, because SQLite takes that for a new database.
    gwtest::writeAll(f.databaseFile(), QByteArray("this is the band's old file, not a database\n").repeated(200));
    const QString mend = f.work.file("fake-tablemend");
    // The script gets the path of the damaged file as its first argument and copies the good
    // database over it.
    gwtest::writeAll(mend, ("#!/bin/sh\ncp '" + good + "' \"$1\"\n").toUtf8());
    QFile::setPermissions(mend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setRepairProgram(mend);
    // Queued before start(), because the question is asked and answered inside that call.
    f.dialogs->answer(MsgResult::Yes);

    f.startup.start();

    // One message only, the question itself: after the repair nothing more is reported.
    ASSERT_EQ(f.dialogs->messages().size(), 1u) << f.titles().join(", ").toStdString();
    EXPECT_EQ(f.dialogs->messages()[0].title, "Corrupt Table Detected");
    EXPECT_TRUE(f.ends.empty());
    ASSERT_TRUE(databaseOpen());
    // The program works with the repaired database: the next window finds its tables.
    Workspace ws;
    EXPECT_TRUE(usetable(ws, "tblSongs"));
    EXPECT_TRUE(usetable(ws, "tblAct"));
    EXPECT_EQ(f.dialogs->messages().size(), 1u) << f.titles().join(", ").toStdString();
    QSqlQuery q(database());
    // The saved row shows that the open database is the repaired copy and not a new one with empty
    // tables.
    ASSERT_TRUE(q.exec("SELECT act_nme FROM tblAct") && q.next());
    EXPECT_EQ(q.value(0).toString(), "Saved Band");
}

TEST(StartupDatabase, WithoutTheRepairProgramStartUpStopsCleanly)
{
    StartupFixture f;
    QDir(f.work.path()).mkdir("Data");
    const QByteArray garbage = QByteArray("this is the band's old file, not a database\n").repeated(200);
    gwtest::writeAll(f.databaseFile(), garbage);
    // The user agrees to the repair, but the fixture's path leads to no program, so the second
    // message follows.
    f.dialogs->answer(MsgResult::Yes);

    f.startup.start();

    ASSERT_EQ(f.titles(), QStringList({"Corrupt Table Detected", "Repair Not Possible"}));
    EXPECT_TRUE(f.dialogs->messages()[1].text.startsWith("The repair program tablemend is not installed, so "
                                                         + f.databaseFile() + " was not repaired."));
    EXPECT_EQ(f.ends, std::vector<int>{1});
    EXPECT_FALSE(databaseOpen());
    // The damaged file must stay byte for byte as it was, since it may be all the user has left of
    // the data.
    EXPECT_EQ(gwtest::readAll(f.databaseFile()), garbage);
}

TEST(StartupDatabase, ADataFolderOnANetworkShareIsSaidInTheStatusBar)
{
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network share" : "local disk");
        StartupFixture f;
        // The probe compares folders as text, so the path is made absolute here.
        const QString data = QFileInfo(f.work.file("Data")).absoluteFilePath();
        QStringList asked;
        setNetworkFileSystemProbe([&](const QString& folder) {
            asked << folder;
            // Only the data folder is ever reported as a network share; for other folders the
            // answer is no in both rounds.
            return network && folder == data;
        });
        f.startup.start();
        ASSERT_TRUE(databaseOpen());
        // Without this the local round would pass even if start-up never asked about the data
        // folder.
        EXPECT_TRUE(asked.contains(data)) << asked.join(", ").toStdString();
        EXPECT_EQ(databaseOnNetworkShare(), network);
        QMainWindow* main = f.startup.mainWindow();
        EXPECT_EQ(main->statusBar()->currentMessage(), network ? networkShareNotice() : QString());
        if (network) {
            // The whole notice fits the status bar of the window as it opens; pictures of the
            // window in the light and a dark palette, at pixel ratios 1 and 2, for a reviewer.
            EXPECT_LE(main->statusBar()->fontMetrics().horizontalAdvance(networkShareNotice()),
                      main->statusBar()->width());
            // The pictures go next to the folder of the binaries, not into the work folder, so
            // they are still there after the test.
            const QString folder = QDir(gwtest::binDir()).absoluteFilePath("../screenshots");
            ASSERT_TRUE(QDir().mkpath(folder));
            const QPalette light = main->palette();
            QPalette dark = light;
            dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
            dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
            dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2e));
            dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
            for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
                main->setPalette(palette);
                for (int ratio : {1, 2}) {
                    // The picture is sized in device pixels and the ratio scales the drawing to
                    // match: at ratio 2 a window of 800 by 600 gives 1600 by 1200 pixels with the
                    // same layout.
                    QPixmap picture(main->size() * ratio);
                    picture.setDevicePixelRatio(ratio);
                    main->render(&picture);
                    const QString file = folder + QStringLiteral("/network-notice-%1@%2x.png").arg(name).arg(ratio);
                    EXPECT_TRUE(picture.save(file)) << file.toStdString();
                }
            }
            main->setPalette(light);
        }
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec("PRAGMA journal_mode") && q.next());
        EXPECT_EQ(q.value(0).toString(), network ? "delete" : "wal");
        // The share is mentioned in the status bar alone; start-up must not stop for a message box
        // in either round.
        EXPECT_TRUE(f.dialogs->messages().empty());
    }
}
