// The Song and SetList entries follow the page of the active set list window each time their
// menu opens, and press that window's buttons.

#include "gkmenufixture.h"

#include <QLabel>

#include <functional>
#include <vector>

using namespace menutest;

namespace {

const QStringList kSong{"Add Song", "Edit Song", "Delete Song", "Apply/Remove Filter to Song List"};
// Captions are written without access key marks, because entry() removes every '&' from the menu
// text before it compares.
const QStringList kSetListPage1{"Add New Setlist", "Edit Setlist", "Delete Setlist"};
const QStringList kSetListPage2{"Save Setlist",         "Undo Changes to Setlist",  "Print Setlist",
                                "Save Setlist as PDF",  "E-mail PDF of Setlist",    "Remove Song from Setlist",
                                "Remove ALL Songs from Setlist"};

} // namespace

TEST_F(MenuTest, SongAndSetListEntriesAreEnabledOnlyOnThePageThatHoldsThem)
{
    // The three flags after arrange are the expected enabled states of the caption lists above,
    // one flag for a whole list. arrange takes the fixture as an argument because place() is a
    // member of it.
    struct Case {
        const char* name;
        std::function<void(MenuTest&)> arrange;
        bool song, setListPage1, setListPage2;
        bool isSetListWindow;  // what checkform answers
    };
    // The page is captured by value: the inner lambda runs in the loop below, long after this call
    // has returned.
    auto setlistOn = [](int page) {
        return [page](MenuTest& t) { t.place(new FakeSetList(page)); };
    };
    const std::vector<Case> cases{
        {"no window open", [](MenuTest&) {}, false, false, false, false},
        {"another window active", [](MenuTest& t) { t.place(new QLabel("Another window")); }, false, false, false, false},
        {"set list window on page 1", setlistOn(1), false, true, false, true},
        {"set list window on page 2", setlistOn(2), true, false, true, true},
        {"set list window on page 3", setlistOn(3), false, false, false, true},
        {"set list window on page 4", setlistOn(4), false, false, false, true},
        {"a set list window on page 2 behind another window",
         [](MenuTest& t) {
             // place() activates what it adds, so the order of the two calls decides which window
             // is in front. Here the label ends up active and the set list window behind it must
             // count for nothing.
             t.place(new FakeSetList(2));
             t.place(new QLabel("Another window"));
         },
         false, false, false, false},
        {"the active one of two set list windows is on page 1",
         [](MenuTest& t) {
             // Page 1 is placed last and is therefore active. Were the page 2 window consulted
             // instead, the Song entries would come out enabled.
             t.place(new FakeSetList(2));
             t.place(new FakeSetList(1));
         },
         false, true, false, true},
    };
    gwtest::showActive(main);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
            delete sub;
        gwtest::settle();
        c.arrange(*this);
        QMenu* song = pad("mnuSong");
        QMenu* setList = pad("mnuSetList");
        // The entries of another state before opening: opening re-evaluates them.
        for (QAction* a : song->actions() + setList->actions())
            a->setEnabled(!a->isEnabled());
        openAndClose(song);
        openAndClose(setList);
        for (const QString& caption : kSong)
            EXPECT_EQ(entry(song, caption)->isEnabled(), c.song) << caption;
        for (const QString& caption : kSetListPage1)
            EXPECT_EQ(entry(setList, caption)->isEnabled(), c.setListPage1) << caption;
        for (const QString& caption : kSetListPage2)
            EXPECT_EQ(entry(setList, caption)->isEnabled(), c.setListPage2) << caption;
        // On pages 3 and 4 all three lists are disabled and yet the answer is true: it depends on
        // the kind of the active window, not on its page.
        EXPECT_EQ(gw::checkform(), c.isSetListWindow);
    }
}

TEST_F(MenuTest, TheOtherPadsAreAlwaysEnabled)
{
    gwtest::showActive(main);
    // Page 0 stands for no set list window at all; the other values place one on that page.
    for (int page : {0, 1, 2, 3}) {
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
            delete sub;
        if (page)
            place(new FakeSetList(page));
        // The loop over actions() takes in separators too, and for the Window pad the entries
        // listing the open windows.
        for (const char* name : {"mnuFile", "mnuTools", "mnuWindow", "mnuReports", "mnuHelp"}) {
            QMenu* menu = pad(name);
            openAndClose(menu);
            for (QAction* a : menu->actions())
                EXPECT_TRUE(a->isEnabled()) << name << " " << a->text() << " page " << page;
        }
    }
}

TEST_F(MenuTest, EachEntryPressesItsButtonOfTheActivePage)
{
    // control is the name handed to press(), and page the page on which the entry must be enabled
    // and which must come back in the record.
    struct Case {
        QString pad, caption;
        int page;
        QString control;
    };
    const std::vector<Case> cases{
        {"mnuSetList", "Add New Setlist", 1, "Cmdadd1"},
        {"mnuSetList", "Edit Setlist", 1, "Cmdedit1"},
        {"mnuSetList", "Delete Setlist", 1, "Cmddelete1"},
        {"mnuSetList", "Save Setlist", 2, "Cmdsave1"},
        {"mnuSetList", "Undo Changes to Setlist", 2, "Cmdundo1"},
        {"mnuSetList", "Print Setlist", 2, "Cmdprint1"},
        {"mnuSetList", "Save Setlist as PDF", 2, "Cmdpdf1"},
        {"mnuSetList", "E-mail PDF of Setlist", 2, "Cmdpdf2"},
        {"mnuSetList", "Remove Song from Setlist", 2, "cmdremove1"},
        {"mnuSetList", "Remove ALL Songs from Setlist", 2, "cmdRemoveAll"},
        {"mnuSong", "Add Song", 2, "Cmdadd1"},
        {"mnuSong", "Edit Song", 2, "Cmdedit1"},
        {"mnuSong", "Delete Song", 2, "Cmddelete1"},
        {"mnuSong", "Apply/Remove Filter to Song List", 2, "Chkfilter1"},
    };
    gwtest::showActive(main);
    // A second set list window, on page 1 as well, stays behind for the whole test to show that
    // presses do not reach it.
    auto* behind = new FakeSetList(1);
    place(behind);
    auto* setlist = new FakeSetList(1);
    place(setlist);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        setlist->pressed.clear();
        // Setting the member tells the menu nothing; the new page is picked up when the menu is
        // opened below.
        setlist->page = c.page;
        QMenu* menu = pad(c.pad);
        openAndClose(menu);
        QAction* a = entry(menu, c.caption);
        // An entry disabled by setEnabled ignores trigger(), so going on would give a misleading
        // failure about the press.
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        // For Add Song the record is "2:Cmdadd1", and it must be the sole one: a double press
        // fails too.
        EXPECT_EQ(setlist->pressed, QStringList{QStringLiteral("%1:%2").arg(c.page).arg(c.control)});
        // Should the page change under an open menu, the entry presses nothing.
        setlist->pressed.clear();
        // Page 1 becomes 2 and page 2 becomes 3, and the menu is not reopened, so the entry is
        // still enabled and the page has to be checked again on triggering. With Add New Setlist,
        // page 2 has a Cmdadd1 of its own, which must not be pressed by mistake.
        setlist->page = c.page == 1 ? 2 : 3;
        a->trigger();
        EXPECT_TRUE(setlist->pressed.isEmpty());
    }
    // Only the active window's buttons are pressed.
    EXPECT_TRUE(behind->pressed.isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MenuTest, ApplyingTheFilterTwiceReturnsTheCheckBoxToItsFirstState)
{
    gwtest::showActive(main);
    auto* setlist = new FakeSetList(2);
    place(setlist);
    QMenu* song = pad("mnuSong");
    QAction* filter = entry(song, "Apply/Remove Filter to Song List");
    // The expectations below alternate from an unchecked start.
    ASSERT_FALSE(setlist->filter->isChecked());
    openAndClose(song);
    filter->trigger();
    EXPECT_TRUE(setlist->filter->isChecked());
    openAndClose(song);
    filter->trigger();
    EXPECT_FALSE(setlist->filter->isChecked());
    // Each time its click action ran.
    EXPECT_EQ(setlist->filterClicks, 2);

    // The routine of the same name does the same on the active window's second page only.
    gw::ApplySongFilter();
    EXPECT_TRUE(setlist->filter->isChecked());
    // Off page 2 the call must change nothing: the box stays checked and the count stays at 3, two
    // clicks from the menu and one from the first direct call.
    setlist->page = 1;
    gw::ApplySongFilter();
    EXPECT_TRUE(setlist->filter->isChecked());
    EXPECT_EQ(setlist->filterClicks, 3);
}
