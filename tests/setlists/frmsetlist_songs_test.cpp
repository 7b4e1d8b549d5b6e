// The set editor's song picker and its songs: the picker's four tests in order, keeping the
// selected song, songs added, edited and deleted through the song details window opened by
// name (a stand-in registered here), and two windows each giving new songs its own act.

#include "frmsetlist_fixture.h"

#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/messages.h"
#include "libs/widgettest.h"
#include "setlists/gkmover.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMetaObject>

using namespace findsettest;

namespace setlistwindowtest {
namespace {

// What the stand-in for the song details window saw when it opened.
struct Opened {
    int count = 0;
    qint64 song = 0;
    // Starts at -1 because 0 is a real result, a song without an act.
    qint64 act = -1;
    bool added = false;
};

class SongsTest : public SetListWindowTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first; the song details form is registered on top of it, and a test
        // that wants it missing clears the registry before opening a window.
        SetListWindowTest::SetUp();
        // Works in its caller's workspace as the song details window does: reads the song it
        // was opened on, names a new one, saves, reports a change and closes.
        gw::registerWindow("frmsongdetails", [this](QWidget* parent, const QVariantList&) -> QWidget* {
            auto* form = new gw::frmgkbase(parent);
            // The form takes its cursor from the caller's workspace, so the row the set list
            // window has just added or located is the current row here.
            gw::Cursor* songs = form->dataworkspace().cursor("tblSongs");
            // The count goes up even if there is no current song, so tests can tell a window that
            // never opened from one that opened on nothing.
            ++opened.count;
            if (songs && !songs->eof()) {
                opened.song = songs->value("pksongid").toLongLong();
                opened.act = songs->value("act_fk").toLongLong();
                opened.added = songs->isAdded();
                if (opened.added)
                    songs->setValue("songtitle", "A New Song");
                else
                    songs->setValue("songtitle", songs->value("songtitle").toString() + " (edited)");
                // Only the current song is committed, which leaves other pending changes in the
                // shared workspace to the caller.
                songs->commit(gw::CommitScope::CurrentRow);
            }
            // This property tells the caller that something changed, and the picker is refilled on
            // the strength of it.
            form->setProperty("plChangesMade", true);
            // The accept is queued so that it runs once the event loop takes over, after the form
            // has been returned to its caller; called directly, it would close the form before it
            // was handed over.
            QMetaObject::invokeMethod(form, &QDialog::accept, Qt::QueuedConnection);
            return form;
        });
    }
    Opened opened;

    // Filled by library(). The song table there writes the acts as 1 and 2, so these two must be
    // the first acts added.
    int actA = 0, actB = 0;
    // Songs of act A, of act B and without an act, active or not, favourite or not; set list 1
    // of act A holding "A active".
    void library()
    {
        actA = addAct("A");
        actB = addAct("B");
        struct Song {
            int id;
            const char* title;
            int act;
            bool active, fave;
        };
        // Act 0 means no act. Odd song keys get the artist "Odd" and even ones "Even", which gives
        // the filter cases something to split on.
        const Song songs[] = {{1, "A active", 1, true, false}, {2, "A fave", 1, true, true},
                              {3, "A inactive", 1, false, false}, {4, "B active", 2, true, false},
                              {5, "No act", 0, true, false}, {6, "No act inactive fave", 0, false, true}};
        for (const Song& s : songs)
            sql("INSERT INTO tblSongs (pksongid, songtitle, artist, act_fk, isactive, fave_flg) VALUES (?, ?, ?, ?, ?, ?)",
                {s.id, s.title, s.id % 2 ? "Odd" : "Even", s.act, s.active ? 1 : 0, s.fave ? 1 : 0});
        addSet(1, "Gig", QDate::currentDate(), actA);
        addOrder(1, {1}, 1);
        setCounter("tblsetsongs", 1);
        // With the counter at the last song key, a song added by a test does not collide with keys
        // 1 to 6.
        setCounter("tblsongs", 6);
    }
};

// The tests add up: a song must pass the favourites box, the act box, the display setting and the
// filter to be offered. The set list belongs to act A, and songs without an act pass the act test
// too.
TEST_F(SongsTest, ThePickerTestsFavouritesTheActTheDisplaySettingAndTheFilter)
{
    library();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    auto* actbox = find<QCheckBox>(w, "chkActFilter", 2);
    auto* faves = find<QCheckBox>(w, "chkFavorites", 2);
    ASSERT_TRUE(actbox->isChecked());
    struct Case {
        bool act, fave;
        const char* display;
        const char* artist;  // "" for no filter
        QStringList offered;
    };
    // "A" offers active songs, "I" inactive ones and "B" both. For example, act on with "I" leaves
    // songs 3 and 6: song 3 is act A's and inactive, song 6 is inactive and has no act. With both
    // boxes off, "B" and the artist "Odd", songs 1, 3 and 5 remain, and "B active" drops out
    // because its key 4 is even.
    const Case cases[] = {
        {true, false, "A", "", {"A active", "A fave", "No act"}},
        {false, false, "A", "", {"A active", "A fave", "B active", "No act"}},
        {true, false, "I", "", {"A inactive", "No act inactive fave"}},
        {true, false, "B", "", {"A active", "A fave", "A inactive", "No act", "No act inactive fave"}},
        {true, true, "B", "", {"A fave", "No act inactive fave"}},
        {false, false, "B", "Odd", {"A active", "A inactive", "No act"}},
        {true, true, "A", "Even", {"A fave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.act).arg(c.fave).arg(c.display).arg(c.artist).toStdString());
        gw::g().gcsongdisplay = QString::fromLatin1(c.display);
        // A fresh filter is set for each case, so the artist of an earlier case does not carry
        // over.
        gw::SongFilter filter;
        if (*c.artist)
            filter.set(gw::SongField::Artist, QString::fromLatin1(c.artist));
        w->setcSongFilterExp(filter);
        actbox->setChecked(c.act);
        faves->setChecked(c.fave);
        // The list is refilled explicitly because the display setting and the filter were changed
        // in code, without the clicks that would normally lead to a refill.
        w->getsongs();
        EXPECT_EQ(texts(picker(w)), c.offered);
    }
}

// With no act on the set list there is nothing for the act test to compare, so act B's song is
// offered as well. The display setting still applies: the inactive songs 3 and 6 stay out.
TEST_F(SongsTest, ASetListWithoutAnActIsOfferedEverySong)
{
    library();
    addSet(2, "Open", QDate::currentDate().addDays(1), 0);
    gw::frmsetlist* w = open();
    selectSet(w, 2);
    ASSERT_TRUE(goPage(w, 2));
    EXPECT_EQ(texts(picker(w)), (QStringList{"A active", "A fave", "B active", "No act"}));
}

TEST_F(SongsTest, RefillingKeepsTheSelectedSongWhileItIsOffered)
{
    library();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    picker(w)->selectrows({2});  // "No act"
    // Turning the act filter off lets "B active" in at row 2 and pushes "No act" down to row 3.
    // The selection must therefore be restored by song and not by row number.
    find<QCheckBox>(w, "chkActFilter", 2)->click();
    EXPECT_EQ(picker(w)->value(picker(w)->selectedrows().value(0), 1).toString(), "No act");
    find<QCheckBox>(w, "chkFavorites", 2)->click();  // "No act" is no favourite
    // When the selected song is no longer offered, the selection falls back to the first row. "A
    // fave" is alone there, since the other favourite is inactive.
    EXPECT_EQ(picker(w)->selectedrows(), QList<int>{0});
    EXPECT_EQ(picker(w)->value(0, 1).toString(), "A fave");
}

// The current act is a global shared by the windows, so it has to be set again whenever another
// window becomes active. If it kept the act of the window filtered last, a song added in the first
// window would go to act B.
TEST_F(SongsTest, TwoWindowsWithDifferentActFiltersGiveANewSongTheActiveWindowsAct)
{
    library();
    gw::frmsetlist* first = open();
    auto* filter1 = find<gw::cbogkbase>(first, "cboAct", 1);
    filter1->setCurrentIndex(filter1->findText("A"));
    // Setting the index in code does not send activated, so it is emitted here to apply the act
    // filter as a user's choice would.
    emit filter1->activated(filter1->currentIndex());
    gw::frmsetlist* second = open();
    auto* filter2 = find<gw::cbogkbase>(second, "cboAct", 1);
    filter2->setCurrentIndex(filter2->findText("B"));
    emit filter2->activated(filter2->currentIndex());
    EXPECT_EQ(gw::g().gnActPK, actB);
    // Separate workspaces keep one window's pending rows and current song out of the other.
    EXPECT_NE(&first->workspace(), &second->workspace());

    // Activation alone brings act A back; the filter box is not touched again.
    gwtest::showActive(*first);
    gwtest::settle();
    EXPECT_EQ(gw::g().gnActPK, actA);
    ASSERT_TRUE(goPage(first, 2));
    ASSERT_TRUE(first->press(2, "Cmdadd1"));
    EXPECT_EQ(opened.count, 1);
    EXPECT_TRUE(opened.added);
    EXPECT_EQ(opened.act, actA);  // not the act of the set list on the page, nor the other window's
    EXPECT_EQ(scalar("SELECT act_fk FROM tblSongs WHERE songtitle = 'A New Song'"), actA);
    // The new song must be stored as active, or the display setting "A" would hide it from the
    // picker checked next.
    EXPECT_EQ(scalar("SELECT isactive FROM tblSongs WHERE songtitle = 'A New Song'"), 1);
    EXPECT_TRUE(texts(picker(first)).contains("A New Song"));

    gwtest::showActive(*second);
    gwtest::settle();
    EXPECT_EQ(gw::g().gnActPK, actB);
    ASSERT_TRUE(goPage(second, 2));
    ASSERT_TRUE(second->press(2, "Cmdadd1"));
    // The record still held act A from the first window, so act B here proves that the second add
    // opened the form anew.
    EXPECT_EQ(opened.act, actB);
}

// Row 1 is "A fave", song 2. The form appends " (edited)" to the title and reports a change, so
// the new title appears only if the window refills the picker afterwards.
TEST_F(SongsTest, EditRefillsThePickerWhenTheWindowReportsAChange)
{
    library();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    picker(w)->selectrows({1});
    ASSERT_TRUE(w->press(2, "Cmdedit1"));
    EXPECT_EQ(opened.song, 2);
    EXPECT_EQ(texts(picker(w)), (QStringList{"A active", "A fave (edited)", "No act"}));
}

// Song 1 is both in the picker and in the running order of set list 1. Deleting it has to remove
// its tblSetSongs row too, in the database and on the open page, or the set list would point to a
// song that is gone.
TEST_F(SongsTest, DeleteAsksAndTakesTheSongOutOfEveryRunningOrder)
{
    library();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    ASSERT_EQ(texts(order(w)), QStringList{"A active"});
    picker(w)->selectrows({0});
    dialogs->answer(gw::MsgResult::Yes);
    ASSERT_TRUE(w->press(2, "Cmddelete1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0],
                          "If you delete the selected Song, this Song will also be deleted from all SetLists. Are you "
                          "sure you want to delete?",
                          "Confirm Deletion", gw::MsgIcon::Question, gw::MsgButtons::YesNo);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSongs WHERE pksongid = 1"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSetSongs WHERE fksongid = 1"), 0);
    EXPECT_EQ(texts(picker(w)), (QStringList{"A fave", "No act"}));
    EXPECT_TRUE(texts(order(w)).isEmpty());
}

TEST_F(SongsTest, F2AndThePickersMenuEditAndTheRunningOrderOpensItsSong)
{
    library();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    QStringList entries;
    for (QAction* a : picker(w)->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{"Add New", "Edit Selection", "Delete Selection"}));
    // Each menu entry needs an icon; the entry's text is added to the failure so the missing one
    // can be told.
    for (QAction* a : picker(w)->actions())
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    ASSERT_EQ(order(w)->actions().size(), 1);
    EXPECT_EQ(order(w)->actions().first()->text(), "Edit Selection");

    picker(w)->selectrows({2});  // "No act"
    picker(w)->setFocus();
    // F2 goes to the picker as a key press, so the picker needs the focus and a selected row. Row
    // 2 is "No act", song 5.
    QTest::keyClick(picker(w), Qt::Key_F2);
    EXPECT_EQ(opened.count, 1);
    EXPECT_EQ(opened.song, 5);
    // Entry 1 is "Edit Selection", as the list of entries above fixes, and it must open the same
    // form as F2.
    picker(w)->actions().at(1)->trigger();
    EXPECT_EQ(opened.count, 2);

    order(w)->selectrows({0});
    // The same handler acts by list: on the picker a double-click copies a song, on the running
    // order it opens the song for editing.
    w->mover()->dblclick(order(w));
    EXPECT_EQ(opened.count, 3);
    EXPECT_EQ(opened.song, 1);
    EXPECT_EQ(texts(order(w)), QStringList{"A active"});  // nothing refilled afterwards
    order(w)->selectionModel()->clearSelection();
    // With no row selected the menu entry does nothing, so the count stays at 3.
    order(w)->actions().first()->trigger();
    EXPECT_EQ(opened.count, 3);
}

TEST_F(SongsTest, TheFilterToggleOpensTheFilterWindowAndClearingItOffersEverySongAgain)
{
    library();
    // The registered function holds a reference to this flag, so changing it later alters what the
    // next opening of the filter window returns.
    bool cancel = false;
    gw::registerWindow("frmFilterSongs", [&cancel](QWidget* parent, const QVariantList&) -> QWidget* {
        auto* form = new gw::frmgkbase(parent);
        gw::SongFilter filter;
        if (!cancel)
            filter.set(gw::SongField::Artist, "Even");
        form->setProperty("cSongFilterExp", QVariant::fromValue(filter));
        // As with the song form, the accept waits for the event loop so that the caller gets the
        // form before it closes.
        QMetaObject::invokeMethod(form, &QDialog::accept, Qt::QueuedConnection);
        return form;
    });
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    auto* toggle = find<QAbstractButton>(w, "Chkfilter1", 2);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Apply Fil&ter");
    EXPECT_EQ(toggle->toolTip(), "Applies or Removes a filter to the Song List");
    ASSERT_TRUE(w->press(2, "Chkfilter1"));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), "Clear Fil&ter");
    EXPECT_FALSE(w->cSongFilterExp().isEmpty());
    // The artist "Even" matches songs 2, 4 and 6, but 4 belongs to act B and 6 is inactive, so the
    // filter works together with the other picker tests.
    EXPECT_EQ(texts(picker(w)), QStringList{"A fave"});
    // The second press clears the filter without asking the filter window again; had that been
    // used, it would have set "Even" once more.
    ASSERT_TRUE(w->press(2, "Chkfilter1"));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(w->cSongFilterExp().isEmpty());
    EXPECT_EQ(texts(picker(w)), (QStringList{"A active", "A fave", "No act"}));
    cancel = true;  // the filter window left no filter: the toggle turns off again
    ASSERT_TRUE(w->press(2, "Chkfilter1"));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(texts(picker(w)).size(), 3);
}

TEST_F(SongsTest, WithoutTheSongDetailsWindowAddSaysSoAndAddsNothing)
{
    library();
    // This also removes the set list window's own registration, which does no harm because open()
    // creates the window directly.
    gw::clearWindowRegistry();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    ASSERT_TRUE(w->press(2, "Cmdadd1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    gwtest::expectMessage(messages[0], "The song details window is not available in this version.", "Song Details",
                          gw::MsgIcon::Information, gw::MsgButtons::Ok);
    // The add must not leave a half-made song behind, since a later commit in this workspace could
    // write it.
    EXPECT_FALSE(w->workspace().cursor("tblSongs")->hasPendingChanges());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tblSongs"), 6);
}

// With a set list on the page, a double-click in the picker copies the song to the end of the
// running order. The song stays in the picker, the form is not opened, and the mark makes leaving
// the page ask to save.
TEST_F(SongsTest, DoubleClickCopiesIntoTheRunningOrderAndMarksTheSetListChanged)
{
    library();
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    picker(w)->selectrows({1});
    w->mover()->dblclick(picker(w));
    EXPECT_EQ(texts(order(w)), (QStringList{"A active", "A fave"}));
    EXPECT_TRUE(w->orderchanged());
    EXPECT_EQ(opened.count, 0);
}

// Without a set list there is no running order to copy into, so the same double-click opens the
// song for editing instead.
TEST_F(SongsTest, DoubleClickWithoutASetListEditsTheSong)
{
    library();
    sql("DELETE FROM tblSetSongs");
    sql("DELETE FROM tblSetlists");
    gw::frmsetlist* w = open();
    ASSERT_TRUE(goPage(w, 2));
    // A displayed key of 0 means that no set list is on the page.
    ASSERT_EQ(w->displayedsetid(), 0);
    picker(w)->selectrows({0});
    w->mover()->dblclick(picker(w));
    EXPECT_EQ(opened.count, 1);
    EXPECT_TRUE(texts(order(w)).isEmpty());
}

} // namespace
} // namespace setlistwindowtest
