// Copying a chosen set list into a new one: the finder opened by name over the caller, the
// running order copied into the caller's buffer with new keys, the act taken over, and nothing
// stored until the new set list is saved.

#include "findset_fixture.h"

#include "core/globals.h"
#include "libs/gengrid.h"
#include "setlists/frmfindset.h"
#include "setlists/newfromexisting.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QSet>
#include <QTest>

using namespace findsettest;

namespace {

// One row of tblSetSongs as plain numbers: pksetsonid, fksetid, fksongid and norder. rowsOf fills
// the fields by position, so their order here has to match the order there.
struct Copy {
    qint64 key;
    qint64 set;
    qint64 song;
    qint64 order;
};

// The rows of tblSetSongs in the caller's buffer for the set list, in record order.
QList<Copy> rowsOf(gw::Cursor* c, qint64 set)
{
    // Reads the cursor and not the database, so copies that are not saved yet are found too.
    // storedOrder is its counterpart for what has reached the table.
    QList<Copy> out;
    for (int i = 0; i < c->visibleCount(); ++i) {
        const gw::RowRef r = c->visibleRow(i);
        if (r.value("fksetid").toLongLong() == set)
            out.append({r.value("pksetsonid").toLongLong(), set, r.value("fksongid").toLongLong(),
                        r.value("norder").toLongLong()});
    }
    return out;
}

// In the finder: makes the row with that description current and presses Enter.
void chooseInFinder(const QString& description)
{
    // Has to be called before newfromexisting, which does not return until the finder is closed.
    // The description is captured by value because the lambda runs after this function has
    // returned, when a temporary passed by the caller is gone.
    whileOpen([description](gw::frmfindset& f) {
        gw::Cursor* list = f.dataworkspace().cursor(QStringLiteral("tmpSetlists"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->locate([&](const gw::RowRef& r) { return r.value("setdesc").toString() == description; }))
            << description.toStdString();
        // Enter in the grid takes the current row, which is why the row was located first.
        auto* grid = f.findChild<gw::gengrid*>(QStringLiteral("Gengrid1"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
    });
}

QString storedOrder(qint64 set)
{
    // Gives song@place pairs joined by blanks, so one string comparison covers both the songs and
    // their places: set list 1 of the fixture reads "7@1 3@2 12@3 7@4 30@5".
    return column(QStringLiteral("SELECT fksongid || '@' || norder FROM tblSetSongs WHERE fksetid = ? ORDER BY norder"),
                  {set})
        .join(QLatin1Char(' '));
}

// Two acts, forty songs and two stored set lists, one for each act, so that a copied act can be
// told from the other one and from the 0 of a new set list.
class NewFromExisting : public FindSetTest {
protected:
    void SetUp() override
    {
        FindSetTest::SetUp();
        band = addAct(QStringLiteral("Blue Lantern"));
        duo = addAct(QStringLiteral("Duo"));
        for (int i = 1; i <= 40; ++i)
            addSong(i, QStringLiteral("Song %1").arg(i), QStringLiteral("Artist"), QStringLiteral("04:00"));
        // Five songs, song 7 twice.
        addSet(1, QStringLiteral("Club night"), QDate(2026, 3, 14), band);
        // The last argument is the first running-order key. These five rows take 1 to 5 and the
        // twenty of set list 2 take 6 to 25, which is why the counter is set to 25 below.
        addOrder(1, {7, 3, 12, 7, 30}, 1);
        addSet(2, QStringLiteral("Festival"), QDate(2026, 6, 1), duo);
        QList<qint64> twenty;
        // Reads as 40 - ((2 * i) % 40), giving 40, 38, 36 and so on down to 2. Song keys fall
        // while the places rise, so a copy that came out sorted by song key would not pass.
        for (int i = 0; i < 20; ++i)
            twenty << 40 - 2 * i % 40;
        addOrder(2, twenty, 6);
        setCounter(QStringLiteral("tblsetsongs"), 25);
        setCounter(QStringLiteral("tblsetlists"), 2);
    }
    int band = 0;
    int duo = 0;
};

} // namespace

TEST_F(NewFromExisting, TheChosenRunningOrderIsCopiedInOrderWithNewKeysAndTheActTakenOver)
{
    Caller caller;
    const qint64 fresh = caller.addnew();
    // Taken before the copy so that the source can be compared both after copying and after
    // saving.
    const QString before = storedOrder(1);
    int reloads = 0;
    chooseInFinder(QStringLiteral("Club night"));
    ASSERT_TRUE(gw::newfromexisting(caller.ws(), fresh, caller.widget(), [&] { ++reloads; }));

    const QList<Copy> copies = rowsOf(caller.setsongs(), fresh);
    ASSERT_EQ(copies.size(), 5);
    QList<qint64> songs, orders;
    QSet<qint64> keys;
    for (const Copy& c : copies) {
        songs << c.song;
        orders << c.order;
        keys.insert(c.key);
        // The counter stands at 25, so the five copies are expected to take 26 to 30.
        EXPECT_GT(c.key, 25) << "a key the counter had handed out already";
    }
    EXPECT_EQ(songs, QList<qint64>({7, 3, 12, 7, 30}));
    EXPECT_EQ(orders, QList<qint64>({1, 2, 3, 4, 5}));
    EXPECT_EQ(keys.size(), 5);
    // One step for each copied song: 25 + 5 = 30. The counter has moved although no row is stored
    // yet.
    EXPECT_EQ(counter(QStringLiteral("tblsetsongs")), 30);

    // The new set list, current again, takes the act; its date and empty description stay.
    gw::Cursor* sets = caller.setlists();
    ASSERT_FALSE(sets->eof());
    EXPECT_EQ(sets->value("pksetid").toLongLong(), fresh);
    EXPECT_EQ(sets->value("act_fk").toInt(), band);
    EXPECT_EQ(sets->value("dcreated").toDate(), QDate::currentDate());
    EXPECT_EQ(sets->value("setdesc").toString(), "");
    // The title is rebuilt from the new set list's own description, which is still empty, and not
    // from "Club night".
    EXPECT_EQ(caller.widget()->windowTitle(), "SetList: ");
    EXPECT_EQ(reloads, 1);

    // Nothing is stored yet, and the chosen set list is untouched.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tblSetSongs WHERE fksetid = ?"), {fresh}), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tblSetlists WHERE pksetid = ?"), {fresh}), 0);
    EXPECT_EQ(storedOrder(1), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT act_fk FROM tblSetlists WHERE pksetid = 1")), band);

    // Saved, the copy is a running order of its own.
    ASSERT_TRUE(sets->commit().ok);
    // The set list and its running order are buffered in two cursors, so both have to be
    // committed.
    ASSERT_TRUE(caller.setsongs()->commit().ok);
    EXPECT_EQ(storedOrder(fresh), "7@1 3@2 12@3 7@4 30@5");
    EXPECT_EQ(storedOrder(1), before);
    // 25 stored rows and 5 copies make 30 different keys; a key used twice would lower the count.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT pksetsonid) FROM tblSetSongs")), 30);
    EXPECT_EQ(scalar(QStringLiteral("SELECT act_fk FROM tblSetlists WHERE pksetid = ?"), {fresh}), band);
    // The finder is a real window worked by chooseInFinder, so it does not count among the
    // scripted dialogs.
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(NewFromExisting, ATwentySongRunningOrderKeepsItsOrder)
{
    Caller caller;
    const qint64 fresh = caller.addnew();
    chooseInFinder(QStringLiteral("Festival"));
    // The reload callback is left out here; the copy has to work without one.
    ASSERT_TRUE(gw::newfromexisting(caller.ws(), fresh, caller.widget()));
    ASSERT_TRUE(caller.setlists()->commit().ok);
    ASSERT_TRUE(caller.setsongs()->commit().ok);
    EXPECT_EQ(storedOrder(fresh), storedOrder(2));
    // With more than nine songs a sort of the places as text would show, since "10" comes before
    // "2" there.
    EXPECT_EQ(column(QStringLiteral("SELECT norder FROM tblSetSongs WHERE fksetid = ? ORDER BY norder"), {fresh}).join(','),
              "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
    EXPECT_EQ(scalar(QStringLiteral("SELECT act_fk FROM tblSetlists WHERE pksetid = ?"), {fresh}), duo);
}

TEST_F(NewFromExisting, ACounterLaggingBehindTheStoredKeysPassesThemOneByOne)
{
    // Restored from an old copy: the counter stands at 3 while keys 1..25 are stored.
    setCounter(QStringLiteral("tblsetsongs"), 3);
    Caller caller;
    const qint64 fresh = caller.addnew();
    chooseInFinder(QStringLiteral("Club night"));
    ASSERT_TRUE(gw::newfromexisting(caller.ws(), fresh, caller.widget()));
    QList<qint64> keys;
    for (const Copy& c : rowsOf(caller.setsongs(), fresh))
        keys << c.key;
    // Keys 4 to 25 are taken, so the first free one is 26 and the fifth copy gets 30, where the
    // counter is left as well.
    EXPECT_EQ(keys, QList<qint64>({26, 27, 28, 29, 30}));
    EXPECT_EQ(counter(QStringLiteral("tblsetsongs")), 30);
    ASSERT_TRUE(caller.setsongs()->commit().ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT pksetsonid) FROM tblSetSongs")), 30);
}

TEST_F(NewFromExisting, CancelInTheFinderCopiesNothing)
{
    Caller caller;
    const qint64 fresh = caller.addnew();
    // The cursor may hold rows of stored set lists, so the count is compared with its value before
    // the call and not with zero.
    const int rowsBefore = caller.setsongs()->visibleCount();
    int reloads = 0;
    whileOpen([](gw::frmfindset& f) { f.findChild<QPushButton*>(QStringLiteral("Cmdcancel1"))->click(); });
    EXPECT_FALSE(gw::newfromexisting(caller.ws(), fresh, caller.widget(), [&] { ++reloads; }));
    EXPECT_EQ(caller.setsongs()->visibleCount(), rowsBefore);
    // addnew changes the set list cursor, not this one, so a pending change here could come only
    // from copying.
    EXPECT_FALSE(caller.setsongs()->hasPendingChanges());
    EXPECT_EQ(caller.setlists()->value("pksetid").toLongLong(), fresh);
    // Act 0 is what the new set list started with; a cancelled finder must not hand over the act
    // of the row it stood on.
    EXPECT_EQ(caller.setlists()->value("act_fk").toInt(), 0);
    EXPECT_EQ(caller.widget()->windowTitle(), "Gigwright - Setlist Creation Software");
    EXPECT_EQ(reloads, 0);
}

TEST_F(NewFromExisting, TheFinderListsOnlyTheActOfTheActFilter)
{
    // Set before the finder opens, because the filter has to be in force when its list is filled.
    gw::g().gnActPK = duo;
    Caller caller;
    const qint64 fresh = caller.addnew();
    QStringList offered;
    whileOpen([&](gw::frmfindset& f) {
        // The list is read while the finder is still there; reject then ends it without a choice,
        // so the call below returns false.
        offered = listed(f);
        f.reject();
    });
    EXPECT_FALSE(gw::newfromexisting(caller.ws(), fresh, caller.widget()));
    // "Club night" belongs to the other act and is left out.
    EXPECT_EQ(offered, QStringList({"06/01/2026 | Festival | Duo"}));
}

TEST_F(NewFromExisting, RevertingTheNewSetListsRunningOrderDiscardsTheCopies)
{
    Caller caller;
    const qint64 fresh = caller.addnew();
    chooseInFinder(QStringLiteral("Club night"));
    ASSERT_TRUE(gw::newfromexisting(caller.ws(), fresh, caller.widget()));
    // The copies and the act taken over sit in different buffers, so both cursors are reverted.
    caller.setsongs()->revertAll();
    caller.setlists()->revertAll();
    EXPECT_TRUE(rowsOf(caller.setsongs(), fresh).isEmpty());
    EXPECT_FALSE(caller.setsongs()->hasPendingChanges());
    // With nothing pending a commit still reports success, and the count after it shows that no
    // copy slipped into the table.
    EXPECT_TRUE(caller.setsongs()->commit().ok);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tblSetSongs WHERE fksetid = ?"), {fresh}), 0);
    EXPECT_EQ(storedOrder(1), "7@1 3@2 12@3 7@4 30@5");
}

TEST_F(NewFromExisting, ASetListWithoutARunningOrderGivesItsActAndNoSongs)
{
    addSet(3, QStringLiteral("Empty rehearsal"), QDate(2026, 1, 5), duo);
    Caller caller;
    const qint64 fresh = caller.addnew();
    chooseInFinder(QStringLiteral("Empty rehearsal"));
    // An empty source still counts as a completed copy: the result is true and the act is taken
    // over, though no row is added.
    ASSERT_TRUE(gw::newfromexisting(caller.ws(), fresh, caller.widget()));
    EXPECT_TRUE(rowsOf(caller.setsongs(), fresh).isEmpty());
    EXPECT_EQ(caller.setlists()->value("act_fk").toInt(), duo);
}

TEST_F(NewFromExisting, WithoutTheNewSetListInTblSetlistsTheFinderIsNotOpened)
{
    Caller caller;
    bool opened = false;
    // The timer fires as soon as an event loop runs. If a finder did open, its own loop would run
    // this, note it and close the window, so the test fails instead of hanging.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    EXPECT_FALSE(gw::newfromexisting(caller.ws(), 999, caller.widget()));
    // Without a finder no loop has run yet, so the timer is made to fire here, while the local
    // variable it refers to still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(caller.setsongs()->hasPendingChanges());
}
