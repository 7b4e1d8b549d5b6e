// The set editor's mover: copying songs into the running order by double click, the duplicate
// question, running-order keys from the counter, multi-selection, arrows, handles and removal.

#include "movertest.h"

#include "libs/messages.h"
#include "store/keys/newid.h"
#include "store/engine/workspace.h"

#include <QSignalSpy>

using namespace movertest;
using gw::moverlist::cntmover;

namespace {

// Tests the two-list mover in a small window of its own, with a picker of songs on one side and
// the running order on the other. Songs reach the order by double click, moveitems() or dropon();
// each copy leaves the picker as it is, asks first if the song is already there and draws a new
// key from the tblsetsongs counter. moveselected() and handle drags then rearrange rows without
// changing their keys. Rows count from 0 but value() counts columns from 1: column 2 is the song's
// key and column 3 the key of the running-order row.
class SetEditorMover : public MoverTest {
protected:
    void SetUp() override
    {
        // The songs get keys 1 to 5 in this order, so Caravan is 1 and Autumn Leaves 2, and
        // fillOrder() refers to them by these numbers. They are stored before the window is built,
        // so that its picker has them to show.
        storeSongs({"Caravan", "Autumn Leaves", "Blue Bossa", "Donna Lee", "Equinox"});
        window = std::make_unique<MoverWindow>();
        gwtest::showActive(*window);
        gwtest::settle();
    }
    // The picker's row of a title.
    int pickerRow(const QString& title) const { return int(window->picker()->texts().indexOf(title)); }
    // A title that is not listed gives row -1. The assertion then leaves this helper only, and the
    // calling test goes on.
    void doubleClickSong(const QString& title)
    {
        const int row = pickerRow(title);
        ASSERT_GE(row, 0) << title;
        gwtest::doubleClick(window->picker()->viewport(), window->rowPoint(window->picker(), row));
    }
    std::unique_ptr<MoverWindow> window;
};

} // namespace

TEST_F(SetEditorMover, PickerShowsTheSongsByTitle)
{
    EXPECT_EQ(window->picker()->texts(),
              QStringList({"Autumn Leaves", "Blue Bossa", "Caravan", "Donna Lee", "Equinox"}));
    // The picker sorts by title but each row keeps its song's key: Autumn Leaves stands first and
    // was stored second, hence 2.
    EXPECT_EQ(window->picker()->value(0, 2).toInt(), 2);
    EXPECT_EQ(window->order()->rowcount(), 0);
}

TEST_F(SetEditorMover, DoubleClickCopiesANewSongWithoutAQuestionAndWithAFreshKey)
{
    QSignalSpy moved(window->mover(), &cntmover::itemsmoved);
    doubleClickSong("Caravan");
    EXPECT_TRUE(dialogs->messages().empty());
    ASSERT_EQ(window->order()->texts(), QStringList({"Caravan"}));
    EXPECT_EQ(window->order()->value(0, 2).toInt(), 1);
    const qint64 key = window->order()->value(0, 3).toLongLong();
    EXPECT_GT(key, 0);
    // The key was drawn from the counter: the next one follows it.
    EXPECT_EQ(gw::newid(window->dataworkspace(), "tblsetsongs"), key + 1);
    // The picker keeps its songs.
    EXPECT_EQ(window->picker()->rowcount(), 5);
    // One double click raises the signal once, and its second argument is 1 for the one song
    // copied.
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 1);
}

TEST_F(SetEditorMover, DuplicateQuestionDecidesWhetherTheSongIsAddedAgain)
{
    struct Case {
        gw::MsgResult answer;
        int rows;
    };
    for (const Case& c : {Case{gw::MsgResult::Yes, 2}, Case{gw::MsgResult::No, 1}}) {
        // Both cases start from an empty order, so the first double click never meets a duplicate
        // and only the second one asks.
        window->mover()->cleardestination();
        doubleClickSong("Blue Bossa");
        ASSERT_TRUE(dialogs->messages().empty());
        // The answer must be waiting before the double click, because the question comes up while
        // the click is being handled.
        dialogs->answer(c.answer);
        doubleClickSong("Blue Bossa");
        ASSERT_EQ(dialogs->messages().size(), 1u);
        expectDuplicateQuestion(dialogs->messages()[0]);
        // Zero here shows that the question took the scripted answer and no other one came up
        // without an answer.
        EXPECT_EQ(dialogs->unscripted(), 0);
        EXPECT_EQ(window->order()->rowcount(), c.rows);
        if (c.rows == 2) {
            EXPECT_EQ(window->order()->texts(), QStringList({"Blue Bossa", "Blue Bossa"}));
            // The same song may stand twice in the order, so only the row key can tell the two
            // rows apart.
            EXPECT_NE(window->order()->value(0, 3), window->order()->value(1, 3));
        }
        // The message log is emptied so that the next case again counts from zero.
        dialogs->clear();
    }
}

TEST_F(SetEditorMover, ThreeSelectedWithTheMiddleOneADuplicateAsksOnlyForIt)
{
    doubleClickSong("Caravan");
    window->clickRows(window->picker(), {pickerRow("Blue Bossa"), pickerRow("Caravan"), pickerRow("Donna Lee")});
    EXPECT_EQ(window->picker()->selectedrows().size(), 3);
    dialogs->answer(gw::MsgResult::No);
    // The result counts songs copied, not songs selected: three were selected and one was refused,
    // which gives 2.
    EXPECT_EQ(window->mover()->moveitems(window->picker()), 2);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectDuplicateQuestion(dialogs->messages()[0]);
    // A refusal skips just that song; the remaining ones are still added at the end in the
    // picker's order.
    EXPECT_EQ(window->order()->texts(), QStringList({"Caravan", "Blue Bossa", "Donna Lee"}));
    // The picker's selection is left as it was.
    EXPECT_EQ(window->picker()->selectedrows().size(), 3);
}

TEST_F(SetEditorMover, EachDuplicateOfASelectionGetsItsOwnQuestion)
{
    window->clickRows(window->picker(), {0, 1});
    window->mover()->moveitems(window->picker());
    ASSERT_EQ(window->order()->rowcount(), 2);
    // Answers are used up in the order they are given: No goes to Autumn Leaves and Yes to Blue
    // Bossa, so the two rows become three.
    dialogs->answer(gw::MsgResult::No).answer(gw::MsgResult::Yes);
    window->clickRows(window->picker(), {0, 1});
    window->mover()->moveitems(window->picker());
    EXPECT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(window->order()->texts(), QStringList({"Autumn Leaves", "Blue Bossa", "Blue Bossa"}));
}

TEST_F(SetEditorMover, RunningOrderKeysAreDistinctAndReservedInOrder)
{
    // A range chosen with Shift+click.
    QWidget* vp = window->picker()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, window->rowPoint(window->picker(), 0));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, window->rowPoint(window->picker(), 4));
    ASSERT_EQ(window->picker()->selectedrows(), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(window->mover()->moveitems(window->picker()), 5);
    const QList<qint64> keys = orderKeys(window->order());
    ASSERT_EQ(keys.size(), 5);
    // Keys must rise by exactly one from row to row, which shows that they were handed out in the
    // order of the selection, without gaps.
    for (int i = 1; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], keys[i - 1] + 1);
    // Removing a row gives its key back to nobody: the next copy gets a new one.
    window->order()->selectrows({4});
    window->mover()->removeselected();
    window->clickRows(window->picker(), {4});
    dialogs->answer(gw::MsgResult::Yes);
    window->mover()->moveitems(window->picker());
    // If the five keys had been 1 to 5, the removed row held 5 and its replacement must hold 6.
    // Reusing a key could confuse the new row with the removed one.
    EXPECT_EQ(window->order()->value(4, 3).toLongLong(), keys[4] + 1);
}

TEST_F(SetEditorMover, ArrowsMoveTheSelectedRowAndLeaveItSelected)
{
    window->fillOrder({1, 2, 3, 4});
    // Caravan, Autumn Leaves, Blue Bossa, Donna Lee
    struct Case {
        int selected;
        cntmover::Place place;
        cntmover::Reorder result;
        QStringList order;
        int now;
    };
    const QStringList start{"Caravan", "Autumn Leaves", "Blue Bossa", "Donna Lee"};
    // A move takes the row out and puts it back elsewhere, and the rows between close up. Row 2
    // sent to the top pushes rows 0 and 1 down by one; row 0 sent to the bottom lifts the other
    // three. A row already at the edge it is sent to gives AtEnd, and order and selection stay as
    // they were.
    const Case cases[] = {
        {2, cntmover::Place::Top, cntmover::Reorder::Moved, {"Blue Bossa", "Caravan", "Autumn Leaves", "Donna Lee"}, 0},
        {2, cntmover::Place::Up, cntmover::Reorder::Moved, {"Caravan", "Blue Bossa", "Autumn Leaves", "Donna Lee"}, 1},
        {1, cntmover::Place::Down, cntmover::Reorder::Moved, {"Caravan", "Blue Bossa", "Autumn Leaves", "Donna Lee"}, 2},
        {0, cntmover::Place::Bottom, cntmover::Reorder::Moved, {"Autumn Leaves", "Blue Bossa", "Donna Lee", "Caravan"}, 3},
        {0, cntmover::Place::Top, cntmover::Reorder::AtEnd, start, 0},
        {0, cntmover::Place::Up, cntmover::Reorder::AtEnd, start, 0},
        {3, cntmover::Place::Down, cntmover::Reorder::AtEnd, start, 3},
        {3, cntmover::Place::Bottom, cntmover::Reorder::AtEnd, start, 3},
    };
    for (const Case& c : cases) {
        // The order is rebuilt for every case, since each expected result is counted from the same
        // starting order.
        window->mover()->cleardestination();
        window->fillOrder({1, 2, 3, 4});
        ASSERT_EQ(window->order()->texts(), start);
        // The key is read before the move, while the row is still at its old index.
        const qint64 key = window->order()->value(c.selected, 3).toLongLong();
        window->order()->selectrows({c.selected});
        EXPECT_EQ(window->mover()->moveselected(c.place), c.result);
        EXPECT_EQ(window->order()->texts(), c.order);
        EXPECT_EQ(window->order()->selectedrows(), QList<int>({c.now}));
        // The row's keys travel with it.
        EXPECT_EQ(window->order()->value(c.now, 3).toLongLong(), key);
    }
    window->order()->clearSelection();
    // Having no selected row is reported apart from AtEnd, so a caller can tell "nothing chosen"
    // from "cannot go further".
    EXPECT_EQ(window->mover()->moveselected(cntmover::Place::Up), cntmover::Reorder::NoSelection);
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(SetEditorMover, HandleDragReordersAndRaisesItemMoved)
{
    window->fillOrder({1, 2, 3, 4});
    // The layout must be finished before row rectangles and handle points are measured, or the
    // mouse would be sent to stale positions.
    gwtest::settle();
    QSignalSpy moved(window->mover(), &cntmover::itemmoved);
    QWidget* vp = window->order()->viewport();
    const QRect third = window->order()->visualRect(window->order()->model()->index(2, 0));
    QTest::mousePress(vp, Qt::LeftButton, {}, window->handlePoint(0));
    // The first move of 12 pixels is long enough to start the drag; the next one carries the row
    // to its target.
    QTest::mouseMove(vp, window->handlePoint(0) + QPoint(0, 12));
    // Two pixels above the bottom edge is in the lower part of the third row, so the dragged row
    // lands after it, not before it.
    QTest::mouseMove(vp, QPoint(window->handlePoint(0).x(), third.bottom() - 2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(window->handlePoint(0).x(), third.bottom() - 2));
    EXPECT_EQ(window->order()->texts(), QStringList({"Autumn Leaves", "Blue Bossa", "Caravan", "Donna Lee"}));
    ASSERT_EQ(moved.count(), 1);
    // The signal gives the old index and then the final one: from 0 to 2, counted after the row
    // was taken out.
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 2);
    // The filled rows have keys from 1001 upwards, so 1001 at index 2 shows that the first row
    // moved together with its key.
    EXPECT_EQ(window->order()->value(2, 3).toInt(), 1001);
    EXPECT_EQ(window->order()->selectedrows(), QList<int>({2}));

    // A move shorter than the threshold is a click, not a drag; dropping a row back on its own
    // place moves nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, window->handlePoint(1));
    QTest::mouseMove(vp, window->handlePoint(1) + QPoint(0, 3));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, window->handlePoint(1) + QPoint(0, 3));
    QTest::mousePress(vp, Qt::LeftButton, {}, window->handlePoint(1));
    // This move is sideways, so the pointer stays at the height of row 1 and the row is dropped
    // where it was.
    QTest::mouseMove(vp, window->handlePoint(1) + QPoint(9, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, window->handlePoint(1) + QPoint(9, 0));
    // The count is still the 1 of the first drag, so neither gesture raised the signal.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(window->order()->texts(), QStringList({"Autumn Leaves", "Blue Bossa", "Caravan", "Donna Lee"}));
}

TEST_F(SetEditorMover, HandleDragToTheEndAndToTheTop)
{
    window->fillOrder({1, 2, 3});
    gwtest::settle();
    QWidget* vp = window->order()->viewport();
    const QRect last = window->order()->visualRect(window->order()->model()->index(2, 0));
    // Twenty pixels under the last row there is no row to aim at, and a drop there has to mean the
    // end of the list.
    const QPoint below(window->handlePoint(0).x(), last.bottom() + 20);
    QTest::mousePress(vp, Qt::LeftButton, {}, window->handlePoint(0));
    QTest::mouseMove(vp, below);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, below);
    EXPECT_EQ(window->order()->texts(), QStringList({"Autumn Leaves", "Blue Bossa", "Caravan"}));
    // The first drag left Caravan in row 2. Dropping it slightly above the first row's handle
    // point puts it before row 0 and so restores the starting order.
    const QPoint top(window->handlePoint(0).x(), window->handlePoint(0).y() - 4);
    QTest::mousePress(vp, Qt::LeftButton, {}, window->handlePoint(2));
    QTest::mouseMove(vp, top);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, top);
    EXPECT_EQ(window->order()->texts(), QStringList({"Caravan", "Autumn Leaves", "Blue Bossa"}));
}

TEST_F(SetEditorMover, RemoveSelectedGivesTheRowsKeysAndClearEmpties)
{
    window->fillOrder({1, 2, 3});
    window->order()->selectrows({1});
    const QList<QVariantList> removed = window->mover()->removeselected();
    ASSERT_EQ(removed.size(), 1);
    // A removed row is returned with its title, song key and row key, so the caller can still
    // identify it after it has left the list.
    EXPECT_EQ(removed[0], QVariantList({"Autumn Leaves", 2, 1002}));
    EXPECT_EQ(window->order()->texts(), QStringList({"Caravan", "Blue Bossa"}));
    // The selection stays at index 1, now Blue Bossa, so that several removals in a row need no
    // new click.
    EXPECT_EQ(window->order()->selectedrows(), QList<int>({1}));
    window->order()->clearSelection();
    // With nothing selected the result is an empty list and no row is touched.
    EXPECT_TRUE(window->mover()->removeselected().isEmpty());
    window->mover()->cleardestination();
    EXPECT_EQ(window->order()->rowcount(), 0);
    // The emptied list is still the workspace's cursor under its alias, ready for the next copy.
    EXPECT_EQ(window->running(), window->dataworkspace().cursor("cursetsongs"));
    // Copying after the clear shows that the emptied list still takes rows.
    window->clickRows(window->picker(), {0});
    window->mover()->moveitems(window->picker());
    EXPECT_EQ(window->order()->texts(), QStringList({"Autumn Leaves"}));
}

TEST_F(SetEditorMover, DeleteKeyInTheRunningOrderIsReported)
{
    window->fillOrder({1});
    QSignalSpy pressed(window->order(), &gw::moverlist::lstbase::deletepressed);
    // The list needs the focus as it would in use, when a key press goes to the focused control.
    window->order()->setFocus();
    QTest::keyClick(window->order(), Qt::Key_Delete);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(window->order()->rowcount(), 1);  // removing is the owner's business (it asks first)
}

TEST_F(SetEditorMover, ButtonsAreHiddenAndListsAreNamedForScreenReaders)
{
    // The window was shown in SetUp, so a false isVisible() means that the button itself is
    // hidden, not that its parent is.
    for (QWidget* b : std::initializer_list<QWidget*>{window->mover()->cmdMove(), window->mover()->cmdMoveAll(),
                                                      window->mover()->cmdRemove(), window->mover()->cmdRemoveAll()})
        EXPECT_FALSE(b->isVisible());
    // A buddy label lends its text to the list as the name a screen reader speaks.
    EXPECT_EQ(window->mover()->lblSource()->buddy(), window->picker());
    EXPECT_EQ(window->mover()->lblDestination()->buddy(), window->order());
}

TEST_F(SetEditorMover, OwnerHooksTakeDoubleClicksAndDrops)
{
    // As the set editor does with no set list displayed: a double click edits the song and a
    // drop does nothing; anything dropped on the picker is ignored.
    bool setlistShown = false;
    QList<gw::moverlist::lstbase*> clicked;
    // Returning true means the owner has dealt with the double click and the mover copies nothing.
    // The flag is captured by reference, so changing it later switches both hooks without setting
    // them again.
    window->mover()->setdblclickhook([&](gw::moverlist::lstbase* list) {
        clicked.append(list);
        return !setlistShown;
    });
    // True from this hook stops the drop, and dropon() then returns false. The picker is refused
    // as a target in either state.
    window->mover()->setdrophook([&](gw::moverlist::lstbase* target, gw::moverlist::lstbase*) {
        return !setlistShown || target == window->picker();
    });
    doubleClickSong("Caravan");
    EXPECT_EQ(clicked, QList<gw::moverlist::lstbase*>({window->picker()}));
    EXPECT_EQ(window->order()->rowcount(), 0);
    window->clickRows(window->picker(), {0});
    // A row is selected, so the refusal comes from the hook and not from having nothing to drop.
    EXPECT_FALSE(window->mover()->dropon(window->order(), window->picker()));
    EXPECT_EQ(window->order()->rowcount(), 0);

    setlistShown = true;
    doubleClickSong("Caravan");
    EXPECT_EQ(window->order()->texts(), QStringList({"Caravan"}));
    window->clickRows(window->picker(), {0});
    EXPECT_TRUE(window->mover()->dropon(window->order(), window->picker()));
    EXPECT_EQ(window->order()->texts(), QStringList({"Caravan", "Autumn Leaves"}));
    window->order()->selectrows({0});
    // Even with a set list shown, a drop on the picker changes neither list: the order keeps 2
    // rows and the picker 5.
    EXPECT_FALSE(window->mover()->dropon(window->picker(), window->order()));
    EXPECT_EQ(window->order()->rowcount(), 2);
    EXPECT_EQ(window->picker()->rowcount(), 5);
}
