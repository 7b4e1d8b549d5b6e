// Dragging between the lists of the mover: the payload a drag carries and what a drop of it does
// (the model's own drop handling), the drag threshold, the pointers, and whole drags delivered to
// the lists as the window system delivers them.

#include "movertest.h"

#include "setlists/moverpointers.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>

using namespace movertest;
using gw::MoverModel;
using gw::MoverPayload;
using gw::moverlist::cntmover;
using gw::moverlist::lstbase;

namespace {

// Each test gets a fresh window over the same four songs. The picker shows them by title, so row 0
// is Autumn Leaves, 1 Blue Bossa, 2 Caravan and 3 Donna Lee, while fillOrder counts songs as
// stored: 1 is Caravan, 2 Autumn Leaves, 3 Blue Bossa. Keep the two numberings apart when changing
// a test.
class MoverDrag : public MoverTest {
protected:
    // The songs go in before the window is made, and the window is shown and settled before a test
    // asks for row points or sends mouse events.
    void SetUp() override
    {
        storeSongs({"Caravan", "Autumn Leaves", "Blue Bossa", "Donna Lee"});
        window = std::make_unique<MoverWindow>();
        gwtest::showActive(*window);
        gwtest::settle();
    }
    // The payload of a drag of these rows of a list.
    std::unique_ptr<QMimeData> payload(lstbase* list, const QList<int>& rows)
    {
        // Builds the payload straight from the model, so the rows need not be selected in the list
        // and may come in any order.
        QModelIndexList indexes;
        for (int r : rows)
            indexes.append(list->model()->index(r, 0));
        // mimeData hands over a new object that the caller must delete, hence the unique_ptr.
        return std::unique_ptr<QMimeData>(list->model()->mimeData(indexes));
    }
    // Being a member of the derived fixture, the window is destroyed before the members of
    // MoverTest.
    std::unique_ptr<MoverWindow> window;
};

// What a drag delivered to the list does: enter, one move over it, and the drop when the list
// accepted. The pointer the control chose over the list is kept.
struct Delivery {
    // Taken from the move event, not from the enter event.
    bool accepted = false;
    QString pointer;
    // Stays IgnoreAction unless the list also accepted the drop itself, so a runner can return it
    // as the result of the drag.
    Qt::DropAction action = Qt::IgnoreAction;
};

// Stands in for the window system inside a drag runner. The events go to the viewport, where a
// scrolling view receives its drag events, and sendEvent returns only after they are handled, so
// each answer can be read on the next line.
Delivery deliver(QDrag* drag, lstbase* target, cntmover* mover)
{
    Delivery d;
    QWidget* vp = target->viewport();
    const QPoint at = vp->rect().center();
    const Qt::DropActions actions = drag->supportedActions();
    QDragEnterEvent enter(at, actions, drag->mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(vp, &enter);
    QDragMoveEvent move(at, actions, drag->mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(vp, &move);
    // Read while the drag is still over the list, before a drop or leave event can change the
    // pointer.
    d.pointer = mover->currenticon();
    d.accepted = move.isAccepted();
    if (d.accepted) {
        QDropEvent drop(QPointF(at), actions, drag->mimeData(), Qt::LeftButton, {});
        drop.setDropAction(move.dropAction());  // what the window system does: the action last accepted
        QCoreApplication::sendEvent(vp, &drop);
        // A list may accept the move and still refuse the drop; that counts as no action.
        d.action = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    } else {
        // A refused drag ends with a leave event, so the list is not left in the middle of a drag.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(vp, &leave);
    }
    return d;
}

} // namespace

// The rows are asked for as 2, 0 but the record numbers are expected as 0, 2: the payload follows
// the order of the list, not the order of the indexes.
TEST_F(MoverDrag, PayloadNamesTheControlTheListAndTheRows)
{
    auto data = payload(window->picker(), {2, 0});
    MoverPayload p;
    ASSERT_TRUE(MoverModel::decode(data.get(), &p));
    // The control is named by its address, which means something only inside one process; that is
    // why the process id travels with it.
    EXPECT_EQ(p.mover, quintptr(window->mover()));
    EXPECT_EQ(p.side, 0);
    EXPECT_EQ(p.process, QCoreApplication::applicationPid());
    EXPECT_EQ(p.recnos, QList<qint64>({window->picker()->movermodel()->recno(0),
                                       window->picker()->movermodel()->recno(2)}));
    // Data without the mover's own format must be refused by decode, not read as an empty payload.
    QMimeData text;
    text.setText("Caravan");
    EXPECT_FALSE(MoverModel::decode(&text, &p));
}

TEST_F(MoverDrag, DropOfPickerRowsOnTheRunningOrderCopiesTheSelectedSongs)
{
    window->clickRows(window->picker(), {0, 2});
    auto data = payload(window->picker(), {0, 2});
    QAbstractItemModel* order = window->order()->model();
    // Row -1 with an invalid parent is how Qt reports a drop on the list as a whole and not at a
    // certain row.
    EXPECT_TRUE(order->canDropMimeData(data.get(), Qt::MoveAction, -1, 0, {}));
    EXPECT_TRUE(order->dropMimeData(data.get(), Qt::MoveAction, -1, 0, {}));
    EXPECT_EQ(window->order()->texts(), QStringList({"Autumn Leaves", "Caravan"}));
    EXPECT_TRUE(dialogs->messages().empty());
    // The picker keeps the songs and refuses what comes from the running order.
    EXPECT_EQ(window->picker()->rowcount(), 4);
    window->order()->selectrows({0});
    auto back = payload(window->order(), {0});
    // The expected answer is true: the picker agrees to take rows of the running order. Only the
    // question is asked here; nothing is dropped.
    EXPECT_TRUE(window->picker()->model()->canDropMimeData(back.get(), Qt::MoveAction, -1, 0, {}));
}

TEST_F(MoverDrag, DropsThatMoveNothing)
{
    window->fillOrder({1, 2});
    window->order()->selectrows({0});
    struct Case {
        const char* what;
        std::unique_ptr<QMimeData> data;
    };
    // Another control's rows, and rows that say they come from another copy of the program.
    MoverWindow other;
    // Both windows live in this process, so this payload has the right process id and differs from
    // an accepted one in its control.
    other.picker()->selectrows({0});
    QModelIndexList first{other.picker()->model()->index(0, 0)};
    auto foreign = std::unique_ptr<QMimeData>(other.picker()->model()->mimeData(first));
    MoverPayload p;
    // The temporary payload lives until the end of this statement, long enough for decode to copy
    // its values into p.
    MoverModel::decode(payload(window->picker(), {0}).get(), &p);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Writes the fields in the order and widths decode expects. Only the process id is
        // changed; the control's address is still that of this window, so the process check alone
        // has to refuse the payload.
        out << p.process + 1 << quint64(p.mover) << p.side << p.recnos;
    }
    auto elsewhere = std::make_unique<QMimeData>();
    // The mover's own format name gets these bytes as far as being decoded, unlike the plain text
    // below.
    elsewhere->setData(MoverModel::mimetype(), bytes);
    auto text = std::make_unique<QMimeData>();
    text->setText("Caravan");
    Case cases[] = {
        {"the running order's own rows", payload(window->order(), {0})},
        {"another control's rows", std::move(foreign)},
        {"another program copy's rows", std::move(elsewhere)},
        {"plain text", std::move(text)},
    };
    for (Case& c : cases) {
        QAbstractItemModel* order = window->order()->model();
        EXPECT_FALSE(order->canDropMimeData(c.data.get(), Qt::MoveAction, -1, 0, {})) << c.what;
        // The drop is tried even though canDropMimeData said no, because dropMimeData has to
        // refuse by itself and leave the two rows as they were.
        EXPECT_FALSE(order->dropMimeData(c.data.get(), Qt::MoveAction, -1, 0, {})) << c.what;
        EXPECT_EQ(window->order()->texts(), QStringList({"Caravan", "Autumn Leaves"})) << c.what;
    }
}

// With the press at 50, 20 and a threshold of 8, a drag begins at 8 pixels along either axis, in
// either direction: x 57 is 7 away and does nothing, x 58 and x 42 are 8 away and start one. The
// axes are judged apart, since 57, 27 starts nothing although it is almost 10 pixels away in a
// straight line.
TEST_F(MoverDrag, ThresholdDecidesWhenADragBegins)
{
    int drags = 0;
    // The runner takes the place of the real drag, so the test counts starts without entering the
    // window system's drag loop.
    window->mover()->setdragrunner([&](QDrag*) {
        ++drags;
        return Qt::IgnoreAction;
    });
    window->clickRows(window->picker(), {1});
    // Sets the press position directly, since startdrag is called here without a mouse press.
    window->mover()->setnmousex(50);
    window->mover()->setnmousey(20);
    struct Case {
        int x, y;
        bool drag;
    };
    const Case cases[] = {{50, 20, false}, {57, 20, false}, {50, 13, false}, {57, 27, false},
                          {58, 20, true},  {50, 28, true},  {42, 20, true},  {50, 12, true}};
    for (const Case& c : cases) {
        const int before = drags;
        EXPECT_EQ(window->mover()->startdrag(window->picker(), c.x, c.y), c.drag) << c.x << "," << c.y;
        EXPECT_EQ(drags - before, c.drag ? 1 : 0);
    }
    // The same 8 pixels that began a drag above are now too few.
    window->mover()->setndragthreshold(20);
    EXPECT_FALSE(window->mover()->startdrag(window->picker(), 58, 20));
    // Nothing selected: nothing to drag.
    window->picker()->clearSelection();
    // 90, 90 is 40 and 70 pixels from the press, past the threshold of 20, so only the empty
    // selection can stop this drag.
    EXPECT_FALSE(window->mover()->startdrag(window->picker(), 90, 90));
}

TEST_F(MoverDrag, PointersOverTheListsAndTheirPictures)
{
    cntmover* m = window->mover();
    EXPECT_EQ(m->cdropicon(), "DragMove.cur");
    EXPECT_EQ(m->cnodropicon(), "NoDrop01.Cur");
    EXPECT_EQ(m->ndragthreshold(), 8);
    using S = cntmover::DragState;
    // The first argument is the list the drag came from and the last the list under the pointer.
    // Either list may drop on the other, but not on itself, and a drag with no source list gets
    // the refusing pointer.
    EXPECT_EQ(m->changeicon(window->picker(), S::Enter, window->order()), "DragMove.cur");
    EXPECT_EQ(m->changeicon(window->picker(), S::Over, window->order()), "DragMove.cur");
    EXPECT_EQ(m->changeicon(window->order(), S::Over, window->picker()), "DragMove.cur");
    EXPECT_EQ(m->changeicon(window->order(), S::Over, window->order()), "NoDrop01.Cur");
    EXPECT_EQ(m->changeicon(window->picker(), S::Over, window->picker()), "NoDrop01.Cur");
    EXPECT_EQ(m->changeicon(nullptr, S::Over, window->order()), "NoDrop01.Cur");
    EXPECT_EQ(m->changeicon(window->picker(), S::Leave, window->order()), "");
    EXPECT_EQ(m->currenticon(), "");

    EXPECT_EQ(gw::moverpointerkind("DragMove.cur"), gw::MoverPointer::DragMove);
    // Pointer names are matched without regard to case.
    EXPECT_EQ(gw::moverpointerkind("dragmove.CUR"), gw::MoverPointer::DragMove);
    EXPECT_EQ(gw::moverpointerkind("NoDrop01.Cur"), gw::MoverPointer::NoDrop);
    EXPECT_EQ(gw::moverpointerkind("hand.cur"), gw::MoverPointer::Unknown);
    for (qreal ratio : {1.0, 2.0}) {
        const QPixmap drop = gw::moverpointerpixmap("DragMove.cur", ratio);
        const QPixmap nodrop = gw::moverpointerpixmap("NoDrop01.Cur", ratio);
        ASSERT_FALSE(drop.isNull());
        // size() counts device pixels, so a picture of 32 by 32 must be 64 by 64 at ratio 2.
        EXPECT_EQ(drop.size(), QSize(32, 32) * ratio);
        EXPECT_NE(drop.toImage(), nodrop.toImage());
    }
    // An unknown name gives no picture, and the cursor made from it falls back to the plain arrow.
    EXPECT_TRUE(gw::moverpointerpixmap("hand.cur").isNull());
    EXPECT_EQ(gw::moverpointer("hand.cur").shape(), Qt::ArrowCursor);
    EXPECT_EQ(gw::moverpointer("DragMove.cur").shape(), Qt::BitmapCursor);
}

// The whole path: press, a move that stays under the threshold, then one that passes it. The
// runner is called inside that second mouseMove, so the drop is already done when the button is
// released.
TEST_F(MoverDrag, MouseDragFromThePickerDropsOnTheRunningOrder)
{
    Delivery seen;
    QPixmap dropPicture;
    window->mover()->setdragrunner([&](QDrag* drag) {
        // The picture is copied while the runner holds the drag; the test keeps no pointer to the
        // QDrag after that.
        dropPicture = drag->dragCursor(Qt::MoveAction);
        seen = deliver(drag, window->order(), window->mover());
        return seen.action;
    });
    QSignalSpy moved(window->mover(), &cntmover::itemsmoved);
    window->clickRows(window->picker(), {1, 3});
    QWidget* vp = window->picker()->viewport();
    const QPoint start = window->rowPoint(window->picker(), 3);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    EXPECT_EQ(window->picker()->selectedrows(), QList<int>({1, 3}));  // the press keeps the selection
    QTest::mouseMove(vp, start + QPoint(3, 3));
    EXPECT_EQ(window->order()->rowcount(), 0);  // not yet past the threshold
    QTest::mouseMove(vp, start + QPoint(12, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(12, 0));
    EXPECT_TRUE(seen.accepted);
    EXPECT_EQ(seen.pointer, "DragMove.cur");
    // The expected picture is drawn at the ratio of the one used, so the test holds on screens of
    // any scale.
    EXPECT_EQ(dropPicture.toImage(), gw::moverpointerpixmap("DragMove.cur", dropPicture.devicePixelRatio()).toImage());
    // Both selected songs came over (the press on a selected row kept the selection).
    EXPECT_EQ(window->order()->texts(), QStringList({"Blue Bossa", "Donna Lee"}));
    // One signal for the whole drag, not one for each of the two songs.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(window->mover()->currenticon(), "");
}

TEST_F(MoverDrag, RunningOrderDraggedOntoItselfMovesNothing)
{
    window->fillOrder({1, 2, 3});
    Delivery seen;
    window->mover()->setdragrunner([&](QDrag* drag) {
        seen = deliver(drag, window->order(), window->mover());
        return seen.action;
    });
    QSignalSpy reordered(window->mover(), &cntmover::itemmoved);
    QWidget* vp = window->order()->viewport();
    const QPoint start = window->rowPoint(window->order(), 0);  // on the title, not the handle
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    // 30 pixels down is past the threshold, so a drag does begin; it is the list that refuses it.
    QTest::mouseMove(vp, start + QPoint(0, 30));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(0, 30));
    EXPECT_FALSE(seen.accepted);
    // accepted is false from the start, so this pointer is what proves that the drag reached the
    // list.
    EXPECT_EQ(seen.pointer, "NoDrop01.Cur");
    EXPECT_EQ(window->order()->texts(), QStringList({"Caravan", "Autumn Leaves", "Blue Bossa"}));
    EXPECT_EQ(reordered.count(), 0);
}

TEST_F(MoverDrag, DraggingADuplicateAsksAsDoubleClickDoes)
{
    window->fillOrder({3});
    window->mover()->setdragrunner([&](QDrag* drag) { return deliver(drag, window->order(), window->mover()).action; });
    // The answer must be ready before the mouse moves, because the question comes up inside the
    // mouseMove that runs the drag.
    dialogs->answer(gw::MsgResult::Yes);
    // The row is looked up by title since song 3 is not at row 3 of the sorted picker.
    const int row = int(window->picker()->texts().indexOf("Blue Bossa"));
    window->clickRows(window->picker(), {row});
    QWidget* vp = window->picker()->viewport();
    const QPoint start = window->rowPoint(window->picker(), row);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(20, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(20, 0));
    // Stops the test here if no question was asked, before the first message is read.
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectDuplicateQuestion(dialogs->messages()[0]);
    EXPECT_EQ(window->order()->texts(), QStringList({"Blue Bossa", "Blue Bossa"}));
}

// The window system's own drag (QDrag::exec), as the control runs it by default. The offscreen
// platform of the tests ends every drag at once without a drop, as a drag released over nothing
// ends: nothing moves, and the control is ready for the next drag.
TEST_F(MoverDrag, WindowSystemDragReleasedOverNothingMovesNothing)
{
    // No runner is set yet, so this drag takes the control's default path.
    window->clickRows(window->picker(), {0});
    QWidget* vp = window->picker()->viewport();
    const QPoint start = window->rowPoint(window->picker(), 0);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(30, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(30, 0));
    EXPECT_EQ(window->order()->rowcount(), 0);
    EXPECT_EQ(window->picker()->rowcount(), 4);
    EXPECT_EQ(window->mover()->currenticon(), "");
    // The next drag begins (the first one is over).
    int drags = 0;
    window->mover()->setdragrunner([&](QDrag*) {
        ++drags;
        return Qt::IgnoreAction;
    });
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    QTest::mouseMove(vp, start + QPoint(30, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(30, 0));
    // If the control still took the first drag as running, this count would stay at 0.
    EXPECT_EQ(drags, 1);
}
