// The general mover: lists that give up the rows moved out of them, the four buttons, working
// cursors made by Init, the button that cannot be pressed twice, and what a screen reader finds.

#include "movertest.h"

#include "store/engine/workspace.h"

#include <QAccessible>
#include <QSignalSpy>

using namespace movertest;
using gw::moverlist::cntmover;
using gw::moverlist::lstbase;

namespace {

// Fixture for the general kind of window, with six songs that the picker shows by title from
// Autumn Leaves at row 0 to Footprints at row 5. Moved rows leave their list here, so row numbers
// shift after each move and must be worked out again for the next step.
class GeneralMover : public MoverTest {
protected:
    void SetUp() override
    {
        storeSongs({"Caravan", "Autumn Leaves", "Blue Bossa", "Donna Lee", "Equinox", "Footprints"});
        window = std::make_unique<MoverWindow>(MoverWindow::Kind::General);
        gwtest::showActive(*window);
        gwtest::settle();
    }
    std::unique_ptr<MoverWindow> window;
};

// Gives the name a screen reader would be told. An object without an accessible interface yields a
// text no caption matches, so the comparison fails with a readable message where a null pointer
// would crash. Qt owns the interface; it must not be deleted.
QString accessibleName(QObject* o)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(o);
    return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
}

} // namespace

TEST_F(GeneralMover, InitMakesAWorkingCursorForAnAliasNotOpen)
{
    // The window's own setup has already run Init, so the cursor is there without the test opening
    // it.
    gw::Cursor* chosen = window->dataworkspace().cursor("curchosen");
    ASSERT_NE(chosen, nullptr);
    EXPECT_FALSE(chosen->isTable());
    EXPECT_EQ(window->running(), chosen);
    EXPECT_EQ(window->order()->rowcount(), 0);
    // A field the cursor lacks, or no alias, is refused.
    gw::moverlist::cntmover other(window.get());
    // Each call has one thing wrong with its source while the destination stays the same. An alias
    // given with no fields at all is refused too.
    EXPECT_FALSE(other.Init({"cursongs", {"songtitle", "nosuchfield"}}, {"curother", {"songtitle"}}));
    EXPECT_FALSE(other.Init({"", {"songtitle"}}, {"curother", {"songtitle"}}));
    EXPECT_FALSE(other.Init({"cursongs", {}}, {"curother", {"songtitle"}}));
}

// Adjacent rows are the hard case: once row 1 is removed the old row 2 becomes row 1, so a loop
// that simply counted upwards would skip every second row.
TEST_F(GeneralMover, ThreeAdjacentSelectedRowsAllLeaveTheList)
{
    QSignalSpy moved(window->mover(), &cntmover::itemsmoved);
    window->clickRows(window->picker(), {1, 2, 3});
    EXPECT_EQ(window->mover()->moveitems(window->picker()), 3);
    EXPECT_EQ(window->order()->texts(), QStringList({"Blue Bossa", "Caravan", "Donna Lee"}));
    EXPECT_EQ(window->picker()->texts(), QStringList({"Autumn Leaves", "Equinox", "Footprints"}));
    EXPECT_EQ(moved.count(), 1);
    // A window left with updates switched off after the move would no longer repaint.
    EXPECT_TRUE(window->updatesEnabled());
}

TEST_F(GeneralMover, RowsMovedBackGoToTheirSortedPlaceWithColumnOneOnly)
{
    // Rows 0, 2 and 5 are Autumn Leaves, Caravan and Footprints, so Caravan is row 1 of the chosen
    // list when it is double-clicked.
    window->clickRows(window->picker(), {0, 2, 5});
    window->mover()->moveitems(window->picker());
    ASSERT_EQ(window->order()->texts(), QStringList({"Autumn Leaves", "Caravan", "Footprints"}));
    // A double click on the chosen list sends its selected row back.
    gwtest::doubleClick(window->order()->viewport(), window->rowPoint(window->order(), 1));
    EXPECT_EQ(window->order()->texts(), QStringList({"Autumn Leaves", "Footprints"}));
    // Caravan lands between Blue Bossa and Donna Lee, not at the end where an added row would
    // stand.
    EXPECT_EQ(window->picker()->texts(), QStringList({"Blue Bossa", "Caravan", "Donna Lee", "Equinox"}));
    // Only the text travelled: the song key of the row that came back is empty.
    EXPECT_EQ(window->picker()->texts().at(1), "Caravan");
    // toInt gives 0 for a null value as well as for a stored 0, so either counts as empty here.
    EXPECT_EQ(window->picker()->value(1, 2).toInt(), 0);
    EXPECT_TRUE(dialogs->messages().empty());
}

// The steps build on each other: every click starts from the lists the one before left behind, so
// a step cannot be taken out or reordered alone.
TEST_F(GeneralMover, ButtonsMoveTheSelectionOrEverything)
{
    cntmover* m = window->mover();
    struct Tip {
        QWidget* button;
        const char* tip;
    };
    for (const Tip& t : {Tip{m->cmdMove(), "Move Selected Items"}, Tip{m->cmdMoveAll(), "Move All Items"},
                         Tip{m->cmdRemove(), "Remove Selected Items"}, Tip{m->cmdRemoveAll(), "Remove All Items"}}) {
        EXPECT_TRUE(t.button->isVisible());
        EXPECT_EQ(t.button->toolTip(), t.tip);
        // The tip is also the button's accessible name, so changing one text means changing both.
        EXPECT_EQ(accessibleName(t.button), t.tip);
    }
    window->clickRows(window->picker(), {4});
    QTest::mouseClick(m->cmdMove(), Qt::LeftButton);
    EXPECT_EQ(window->order()->texts(), QStringList({"Equinox"}));
    QTest::mouseClick(m->cmdMoveAll(), Qt::LeftButton);
    // Equinox keeps its place at the top and the other five follow in the picker's order; the
    // chosen list is not sorted.
    EXPECT_EQ(window->order()->texts(),
              QStringList({"Equinox", "Autumn Leaves", "Blue Bossa", "Caravan", "Donna Lee", "Footprints"}));
    EXPECT_EQ(window->picker()->rowcount(), 0);
    // Emptying the list must take away its rows and not its cursor, or the rows could not come
    // back.
    EXPECT_EQ(window->picker()->cursor(), window->dataworkspace().cursor("cursongs"));
    // Rows 0 and 5 are Equinox and Footprints, the first and last of the six.
    window->clickRows(window->order(), {0, 5});
    QTest::mouseClick(m->cmdRemove(), Qt::LeftButton);
    EXPECT_EQ(window->picker()->texts(), QStringList({"Equinox", "Footprints"}));
    QTest::mouseClick(m->cmdRemoveAll(), Qt::LeftButton);
    EXPECT_EQ(window->order()->rowcount(), 0);
    // The last four return after Equinox and Footprints did, yet the picker shows all six by
    // title.
    EXPECT_EQ(window->picker()->texts(),
              QStringList({"Autumn Leaves", "Blue Bossa", "Caravan", "Donna Lee", "Equinox", "Footprints"}));
}

TEST_F(GeneralMover, AButtonIsDisabledWhileItsActionRuns)
{
    gw::moverlist::cmdbase button(window.get());
    // Starts as true so that the false expected after the first click can only come from the
    // handler. The second click must then turn it back to true.
    bool enabledDuring = true;
    int runs = 0;
    button.setonclick([&] {
        enabledDuring = button.isEnabled();
        ++runs;
    });
    EXPECT_TRUE(button.ldisableonclick());
    button.click();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(button.isEnabled());
    button.setldisableonclick(false);
    button.click();
    EXPECT_TRUE(enabledDuring);
    EXPECT_EQ(runs, 2);
}

TEST_F(GeneralMover, ScreenReadersFindTheListsByTheirCaptionsAndTheirRows)
{
    EXPECT_EQ(accessibleName(window->picker()), "Available:");
    EXPECT_EQ(accessibleName(window->order()), "Chosen:");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->picker());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // The children are read by number below, so a wrong count has to end the test first.
    ASSERT_EQ(list->childCount(), 6);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), "Autumn Leaves");
    EXPECT_EQ(list->child(5)->text(QAccessible::Name), "Footprints");
}

// A plain test without the fixture, so it sets up the data folder and the scripted dialogs itself,
// before the songs and the window that use them. The window is declared last and is therefore
// destroyed first.
TEST(MoverSetEditorNames, ListsAreNamedByThePagesCaptions)
{
    gwtest::DataFolder data;
    gw::ScopedScriptedDialogs dialogs;
    storeSongs(3);
    MoverWindow window;
    gwtest::showActive(window);
    EXPECT_EQ(accessibleName(window.picker()), "Song List:");
    EXPECT_EQ(accessibleName(window.order()), "Songs in this Setlist:");
    // The access key of the picker's caption puts the focus in the picker.
    window.order()->setFocus();
    // The focus was put in the other list beforehand, so finding it in the picker shows that Alt+L
    // moved it.
    QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
    EXPECT_TRUE(window.picker()->hasFocus());
}
