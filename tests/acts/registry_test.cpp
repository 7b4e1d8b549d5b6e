// The acts window opened by name, as the act combo boxes open it: it runs
// modally in its caller's workspace and leaves plDeleted for the caller to read.

#include "actstest.h"

#include "acts/actswindows.h"
#include "core/windowregistry.h"
#include "libs/doform.h"
#include "libs/genbuttons.h"
#include "libs/gigkit.h"
#include "libs/mnucombo.h"
#include "shell/gkmenu.h"
#include "shell/mainwindow.h"
#include "store/engine/buffering.h"
#include "store/connection/database.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace actstest;
using gw::MsgResult;

namespace {

// Once the acts window runs, does what `act` says to it and closes it.
void whileOpen(std::function<void(gw::frmacts&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* acts = qobject_cast<gw::frmacts*>(QApplication::activeModalWidget());
        ASSERT_NE(acts, nullptr);
        act(*acts);
        acts->close();
    });
}

class Registered : public ActsTest {
protected:
    void SetUp() override
    {
        ActsTest::SetUp();
        gw::clearWindowRegistry();
        gw::registerActsWindows();
    }
    void TearDown() override
    {
        gw::clearWindowRegistry();
        ActsTest::TearDown();
    }
};

} // namespace

TEST_F(Registered, TheActComboOpensItByNameAndReadsTheFlagAfterwards)
{
    addAct(QStringLiteral("Alpha"));
    addAct(QStringLiteral("Beta"));
    Caller caller;
    ASSERT_TRUE(gw::usetable(caller.ws(), QStringLiteral("tblAct")));
    gw::cbogkbase combo(caller.widget());
    combo.setlmanage(true);
    combo.setclookupname(QStringLiteral("Acts"));
    combo.setcformtocall(QStringLiteral("frmacts"));
    combo.setrowsource(QStringLiteral("tblAct"), QStringLiteral("act_nme"), QStringLiteral("act_pk"));
    bool plDeleted = false;
    QObject::connect(&combo, &gw::cbogkbase::managed,
                     [&](QWidget* form) { plDeleted = form->property("plDeleted").toBool(); });
    // The menu's one entry is picked.
    QStringList entries;
    const gw::PopupRunner previous = gw::setpopuprunner([&](QMenu& menu) -> QAction* {
        for (QAction* a : menu.actions())
            entries << a->text();
        return menu.actions().value(0);
    });

    gw::Workspace* seen = nullptr;
    int modeWhileOpen = 0;
    whileOpen([&](gw::frmacts& acts) {
        seen = &acts.dataworkspace();
        modeWhileOpen = gw::getbuff(acts.dataworkspace(), QStringLiteral("tblAct"));
        EXPECT_EQ(gw::openwindow(QStringLiteral("FRMACTS")), &acts);
        // An act added here is in the combo's list once the window has closed.
        acts.findChild<gw::cmdbase*>(QStringLiteral("Cmdadd1"))->click();
        auto* name = acts.findChild<QLineEdit*>(QStringLiteral("txtact_nme"));
        QTest::keyClicks(name, QStringLiteral("Gamma"));
        acts.findChild<gw::cmdbase*>(QStringLiteral("CMDSAVE1"))->click();
        // The warning confirmed, the page's question refused: the act stays, the flag is set.
        dialogs->answer(MsgResult::Yes).answer(MsgResult::No);
        acts.deleteact();
    });
    EXPECT_EQ(combo.showmenu(), 1);
    gw::setpopuprunner(previous);

    EXPECT_EQ(entries, QStringList({"Manage Acts"}));
    EXPECT_EQ(seen, &caller.ws());
    EXPECT_EQ(modeWhileOpen, 5);
    EXPECT_TRUE(plDeleted);
    EXPECT_EQ(gw::getbuff(caller.ws(), QStringLiteral("tblAct")), 1);
    EXPECT_EQ(gw::openwindow(QStringLiteral("frmacts")), nullptr);
    EXPECT_EQ(column(QStringLiteral("SELECT act_nme FROM tblAct ORDER BY act_nme")),
              QStringList({"Alpha", "Beta", "Gamma"}));
    QStringList listed;
    for (int i = 0; i < combo.count(); ++i)
        listed << combo.itemText(i);
    EXPECT_EQ(listed, QStringList({"Alpha", "Beta", "Gamma"}));
}

TEST_F(Registered, TheMainMenuHasNoEntryForItAndItOpensByNameOverTheFrame)
{
    gw::MainWindow main;
    gw::gkmenu(&main);
    // The acts window is reached through the act boxes' "Manage Acts", never from the menu bar.
    QStringList pads;
    for (QAction* pad : main.menuBar()->actions()) {
        pads << pad->text();
        for (QAction* entry : pad->menu()->actions())
            EXPECT_FALSE(entry->text().remove('&').startsWith("Manage Acts")) << entry->text().toStdString();
    }
    EXPECT_EQ(pads, QStringList({"&File", "&Song", "Set&List", "&Tools", "&Window", "&Reports", "&Help"}));

    // Opened by name over the frame, as an act box of a set list window opens it: a modal window
    // of its own, not a sub-window of the frame.
    QString caption;
    bool topLevel = false;
    whileOpen([&](gw::frmacts& acts) {
        caption = acts.windowTitle();
        topLevel = acts.isWindow() && acts.isModal();
    });
    EXPECT_TRUE(gw::openform(QStringLiteral("frmacts"), &main));
    EXPECT_EQ(caption, "Manage Acts");
    EXPECT_TRUE(topLevel);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(gw::openwindownames().isEmpty());
}

TEST_F(Registered, WithoutItsTableTheWindowClosesAtOnce)
{
    gw::closeDatabase();
    Caller caller;
    // Should the window stay open, this closes it, and the test fails.
    bool stayed = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stayed = true;
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    watchdog.start(5000);
    EXPECT_TRUE(gw::openform(QStringLiteral("frmacts"), caller.widget()));
    EXPECT_FALSE(stayed);
    const auto shown = dialogs->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The file TBLACT.dbf does not exist and could not be created.");
    EXPECT_EQ(shown[0].title, "File Not Found");
    EXPECT_EQ(gw::getbuff(caller.ws(), QStringLiteral("tblAct")), 0);
}
