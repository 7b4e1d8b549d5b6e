// The set list window's browser page: first run, the stored settings, the filters and sorts,
// Add with the copy question, Delete, and what the window writes when it closes.

#include "frmsetlist_fixture.h"

#include "core/globals.h"
#include "libs/genpageframe.h"
#include "libs/gigkit.h"
#include "libs/messages.h"
#include "libs/widgettest.h"
#include "setlists/frmfindset.h"
#include "setlists/gkmover.h"
#include "shell/inimgr.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QCheckBox>

using namespace findsettest;

namespace setlistwindowtest {
namespace {

// Opens the set list window, works the controls of its browser page by object name and compares
// the outcome with the rows shown, the window's cursors, the shared gnActPK, the database and the
// settings file. Stored rows and settings are put in place before open(), which reads them.
// Answers to message boxes and scripts for the finder are likewise queued before the button press
// that needs them. The settings checked here share one section of the settings file.
const QString kSection = QStringLiteral("GIGWRIGHT");

// Same date format as the browser's first column; the offset counts from today, so the expected
// rows do not age.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("MM/dd/yyyy"));
}

TEST_F(SetListWindowTest, FirstRunShowsEveryActNewestFirstWithBothFiltersOff)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Gigwright - Setlist Creation Software"));
    EXPECT_EQ(w->activepage(), 1);
    auto* act = find<gw::cbogkbase>(w, "cboAct", 1);
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->currentText(), QStringLiteral("All Acts"));
    EXPECT_EQ(act->itemText(1), QStringLiteral("Acoustic Duo"));  // acts by name after "All Acts"
    EXPECT_EQ(find<gw::cbogkbase>(w, "cboSort", 1)->currentText(), QStringLiteral("Date (Descending)"));
    EXPECT_FALSE(find<QCheckBox>(w, "chkFavorites", 1)->isChecked());
    EXPECT_FALSE(find<QCheckBox>(w, "chkFuture", 1)->isChecked());
    const QStringList rows = browsed(w);
    ASSERT_EQ(rows.size(), 5);
    // The browser spells out a missing act, where the finder leaves the cell blank.
    EXPECT_EQ(rows[0], day(60) + " | Charity gala (act to be confirmed) | No Act Associated");
    EXPECT_EQ(rows[4], day(-45) + " | Friday at the Lantern Club, first and second set | The Blue Lantern Quartet");
    // The first row is also the displayed set list, here the one 60 days ahead.
    EXPECT_EQ(w->displayedsetid(), 5);
    EXPECT_EQ(gw::g().gnActPK, 0);
}

TEST_F(SetListWindowTest, StoredSettingsAreReadAndAnActThatWentFallsBackToAllActs)
{
    realisticLibrary();
    struct Case {
        QString actpk, sort, future;
        int act;
        QString sortText;
        bool futureTicked;
        int rows;
    };
    // Stored sorts count from 1, so "3" is the third entry. An act that does not exist gives 0,
    // all acts; a sort of 7 or 0 gives the first entry; and "yes" does not tick the upcoming
    // filter, while "1" does.
    const Case cases[] = {
        {"2", "3", "1", 2, "Description", true, 0},      // Acoustic Duo has only a past set list
        {"1", "2", "0", 1, "Date (Ascending)", false, 2},
        {"99", "7", "", 0, "Date (Descending)", false, 5},  // a deleted act, a sort out of range
        {"", "0", "yes", 0, "Date (Descending)", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actpk.toStdString() + "/" + c.sort.toStdString());
        // All three settings have to be written before the window opens, since it reads them then.
        gw::oini()->SetValue(kSection, "ACTPK", c.actpk);
        gw::oini()->SetValue(kSection, "SORT", c.sort);
        gw::oini()->SetValue(kSection, "FUTUREONLY", c.future);
        gw::frmsetlist* w = open();
        EXPECT_EQ(gw::g().gnActPK, c.act);
        EXPECT_EQ(find<gw::cbogkbase>(w, "cboSort", 1)->currentText(), c.sortText);
        EXPECT_EQ(find<QCheckBox>(w, "chkFuture", 1)->isChecked(), c.futureTicked);
        EXPECT_EQ(browsed(w).size(), c.rows);
        windows.clear();
    }
}

TEST_F(SetListWindowTest, UpcomingListsTodayButNotYesterday)
{
    const int act = addAct("Band");
    addSet(1, "Yesterday", QDate::currentDate().addDays(-1), act);
    addSet(2, "Today", QDate::currentDate(), act);
    gw::frmsetlist* w = open();
    EXPECT_EQ(browsed(w).size(), 2);
    // The click ticks the box and refilters. Today is the boundary and belongs to the upcoming
    // ones, so one of the two rows is left.
    find<QCheckBox>(w, "chkFuture", 1)->click();
    EXPECT_EQ(browsed(w), QStringList{day(0) + " | Today | Band"});
}

TEST_F(SetListWindowTest, AFilterKeepsTheSelectedSetListWhenItPassesAndASortSelectsTheFirstRow)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    selectSet(w, 3);  // the quartet's festival, upcoming
    find<QCheckBox>(w, "chkFuture", 1)->click();
    EXPECT_EQ(w->displayedsetid(), 3);
    // Unticked again so that set list 4, which the filter hides, can be selected for the second
    // half.
    find<QCheckBox>(w, "chkFuture", 1)->click();
    selectSet(w, 4);  // in the past: filtered out, the first row is selected
    find<QCheckBox>(w, "chkFuture", 1)->click();
    EXPECT_EQ(w->displayedsetid(), 5);

    auto* sort = find<gw::cbogkbase>(w, "cboSort", 1);
    sort->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt sends for a user's pick, so the test sends
    // it itself. Without it the window would not react as it does to a real choice.
    emit sort->activated(3);
    // "Act Name": a set list without an act sorts among the names beginning with N.
    const QStringList rows = browsed(w);
    // The upcoming filter is still ticked, so the sort works on set lists 3 and 5; "No Act
    // Associated" comes before "The Blue Lantern Quartet" and makes 5 the first row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].endsWith("| No Act Associated"));
    EXPECT_TRUE(rows[1].endsWith("| The Blue Lantern Quartet"));
    EXPECT_EQ(w->displayedsetid(), 5);
}

TEST_F(SetListWindowTest, TheFavouritesFilterListsOnlyFavouriteSetListsAndStartsUnticked)
{
    realisticLibrary();
    // Changed in the database before the window opens, so the window reads the flags as stored
    // values.
    sql("UPDATE tblSetlists SET fave_flg = 1 WHERE pksetid IN (2, 4)");
    gw::frmsetlist* w = open();
    auto* favourites = find<QCheckBox>(w, "chkFavorites", 1);
    EXPECT_FALSE(favourites->isChecked());
    favourites->click();
    const QStringList rows = browsed(w);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains("Coffee house evening"));
    EXPECT_TRUE(rows[1].contains("Wedding reception"));
    // Not stored: the next window starts unticked again.
    gw::frmsetlist* next = open();
    EXPECT_FALSE(find<QCheckBox>(next, "chkFavorites", 1)->isChecked());
    EXPECT_EQ(browsed(next).size(), 5);
}

TEST_F(SetListWindowTest, ChoosingAnActFiltersTheBrowserAndSetsTheSharedAct)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    auto* act = find<gw::cbogkbase>(w, "cboAct", 1);
    // The entries are ordered by name, so an entry's index is not the act's key: Acoustic Duo is
    // entry 1 but key 2. The index is looked up by text, and gnActPK must receive the key, 1 for
    // the quartet.
    const int quartet = act->findText("The Blue Lantern Quartet");
    act->setCurrentIndex(quartet);
    emit act->activated(quartet);
    EXPECT_EQ(gw::g().gnActPK, 1);
    EXPECT_EQ(browsed(w).size(), 2);
}

TEST_F(SetListWindowTest, AddWithoutStoredSetListsAsksNothingAndOpensTheEditorOnToday)
{
    addAct("Band");
    gw::frmsetlist* w = open();
    ASSERT_TRUE(w->press(1, "Cmdadd1"));
    gwtest::settle();
    // With nothing stored there is nothing to copy from, so the copy question is skipped.
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(w->activepage(), 2);
    // The new set list has its key already, before it is saved.
    EXPECT_GT(w->displayedsetid(), 0);
    gw::Cursor* sets = w->workspace().cursor("tblSetlists");
    EXPECT_EQ(sets->value("dcreated").toDate(), QDate::currentDate());
    EXPECT_EQ(sets->value("pksetid").toLongLong(), w->displayedsetid());
}

TEST_F(SetListWindowTest, AddWithYesThenCancellingTheFinderAddsNothing)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    // Yes to the copy question leads to the finder. Both the answer and the script have to be
    // waiting before the button is pressed.
    dialogs->answer(gw::MsgResult::Yes);
    whileOpen([](gw::frmfindset&) {});  // closed without a choice
    ASSERT_TRUE(w->press(1, "Cmdadd1"));
    gwtest::settle();
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "Do you want to copy the songs from an existing setlist?", "Copy From Existing",
                          gw::MsgIcon::Question, gw::MsgButtons::YesNo);
    EXPECT_EQ(w->activepage(), 1);
    EXPECT_EQ(browsed(w).size(), 5);
    // Backing out of the finder must leave no half-made row behind: neither a visible one in
    // tblSetlists nor a pending change in either table, which a later save would write.
    EXPECT_EQ(w->workspace().cursor("tblSetlists")->visibleCount(), 5);
    EXPECT_FALSE(w->workspace().cursor("tblSetlists")->hasPendingChanges());
    EXPECT_FALSE(w->workspace().cursor("tmpSet")->hasPendingChanges());
    // The browser still has a set list selected after the cancelled Add.
    EXPECT_NE(w->displayedsetid(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetlists"), 5);
}

TEST_F(SetListWindowTest, AddWithYesAndASetListPickedOpensTheEditorOnTheCopy)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    dialogs->answer(gw::MsgResult::Yes);
    whileOpen([](gw::frmfindset& f) {
        gw::Cursor* list = f.dataworkspace().cursor(QStringLiteral("tmpSetlists"));
        ASSERT_NE(list, nullptr);
        // Moves the finder's list cursor to the wanted row; Enter chooses the row the cursor
        // stands on, so no click is needed.
        ASSERT_TRUE(list->locate([](const gw::RowRef& r) { return r.value("setdesc").toString() == "Coffee house evening"; }));
        auto* grid = f.findChild<QWidget*>(QStringLiteral("Gengrid1"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    });
    ASSERT_TRUE(w->press(1, "Cmdadd1"));
    gwtest::settle();
    EXPECT_EQ(w->activepage(), 2);
    const qint64 id = w->displayedsetid();
    // The library's set lists use keys 1 to 5, so a higher key means that the editor is on the
    // copy and not on its source.
    EXPECT_GT(id, 5);
    // Nothing follows the colon: the description is not copied, whereas the act and the twenty
    // songs are.
    EXPECT_EQ(w->windowTitle(), "SetList: ");
    EXPECT_EQ(find<gw::cbogkbase>(w, "cboAct", 2)->currentText(), "Acoustic Duo");
    auto* order = w->mover()->lstDestination();
    ASSERT_EQ(order->rowcount(), 20);
    EXPECT_EQ(order->value(0, 1).toString(), "My Girl");  // song 21 opens the coffee house evening
    // Nothing is stored before the save.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetSongs WHERE fksetid = ?", {id}), 0);
}

TEST_F(SetListWindowTest, DeleteAsksAndRemovesTheSetListWithItsRunningOrder)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    selectSet(w, 2);
    // The No comes first, to show that refusing leaves all five rows in place.
    dialogs->answer(gw::MsgResult::No);
    ASSERT_TRUE(w->press(1, "Cmddelete1"));
    EXPECT_EQ(browsed(w).size(), 5);
    dialogs->answer(gw::MsgResult::Yes);
    ASSERT_TRUE(w->press(1, "Cmddelete1"));
    const auto messages = dialogs->messages();
    // Messages accumulate over the test, so the question answered with Yes is the second, at index
    // 1.
    ASSERT_EQ(messages.size(), 2u);
    gwtest::expectMessage(messages[1], "Delete the displayed Setlist?", "Confirm Deletion", gw::MsgIcon::Question,
                          gw::MsgButtons::YesNo);
    EXPECT_EQ(browsed(w).size(), 4);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetlists WHERE pksetid = 2"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetSongs WHERE fksetid = 2"), 0);
    // Five set lists of twenty songs make 100 rows; 80 are left, so the other running orders were
    // not touched.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetSongs"), 80);
}

TEST_F(SetListWindowTest, DeleteWithAnEmptyBrowserSaysSo)
{
    // No rows were added, so the browser is empty. Delete must tell the user so and not ask for
    // confirmation.
    gw::frmsetlist* w = open();
    ASSERT_TRUE(w->press(1, "Cmddelete1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "Please select a Setlist.", "No Setlist Selected", gw::MsgIcon::Information,
                          gw::MsgButtons::Ok);
}

TEST_F(SetListWindowTest, ClosingWritesTheSettingsAndDiscardsUnsavedEditsWithoutAsking)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    auto* act = find<gw::cbogkbase>(w, "cboAct", 1);
    const int revue = act->findText("Motown Revue");
    act->setCurrentIndex(revue);
    emit act->activated(revue);
    auto* sort = find<gw::cbogkbase>(w, "cboSort", 1);
    sort->setCurrentIndex(2);
    emit sort->activated(2);
    // Three clicks tick, untick and tick the box again, so the value stored on closing has to be
    // its last state.
    find<QCheckBox>(w, "chkFuture", 1)->click();
    find<QCheckBox>(w, "chkFuture", 1)->click();
    find<QCheckBox>(w, "chkFuture", 1)->click();
    // Changes the buffered row without saving it. Closing must neither ask about it nor write it,
    // as the query at the end confirms.
    w->workspace().cursor("tblSetlists")->setValue("setdesc", "changed, never saved");
    gw::g().plNoClear = true;  // the test's event loop stays
    w->close();
    // The flag is global, so it is put back for the tests that follow.
    gw::g().plNoClear = false;
    EXPECT_TRUE(dialogs->messages().empty());
    // The act is stored by its key, 3, and the sort by its position from 1, so combo index 2 is
    // also written as "3".
    EXPECT_EQ(gw::oini()->GetValue(kSection, "ACTPK"), "3");
    EXPECT_EQ(gw::oini()->GetValue(kSection, "SORT"), "3");
    EXPECT_EQ(gw::oini()->GetValue(kSection, "FUTUREONLY"), "1");
    EXPECT_EQ(column("SELECT setdesc FROM tblSetlists WHERE setdesc = 'changed, never saved'").size(), 0);
}

TEST_F(SetListWindowTest, EveryControlOfTheBrowserHasASpokenName)
{
    realisticLibrary();
    gw::frmsetlist* w = open();
    for (const char* name : {"cboAct", "cboSort"}) {
        auto* box = find<QWidget>(w, name, 1);
        ASSERT_NE(box, nullptr) << name;
        bool labelled = false;
        // A combo box has no caption of its own; its name comes from a label that has it as buddy,
        // so one such label with text is enough.
        for (QLabel* l : w->findChildren<QLabel*>())
            labelled = labelled || (l->buddy() == box && !l->text().isEmpty());
        EXPECT_TRUE(labelled) << name;
    }
    for (const char* name : {"chkFavorites", "chkFuture", "Cmdadd1", "Cmdedit1", "Cmddelete1"}) {
        auto* b = find<QAbstractButton>(w, name, 1);
        ASSERT_NE(b, nullptr) << name;
        // Check boxes and buttons are announced by their own text, so they need no label.
        EXPECT_FALSE(b->text().isEmpty()) << name;
    }
    auto* grid = find<QAbstractItemView>(w, "Gengrid1", 1);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 5);
}

} // namespace
} // namespace setlistwindowtest
