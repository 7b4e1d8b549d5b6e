// Start-up installs the menu bar on the main window: the set list window it opens is one the
// menu drives.

#include "gkmenufixture.h"
#include "shell/startup.h"
#include "store/connection/database.h"

using namespace menutest;

TEST(MenuAtStartup, TheFrameCarriesTheSevenPadsAndTheFirstWindowIsTheMenusSetListWindow)
{
    gwtest::WorkFolder work;
    gw::ScopedScriptedDialogs dialogs;
    gw::clearWindowRegistry();
    gw::registerWindow("frmsetlist", [](QWidget*, const QVariantList&) -> QWidget* { return new FakeSetList(1); });
    {
        gw::Startup startup;
        startup.setSplashHold({});
        ASSERT_TRUE(startup.start());
        gw::MainWindow* main = startup.mainWindow();
        QStringList pads;
        for (QAction* pad : main->menuBar()->actions())
            pads << pad->text();
        EXPECT_EQ(pads, QStringList({"&File", "&Song", "Set&List", "&Tools", "&Window", "&Reports", "&Help"}));
        auto* setlist = dynamic_cast<FakeSetList*>(gw::activesetlist(main->mdiArea()));
        ASSERT_NE(setlist, nullptr);
        EXPECT_TRUE(gw::checkform());
        QMenu* setList = main->menuBar()->findChild<QMenu*>("mnuSetList");
        ASSERT_NE(setList, nullptr);
        // Has the entries evaluated as opening would, without showing the menu.
        emit setList->aboutToShow();
        QAction* add = setList->actions().first();
        ASSERT_TRUE(add->isEnabled());
        add->trigger();
        EXPECT_EQ(setlist->pressed, QStringList{"1:Cmdadd1"});
        startup.normalEnd();
    }
    // Comes after the inner block, so Startup is already destroyed when the registry is emptied
    // and the database closed.
    gw::clearWindowRegistry();
    gw::closeDatabase();
    EXPECT_TRUE(dialogs->messages().empty());
}
