// Several set list windows: each with its own workspace, placed a few pixels off another, the
// shared act re-asserted by the active one, the song picker refilled on activation when asked,
// Manage Acts on both act boxes, the menu's commands by page, and the last window ending the
// program.

#include "frmsetlist_fixture.h"

#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/mnucombo.h"
#include "libs/widgettest.h"
#include "setlists/gkmover.h"
#include "shell/gkmenu.h"
#include "shell/inimgr.h"
#include "shell/mainwindow.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

using namespace findsettest;

namespace setlistwindowtest {
namespace {

// Drives one or two set list windows through their own controls and through the main menu, then
// checks the widgets, each window's cursors, the stored rows and the shared globals. Tests about
// sub-windows build a MainWindow and take the form out of the QMdiSubWindow that openSubWindow()
// returns; the others use the fixture's open(). The popup runner, the registered main window, the
// last-window hook and gw::g() outlive a single window, so a test that changes them puts them back
// before it returns. plNoClear is raised around closes that must not count as the end of the
// program. Answers to questions are scripted before the action that asks.
class WindowsTest : public SetListWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the hooks here and torn down after the popup runner is
        // restored in TearDown.
        SetListWindowTest::SetUp();
        // The right-click menu's one entry is picked.
        old = gw::setpopuprunner([](QMenu& menu) { return menu.actions().value(0); });
        // A stand-in for the acts window: deletes the act named "Gone" when asked to.
        gw::registerWindow("frmacts", [this](QWidget* parent, const QVariantList&) -> QWidget* {
            // deleteAct and gone are read each time the form is built, so a test can change them
            // between two calls of showmenu().
            auto* form = new gw::frmgkbase(parent);
            if (deleteAct) {
                // Children go first: the first delete finds a set's songs through tblSetlists, so
                // once that table had lost the act's sets, the songs could no longer be matched.
                sql("DELETE FROM tblSetSongs WHERE fksetid IN (SELECT pksetid FROM tblSetlists WHERE act_fk = ?)", {gone});
                sql("DELETE FROM tblSetlists WHERE act_fk = ?", {gone});
                sql("DELETE FROM tblAct WHERE act_pk = ?", {gone});
            }
            // An act is added whether or not one is deleted, so a box that fails to reread the
            // table shows up in both cases.
            sql("INSERT INTO tblAct (act_nme, rpt_nme) VALUES ('Added Meanwhile', '')");
            // The form carries the outcome as a property, because accept() alone does not tell a
            // deletion from a plain close.
            form->setProperty("plDeleted", deleteAct);
            // The accept is queued because the form has not been run yet; accepted right here, a
            // modal run started afterwards would have nothing left to end it.
            QMetaObject::invokeMethod(form, &QDialog::accept, Qt::QueuedConnection);
            return form;
        });
    }
    void TearDown() override
    {
        gw::setpopuprunner(old);
        SetListWindowTest::TearDown();
    }
    gw::PopupRunner old;
    bool deleteAct = false;
    int gone = 0;
};

TEST_F(WindowsTest, ASecondWindowHasItsOwnWorkspaceAndStandsAFewPixelsOff)
{
    realisticLibrary();
    gw::MainWindow main;
    // main is a local object, so the registered pointer is set back to null at the end of the
    // test, before main is destroyed.
    gw::setMainWindow(&main);
    main.resize(1400, 1000);
    gwtest::showActive(main);
    QMdiSubWindow* one = main.openSubWindow("frmsetlist");
    QMdiSubWindow* two = main.openSubWindow("frmsetlist");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    gwtest::settle();
    auto* first = qobject_cast<gw::frmsetlist*>(one->widget());
    auto* second = qobject_cast<gw::frmsetlist*>(two->widget());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(&first->workspace(), &second->workspace());
    EXPECT_EQ(first->pos(), second->pos());  // each fills its own frame
    const QPoint off = two->pos() - one->pos();
    // The step must be diagonal and from 1 to 9 pixels: 0 would hide the first window exactly, and
    // 10 already fails.
    EXPECT_EQ(off.x(), off.y());
    EXPECT_GE(off.x(), 1);
    EXPECT_LE(off.x(), 9);
    // Positions are each window's own.
    selectSet(first, 1);
    selectSet(second, 4);
    EXPECT_EQ(first->displayedsetid(), 1);
    EXPECT_EQ(second->displayedsetid(), 4);
    // So are unsaved edits.
    first->workspace().cursor("tblSetlists")->setValue("setdesc", "first's pending edit");
    // The edit above landed on set 1, the current row of the first window. The second window
    // stands on set 4, so its cursor is moved to set 1 to compare the same record, which must
    // still hold the stored text.
    gw::Cursor* other = second->workspace().cursor("tblSetlists");
    ASSERT_TRUE(other->locate([](const gw::RowRef& r) { return r.value("pksetid").toInt() == 1; }));
    EXPECT_EQ(other->value("setdesc").toString(), "Friday at the Lantern Club, first and second set");

    // Switching between the sub-windows re-asserts the act of the one that becomes active.
    auto* act1 = find<gw::cbogkbase>(first, "cboAct", 1);
    auto* act2 = find<gw::cbogkbase>(second, "cboAct", 1);
    act1->setCurrentIndex(act1->findText("Motown Revue"));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
    // signal is raised by hand to make the window act on it.
    emit act1->activated(act1->currentIndex());
    act2->setCurrentIndex(act2->findText("Acoustic Duo"));
    emit act2->activated(act2->currentIndex());
    // Neither box is touched from here on, so the change of gnActPK to 3 for Motown Revue and then
    // to 2 for Acoustic Duo can come only from activation.
    main.mdiArea()->setActiveSubWindow(one);
    gwtest::settle();
    EXPECT_EQ(gw::g().gnActPK, 3);
    main.mdiArea()->setActiveSubWindow(two);
    gwtest::settle();
    EXPECT_EQ(gw::g().gnActPK, 2);
    // Without the flag, closing the second window would count as the last window closing and run
    // the program's end.
    gw::g().plNoClear = true;
    one->close();
    two->close();
    gw::g().plNoClear = false;
    gw::setMainWindow(nullptr);
}

TEST_F(WindowsTest, ActivationRefillsThePickerWhenAsked)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    const int before = picker(w)->rowcount();
    sql("UPDATE tblSongs SET isactive = 0 WHERE pksongid = 1");
    // The SQL above goes round the window's workspace, so its cursor is reread to let it see the
    // song as inactive.
    w->workspace().cursor("tblSongs")->refresh();
    // Another window takes the activation away, so that showing w again is a real change of the
    // active window.
    gw::frmsetlist* other = open();
    Q_UNUSED(other);
    gw::g().glrefreshsongs = true;
    gwtest::showActive(*w);
    gwtest::settle();
    // The request is used up by one activation. One song was made inactive, so the picker has
    // exactly one row less.
    EXPECT_FALSE(gw::g().glrefreshsongs);
    EXPECT_EQ(picker(w)->rowcount(), before - 1);
}

TEST_F(WindowsTest, ManageActsOnTheBrowserRereadsTheActsAndAfterADeletionShowsAllActs)
{
    realisticLibrary();
    gone = addAct("Gone");
    addSet(9, "Gone's gig", QDate::currentDate(), gone);
    gw::frmsetlist* w = open();
    auto* act = find<gw::cbogkbase>(w, "cboAct", 1);
    act->setCurrentIndex(act->findText("Gone"));
    emit act->activated(act->currentIndex());
    ASSERT_EQ(browsed(w).size(), 1);

    // The popup runner returns the menu's first action, so this call opens the registered acts
    // form without a click.
    act->showmenu();  // nothing deleted: the filter stays, the new act is offered
    EXPECT_EQ(act->currentText(), "Gone");
    EXPECT_GE(act->findText("Added Meanwhile"), 0);

    deleteAct = true;
    act->showmenu();
    // The filtered act no longer exists, so the box falls back to All Acts, the shared key becomes
    // 0 and the browser goes from one row to five.
    EXPECT_EQ(act->currentText(), "All Acts");
    EXPECT_EQ(act->findText("Gone"), -1);
    EXPECT_EQ(gw::g().gnActPK, 0);
    EXPECT_EQ(browsed(w).size(), 5);
}

TEST_F(WindowsTest, ManageActsOnTheEditorSelectsTheFirstActAfterADeletion)
{
    realisticLibrary();
    gone = addAct("Gone");
    addSet(9, "Gone's gig", QDate::currentDate().addDays(400), gone);
    gw::frmsetlist* w = open();
    selectSet(w, 3);
    ASSERT_TRUE(goPage(w, 2));
    auto* act = find<gw::cbogkbase>(w, "cboAct", 2);
    deleteAct = true;
    act->showmenu();
    // Here the box falls back to a real act, at index 0, because a set has to belong to one.
    EXPECT_EQ(act->currentIndex(), 0);
    EXPECT_EQ(act->currentText(), "Acoustic Duo");
    EXPECT_GE(act->findText("Added Meanwhile"), 0);
    // The fallback must also reach the record: a box that only showed the new act would leave
    // act_fk pointing at the deleted one.
    EXPECT_EQ(w->workspace().cursor("tblSetlists")->value("act_fk").toInt(), act->value().toInt());
}

TEST_F(WindowsTest, TheMenuPressesTheControlsOfTheActivePageOnly)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    EXPECT_EQ(w->activepage(), 1);
    // Page 1 is active. The first call asks it for the save button, the second names page 2 and an
    // unknown control; both must report false.
    EXPECT_FALSE(w->press(1, "Cmdsave1"));
    EXPECT_FALSE(w->press(2, "NoSuchControl"));
    // The Yes is scripted ahead because the question is asked and answered while press() is still
    // running.
    dialogs->answer(gw::MsgResult::Yes);
    ASSERT_TRUE(w->press(1, "Cmdedit1"));
    EXPECT_EQ(w->activepage(), 2);
    order(w)->selectrows({0});
    ASSERT_TRUE(w->press(2, "cmdremove1"));
    EXPECT_EQ(order(w)->rowcount(), 19);
}

TEST_F(WindowsTest, ClosingOneOfTwoKeepsTheProgramAndClosingTheLastEndsIt)
{
    realisticLibrary();
    gw::frmsetlist* first = open();
    gw::frmsetlist* second = open();
    bool ended = false;
    const auto old = gw::setlastwindowclosed([&ended] { ended = true; });
    // Events are run before each check, so that work queued by a close has also had its chance to
    // call the hook.
    auto runs = [] { gwtest::settle(); };
    first->close();
    runs();
    EXPECT_FALSE(ended);
    gw::g().plNoClear = true;
    second->close();
    runs();
    EXPECT_FALSE(ended);  // backup and maintenance open a window of their own
    gw::g().plNoClear = false;
    // No window is left at this point, so a new one is opened to show that the same close does end
    // the program once the flag is down.
    gw::frmsetlist* third = open();
    third->close();
    runs();
    EXPECT_TRUE(ended);
    gw::setlastwindowclosed(old);
}

TEST_F(WindowsTest, EscapeClosesTheSubWindowAndTheSettingsAreWritten)
{
    realisticLibrary();
    gw::MainWindow main;
    gw::setMainWindow(&main);
    main.resize(1200, 900);
    gwtest::showActive(main);
    // QPointer turns null when the sub-window is destroyed, which lets the test tell a deleted
    // window from a hidden one.
    QPointer<QMdiSubWindow> sub = main.openSubWindow("frmsetlist");
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<gw::frmsetlist*>(sub->widget());
    gwtest::settle();
    auto* sort = find<gw::cbogkbase>(w, "cboSort", 1);
    sort->setCurrentIndex(1);
    emit sort->activated(1);
    bool ended = false;
    const auto old = gw::setlastwindowclosed([&ended] { ended = true; });
    find<QWidget>(w, "Gengrid1", 1)->setFocus();
    // The key goes to the focused grid, not to the window, so Escape has to work from inside a
    // child control.
    QTest::keyClick(find<QWidget>(w, "Gengrid1", 1), Qt::Key_Escape);
    gwtest::settle();
    // Deferred deletes can wait for an outer event loop, which a test does not have, so they are
    // delivered explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
    // The stored number is one more than the box index: index 1 was chosen and "2" is written.
    EXPECT_EQ(gw::oini()->GetValue("GIGWRIGHT", "SORT"), "2");
    EXPECT_TRUE(ended);
    gw::setlastwindowclosed(old);
    gw::setMainWindow(nullptr);
}

// Finds an entry by its plain caption, dropping the mnemonic mark and whatever follows a tab:
// "&Edit Setlist\tCtrl+E" would match "Edit Setlist". The first match wins, and null means there
// is none, so callers check before triggering.
QAction* menuEntry(gw::MainWindow& main, const QString& caption)
{
    for (QAction* a : main.menuBar()->findChildren<QAction*>()) {
        if (a->text().remove('&').section('\t', 0, 0) == caption)
            return a;
    }
    return nullptr;
}

TEST_F(WindowsTest, TheMainMenusSetListAndSongEntriesPressTheActiveWindowsButtons)
{
    realisticLibrary();
    gw::MainWindow main;
    gw::setMainWindow(&main);
    // The menus are built before menuEntry() searches the menu bar for their actions.
    gw::gkmenu(&main);
    main.resize(1200, 900);
    gwtest::showActive(main);
    QMdiSubWindow* sub = main.openSubWindow("frmsetlist");
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<gw::frmsetlist*>(sub->widget());
    ASSERT_NE(w, nullptr);
    gwtest::settle();
    QAction* edit = menuEntry(main, "Edit Setlist");
    QAction* save = menuEntry(main, "Save Setlist");
    QAction* removeall = menuEntry(main, "Remove ALL Songs from Setlist");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(save, nullptr);
    ASSERT_NE(removeall, nullptr);
    selectSet(w, 3);
    edit->trigger();
    EXPECT_EQ(w->activepage(), 2);
    EXPECT_EQ(w->displayedsetid(), 3);
    dialogs->answer(gw::MsgResult::Yes);
    removeall->trigger();
    EXPECT_EQ(order(w)->rowcount(), 0);
    dialogs->answer(gw::MsgResult::Yes);  // save an empty running order
    save->trigger();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetSongs WHERE fksetid = 3"), 0);
    // One question came from removing all songs and one from saving the empty order; opening the
    // set for editing asked nothing.
    EXPECT_EQ(dialogs->messages().size(), 2u);
    gw::g().plNoClear = true;
    sub->close();
    gw::g().plNoClear = false;
    gw::setMainWindow(nullptr);
}

TEST_F(WindowsTest, EveryControlOfTheEditorHasASpokenNameAndTheListsExposeTheirRows)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    selectSet(w, 3);
    ASSERT_TRUE(goPage(w, 2));
    QWidget* page = w->pages()->widget(1);
    for (QWidget* c : page->findChildren<QWidget*>()) {
        // isVisibleTo() skips controls hidden on the page, which a user cannot reach and which
        // need no name.
        if (!c->isVisibleTo(w))
            continue;
        const QString what = c->objectName();
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            // Any one of text, accessible name or tooltip will do, so an icon button passes with a
            // tooltip alone.
            EXPECT_FALSE(b->text().remove('&').isEmpty() && b->accessibleName().isEmpty() && b->toolTip().isEmpty())
                << what.toStdString();
        } else if (qobject_cast<QComboBox*>(c) || qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractItemView*>(c)
                   || qobject_cast<QAbstractSpinBox*>(c)) {
            // Spin boxes and editable combo boxes contain a line edit of their own. The name
            // belongs to the outer control, which this loop checks separately.
            if (qobject_cast<QLineEdit*>(c) && qobject_cast<QAbstractSpinBox*>(c->parentWidget()))
                continue;  // the date box's own editor
            if (qobject_cast<QLineEdit*>(c) && qobject_cast<QComboBox*>(c->parentWidget()))
                continue;
            bool labelled = !c->accessibleName().isEmpty();
            // A label names a control only when it is its buddy and has text; standing next to it
            // is not enough.
            for (QLabel* l : w->findChildren<QLabel*>())
                labelled = labelled || (l->buddy() == c && !l->text().isEmpty());
            EXPECT_TRUE(labelled) << what.toStdString();
        }
    }
    EXPECT_EQ(picker(w)->model()->rowCount(), 20);
    EXPECT_EQ(order(w)->model()->rowCount(), 20);
    EXPECT_EQ(order(w)->model()->index(0, 0).data().toString(), "Caravan");
}

} // namespace
} // namespace setlistwindowtest
