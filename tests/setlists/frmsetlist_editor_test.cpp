// The set list window's editor page: entering it, the save with every message, re-sequencing,
// removing, undo, the arrows and the save question when only the order changed.

#include "frmsetlist_fixture.h"

#include "libs/messages.h"
#include "libs/widgettest.h"
#include "setlists/gkmover.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QDateEdit>
#include <QLineEdit>

using namespace findsettest;

namespace setlistwindowtest {
namespace {

// Gives one column of a set's tblSetSongs rows, sorted by norder, so the default field yields song
// keys in running order, while "norder" and "pksetsonid" yield the positions and row keys in that
// same order. The column name is spliced into the text because SQL cannot bind a name as a
// parameter; the set key is bound. Tests compare the result with the list on screen to tell
// pending changes from saved ones.
QList<qint64> storedOrder(qint64 set, const char* field = "fksongid")
{
    QList<qint64> out;
    for (const QString& v : column(QStringLiteral("SELECT %1 FROM tblSetSongs WHERE fksetid = ? ORDER BY norder")
                                       .arg(QString::fromLatin1(field)),
                                   {set}))
        out << v.toLongLong();
    return out;
}

class EditorTest : public SetListWindowTest {
protected:
    // A band with songs "One" .. "Five" (keys 1..5) and set list 1 holding songs 1, 2, 3 under
    // running-order keys 11, 12, 13; the window on its editor page.
    gw::frmsetlist* smallSet()
    {
        const int act = addAct("Band");
        const QStringList titles = {"One", "Two", "Three", "Four", "Five"};
        for (int i = 0; i < titles.size(); ++i)
            addSong(i + 1, titles[i], "Artist", "03:00", act);
        addSet(1, "Saturday", QDate::currentDate(), act);
        addOrder(1, {1, 2, 3}, 11);
        // The counter stands at the last key used, 13, so the next running-order row saved gets
        // 14, which SavingTwiceKeepsKeysAndPositions relies on.
        setCounter("tblsetsongs", 13);
        gw::frmsetlist* w = open();
        // EXPECT is used because an ASSERT can only stand in a function that returns void; if the
        // page change fails, the test is marked failed but still runs on with the window.
        EXPECT_TRUE(goPage(w, 2));
        return w;
    }
    // Rows count from 0 and the selection is replaced, so row 1 of the small set is "Two".
    void selectOrderRow(gw::frmsetlist* w, int row) { order(w)->selectrows({row}); }
};

TEST_F(EditorTest, EnteringThePageShowsTheSetListThePickerAndTheRunningOrder)
{
    gw::frmsetlist* w = smallSet();
    EXPECT_EQ(w->activepage(), 2);
    EXPECT_EQ(find<gw::cbogkbase>(w, "cboAct", 2)->currentText(), "Band");
    EXPECT_EQ(find<QLineEdit>(w, "txtSetdesc", 2)->text(), "Saturday");
    EXPECT_EQ(find<QDateEdit>(w, "txtdcreated", 2)->date(), QDate::currentDate());
    // The picker sorts by title, not by key, and still offers songs already in the running order.
    // Later tests pick by this order: row 0 is "Five", row 1 "Four", row 2 "One".
    EXPECT_EQ(texts(picker(w)), (QStringList{"Five", "Four", "One", "Three", "Two"}));
    EXPECT_EQ(texts(order(w)), (QStringList{"One", "Two", "Three"}));
    // Both lists start with their first row selected, so a test that needs no selection has to
    // clear it first.
    EXPECT_EQ(order(w)->selectedrows(), QList<int>{0});
    EXPECT_EQ(picker(w)->selectedrows(), QList<int>{0});
    EXPECT_TRUE(find<QWidget>(w, "cboAct", 2)->hasFocus());
}

TEST_F(EditorTest, RemovingTheSecondOfThreeThenSavingNumbersTheRestAndDeletesTheRow)
{
    gw::frmsetlist* w = smallSet();
    selectOrderRow(w, 1);
    // The answer is queued before the press because the question comes up while the press is being
    // handled.
    dialogs->answer(gw::MsgResult::Yes);
    ASSERT_TRUE(w->press(2, "cmdremove1"));
    auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "Remove the selected Song from the currently-displayed Setlist?", "Remove Song",
                          gw::MsgIcon::Question, gw::MsgButtons::YesNo);
    EXPECT_EQ(texts(order(w)), (QStringList{"One", "Three"}));
    EXPECT_EQ(storedOrder(1).size(), 3);  // nothing written before the save
    ASSERT_TRUE(w->press(2, "Cmdsave1"));
    // The count is still the one from the removal, so the save itself neither asked nor reported
    // anything.
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(storedOrder(1), (QList<qint64>{1, 3}));
    // Positions close up to 1 and 2 after the removal, while the remaining rows keep their keys 11
    // and 13: the save updates the rows and does not write them anew.
    EXPECT_EQ(storedOrder(1, "norder"), (QList<qint64>{1, 2}));
    EXPECT_EQ(storedOrder(1, "pksetsonid"), (QList<qint64>{11, 13}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetSongs WHERE pksetsonid = 12"), 0);
}

// A row added on screen gets its key at the first save. The second save must recognise it as
// stored; otherwise it would be inserted again or given another key.
TEST_F(EditorTest, SavingTwiceKeepsKeysAndPositions)
{
    gw::frmsetlist* w = smallSet();
    picker(w)->selectrows({1});  // "Four"
    // The mover's handler is called directly and works on the picker's selected row, so the
    // selection has to be made first. The song is appended at the end.
    w->mover()->dblclick(picker(w));
    ASSERT_EQ(texts(order(w)), (QStringList{"One", "Two", "Three", "Four"}));
    ASSERT_TRUE(w->press(2, "Cmdsave1"));
    const QList<qint64> keys = storedOrder(1, "pksetsonid");
    EXPECT_EQ(keys, (QList<qint64>{11, 12, 13, 14}));
    ASSERT_TRUE(w->press(2, "Cmdsave1"));
    EXPECT_EQ(storedOrder(1, "pksetsonid"), keys);
    EXPECT_EQ(storedOrder(1, "norder"), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(storedOrder(1), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_TRUE(dialogs->messages().empty());
}

// Removing all songs is only a pending change until the save, so undo can bring back the three
// rows and also clear the changed mark. The page change afterwards proves the mark is gone, as a
// leftover one would raise the save question.
TEST_F(EditorTest, UndoAfterRemoveAllBringsEveryRowBack)
{
    gw::frmsetlist* w = smallSet();
    dialogs->answer(gw::MsgResult::Yes);
    ASSERT_TRUE(w->press(2, "cmdRemoveAll"));
    auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "Remove ALL Songs from the currently-displayed Setlist?", "Remove All Songs",
                          gw::MsgIcon::Question, gw::MsgButtons::YesNo);
    EXPECT_TRUE(texts(order(w)).isEmpty());
    ASSERT_TRUE(w->press(2, "Cmdundo1"));
    EXPECT_EQ(texts(order(w)), (QStringList{"One", "Two", "Three"}));
    EXPECT_FALSE(w->orderchanged());
    EXPECT_TRUE(goPage(w, 1));  // nothing left to ask about
    EXPECT_EQ(dialogs->messages().size(), 1u);
}

TEST_F(EditorTest, SavingAfterRemoveAllAsksAndNoSavesNothing)
{
    gw::frmsetlist* w = smallSet();
    // Answers are used in the order queued: Yes confirms the removal, No declines to save an empty
    // set list.
    dialogs->answer(gw::MsgResult::Yes).answer(gw::MsgResult::No);
    ASSERT_TRUE(w->press(2, "cmdRemoveAll"));
    ASSERT_TRUE(w->press(2, "Cmdsave1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 2u);
    gwtest::expectMessage(messages[1],
                          "There are no Songs associated with this Setlist. You can add Songs to a Setlist by clicking "
                          "and dragging the Song/s from the 'Song List' into the 'Songs in this Setlist', or by "
                          "double-clicking on the Song in the Song List. Do you still want to Save this Setlist?",
                          "No Songs in Setlist", gw::MsgIcon::Question, gw::MsgButtons::YesNo);
    // The removal was confirmed on screen but never committed, so the three stored rows are still
    // there.
    EXPECT_EQ(storedOrder(1).size(), 3);
}

// No field is edited here, so the save question can only come from the moved row. Row 2, "Three",
// goes to the top, and the stored song keys become 3, 1, 2 once the question is answered with Yes.
TEST_F(EditorTest, OnlyReorderingThenLeavingThePageAsksToSave)
{
    gw::frmsetlist* w = smallSet();
    selectOrderRow(w, 2);
    ASSERT_TRUE(w->press(2, "Cmdarrowtop1"));
    EXPECT_EQ(texts(order(w)), (QStringList{"Three", "One", "Two"}));
    // The selection follows the moved song to row 0, so a further arrow press would act on the
    // same song.
    EXPECT_EQ(order(w)->selectedrows(), QList<int>{0});
    // The set list row itself counts as changed, without a changed value.
    EXPECT_TRUE(gw::AnythingHasChanged(w->workspace(), "tblSetlists"));
    dialogs->answer(gw::MsgResult::Yes);
    // Leaving the page is what raises the question; Yes saves and lets the page change go through.
    EXPECT_TRUE(goPage(w, 1));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectSaveQuestion(messages[0]);
    EXPECT_EQ(storedOrder(1), (QList<qint64>{3, 1, 2}));
    EXPECT_FALSE(gw::AnythingHasChanged(w->workspace(), "tblSetlists")) << "the save ends the mark";
}

// No drops the pending order but does not hold the user on the page, so goPage still succeeds.
TEST_F(EditorTest, NoInTheSaveQuestionDiscardsTheNewOrder)
{
    gw::frmsetlist* w = smallSet();
    selectOrderRow(w, 0);
    ASSERT_TRUE(w->press(2, "Cmdarrowbottom1"));
    dialogs->answer(gw::MsgResult::No);
    EXPECT_TRUE(goPage(w, 1));
    EXPECT_EQ(dialogs->messages().size(), 1u);
    // Coming back to the editor shows that the new order was really discarded, and not merely left
    // unsaved behind the browser page.
    EXPECT_TRUE(goPage(w, 2));
    EXPECT_EQ(texts(order(w)), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(storedOrder(1), (QList<qint64>{1, 2, 3}));
}

// A move that cannot go further is silent and must not set the changed mark, or leaving the page
// would ask about an order that is the same as before. A missing selection is a different case and
// gets a message.
TEST_F(EditorTest, ArrowsAtTheEndsDoNothingAndWithoutASelectionSaySo)
{
    gw::frmsetlist* w = smallSet();
    selectOrderRow(w, 0);
    ASSERT_TRUE(w->press(2, "Cmdarrowup1"));
    ASSERT_TRUE(w->press(2, "Cmdarrowtop1"));
    selectOrderRow(w, 2);
    ASSERT_TRUE(w->press(2, "Cmdarrowdown1"));
    ASSERT_TRUE(w->press(2, "Cmdarrowbottom1"));
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_FALSE(w->orderchanged());
    // Entering the page selected a row and the test selected others, so the selection is cleared
    // through the model before the messages can be provoked.
    order(w)->selectionModel()->clearSelection();
    ASSERT_TRUE(w->press(2, "Cmdarrowdown1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "Please select an item first.", "No Item Selected", gw::MsgIcon::Information,
                          gw::MsgButtons::Ok);
    // Removing has a message of its own for a missing selection, and it comes in place of the
    // removal question, so no answer is queued.
    ASSERT_TRUE(w->press(2, "cmdremove1"));
    ASSERT_EQ(dialogs->messages().size(), 2u);
    gwtest::expectMessage(dialogs->messages()[1], "Please select the Song you want to remove in the list.",
                          "No Song Selected", gw::MsgIcon::Information, gw::MsgButtons::Ok);
}

TEST_F(EditorTest, SaveWithAnEmptyDescriptionCommitsNothingAndKeepsTheScreen)
{
    gw::frmsetlist* w = smallSet();
    selectOrderRow(w, 2);
    // The order is changed first so that there is something pending which a save stopped halfway
    // could wrongly write.
    ASSERT_TRUE(w->press(2, "Cmdarrowup1"));
    auto* desc = find<QLineEdit>(w, "txtSetdesc", 2);
    desc->setFocus();
    desc->selectAll();
    // Three spaces typed over the selected text count as an empty description, so the check must
    // look past blanks.
    QTest::keyClicks(desc, "   ");
    ASSERT_TRUE(w->press(2, "Cmdsave1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "Please enter an Act, Date, and Description for this Setlist.",
                          "Required Fields", gw::MsgIcon::Information, gw::MsgButtons::Ok);
    // The refused save leaves the moved row on screen for the user to go on with, while the stored
    // description and order keep their old values.
    EXPECT_EQ(texts(order(w)), (QStringList{"One", "Three", "Two"}));
    EXPECT_EQ(column("SELECT setdesc FROM tblSetlists WHERE pksetid = 1"), QStringList{"Saturday"});
    EXPECT_EQ(storedOrder(1), (QList<qint64>{1, 2, 3}));
}

// There is an act but no set list, so Edit has no current row to work from. The page still opens,
// with its fields blank, and the save stops at the missing set list before it would ask for the
// required fields.
TEST_F(EditorTest, EditWithAnEmptyBrowserShowsEmptyFieldsAndSaveSaysSo)
{
    addAct("Band");
    gw::frmsetlist* w = open();
    ASSERT_TRUE(w->press(1, "Cmdedit1"));
    EXPECT_EQ(w->activepage(), 2);
    EXPECT_TRUE(find<QLineEdit>(w, "txtSetdesc", 2)->text().isEmpty());
    // The date box is judged by its text with spaces trimmed, so a box displaying only blanks
    // counts as empty.
    EXPECT_EQ(find<QDateEdit>(w, "txtdcreated", 2)->text().trimmed(), QString());
    EXPECT_EQ(find<gw::cbogkbase>(w, "cboAct", 2)->currentIndex(), -1);
    ASSERT_TRUE(w->press(2, "Cmdsave1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "Please select a Setlist.", "No Setlist Selected", gw::MsgIcon::Information,
                          gw::MsgButtons::Ok);
}

TEST_F(EditorTest, ANewSetListSavedFromThePageIsListedWithItsActName)
{
    gw::frmsetlist* w = smallSet();
    dialogs->answer(gw::MsgResult::No);  // the copy question
    ASSERT_TRUE(w->press(2, "Cmdnew1"));
    // The new row already has a key before it is saved; the test keeps it to find the stored rows
    // later.
    const qint64 id = w->displayedsetid();
    ASSERT_NE(id, 1);
    EXPECT_TRUE(texts(order(w)).isEmpty());
    auto* act = find<gw::cbogkbase>(w, "cboAct", 2);
    act->setCurrentIndex(act->findText("Band"));
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it to make the window take over the act.
    emit act->activated(act->currentIndex());
    auto* desc = find<QLineEdit>(w, "txtSetdesc", 2);
    desc->setFocus();
    QTest::keyClicks(desc, "Sunday");
    // Rows 0 and 2 are "Five" and "One", so their song keys 5 and 1 are stored in picker order.
    picker(w)->selectrows({0, 2});
    w->mover()->dblclick(picker(w));
    ASSERT_TRUE(w->press(2, "Cmdsave1"));
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(column("SELECT setdesc FROM tblSetlists WHERE pksetid = ?", {id}), QStringList{"Sunday"});
    EXPECT_EQ(storedOrder(id), (QList<qint64>{5, 1}));
    EXPECT_TRUE(goPage(w, 1));
    // Still just the copy question: after the save nothing is pending and the page change asks
    // nothing.
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_TRUE(browsed(w).contains(QDate::currentDate().toString("MM/dd/yyyy") + " | Sunday | Band"));
}

// Dragging must have the same effect as the arrows: the order changes, the set list is marked, and
// leaving the page asks to save. Row 0 is dropped below row 2, turning 1, 2, 3 into 2, 3, 1.
TEST_F(EditorTest, DraggingARowByItsHandleMarksTheSetListChanged)
{
    gw::frmsetlist* w = smallSet();
    QWidget* vp = order(w)->viewport();
    const QPoint start = order(w)->handlerect(0).center();
    const QRect last = order(w)->visualRect(order(w)->model()->index(2, 0));
    // The end point lies just inside the bottom edge of the last row, which makes the drop land
    // after that row and not before it.
    const QPoint end(start.x(), last.bottom() - 1);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    // The first move of 12 pixels is longer than Qt's default drag distance of 10; the second goes
    // on to the target.
    QTest::mouseMove(vp, start + QPoint(0, 12));
    QTest::mouseMove(vp, end);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
    EXPECT_EQ(texts(order(w)), (QStringList{"Two", "Three", "One"}));
    EXPECT_TRUE(w->orderchanged());
    dialogs->answer(gw::MsgResult::Yes);
    EXPECT_TRUE(goPage(w, 1));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    gwtest::expectSaveQuestion(dialogs->messages()[0]);
    EXPECT_EQ(storedOrder(1), (QList<qint64>{2, 3, 1}));
}

TEST_F(EditorTest, UndoDiscardsANewSetListThatWasNeverSaved)
{
    gw::frmsetlist* w = smallSet();
    dialogs->answer(gw::MsgResult::No);  // the copy question
    ASSERT_TRUE(w->press(2, "Cmdnew1"));
    const qint64 id = w->displayedsetid();
    ASSERT_NE(id, 1);
    // A song is added so that undo has a pending running-order row to drop as well as the new set
    // list.
    picker(w)->selectrows({0});
    w->mover()->dblclick(picker(w));
    ASSERT_TRUE(w->press(2, "Cmdundo1"));
    EXPECT_EQ(w->displayedsetid(), 1);
    EXPECT_EQ(texts(order(w)), (QStringList{"One", "Two", "Three"}));
    // None of the three cursors may keep a trace of the new set list; a leftover change would
    // raise the save question on leaving the page or be written by a later save.
    EXPECT_FALSE(w->workspace().cursor("tblSetlists")->hasPendingChanges());
    EXPECT_FALSE(w->workspace().cursor("tmpSet")->hasPendingChanges());
    EXPECT_FALSE(w->workspace().cursor("tblSetSongs")->hasPendingChanges());
    EXPECT_TRUE(goPage(w, 1));
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(browsed(w).size(), 1);
}

TEST_F(EditorTest, AFailedCommitOfTheSetListRowIsReportedAndTheRunningOrderStillSaved)
{
    gw::frmsetlist* w = smallSet();
    // Another user changes the set list after this window read it.
    sql("UPDATE tblSetlists SET setdesc = 'Changed elsewhere' WHERE pksetid = 1");
    auto* desc = find<QLineEdit>(w, "txtSetdesc", 2);
    desc->setFocus();
    desc->selectAll();
    QTest::keyClicks(desc, "Mine");
    // A reordering is added to the edited description so that the save has two parts, of which the
    // first fails and the second can succeed.
    selectOrderRow(w, 2);
    ASSERT_TRUE(w->press(2, "Cmdarrowtop1"));
    // The save is called directly to see its result: it returns true although the set list row was
    // refused and the error was shown.
    EXPECT_TRUE(w->dosave());
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages.back(), "An error occurred while saving the data.", "Error", gw::MsgIcon::Stop,
                          gw::MsgButtons::Ok);
    // The other user's text stays, so the typed "Mine" did not overwrite a row that had changed
    // since it was read.
    EXPECT_EQ(column("SELECT setdesc FROM tblSetlists WHERE pksetid = 1"), QStringList{"Changed elsewhere"});
    EXPECT_EQ(storedOrder(1), (QList<qint64>{3, 1, 2}));
}

} // namespace
} // namespace setlistwindowtest
