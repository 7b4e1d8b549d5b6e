// File > Backup Database closes every window (dropping unsaved edits without asking) and the
// database, runs the backup program with nothing of the data folder held open, and afterwards
// shows exactly one set list window again.

#include "frmsetlist_fixture.h"

#include "core/globals.h"
#include "libs/widgettest.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "shell/makedbbackup.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/engine/workspace.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace findsettest;

namespace setlistwindowtest {
namespace {

using BackupTest = SetListWindowTest;

TEST_F(BackupTest, TwoWindowsWithUnsavedEditsCloseWithoutAskingAndOneWindowComesBack)
{
    realisticLibrary();
    // The backup program that runs: it notes the data folder's files as it sees them.
    const QString tools = folder.file("tools");
    QDir().mkpath(tools);
    gwtest::writeAll(tools + "/safecopy", "#!/bin/sh\nls -a Data > safecopy.seen\n");
    QFile::setPermissions(tools + "/safecopy", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    gw::setCompanionFolder(tools);

    gw::MainWindow main;
    gw::setMainWindow(&main);
    main.resize(1400, 1000);
    gwtest::showActive(main);
    QMdiSubWindow* one = main.openSubWindow("frmsetlist");
    QMdiSubWindow* two = main.openSubWindow("frmsetlist");
    ASSERT_TRUE(one && two);
    gwtest::settle();
    auto* first = qobject_cast<gw::frmsetlist*>(one->widget());
    first->workspace().cursor("tblSetlists")->setValue("setdesc", "an edit nobody saved");
    const long long setlists = scalar("SELECT count(*) FROM tblSetlists");
    dialogs->clear();

    gw::makedbbackup();
    gwtest::settle();

    // The backup program ran with the database closed: its log was gone.
    const QString seen = QString::fromUtf8(gwtest::readAll(folder.file("safecopy.seen")));
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_FALSE(seen.contains("gigwright.db-wal")) << seen.toStdString();
    EXPECT_TRUE(dialogs->shown().empty());
    // Exactly one set list window, the program still running, the edit gone, the database open.
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(gw::databaseOpen());
    EXPECT_FALSE(gw::g().plNoClear);
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSetlists WHERE setdesc = 'an edit nobody saved'"), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSetlists"), setlists);

    gw::g().plNoClear = true;
    main.mdiArea()->closeAllSubWindows();
    gw::g().plNoClear = false;
    gw::setMainWindow(nullptr);
    gw::setCompanionFolder(QString());
}

} // namespace
} // namespace setlistwindowtest
