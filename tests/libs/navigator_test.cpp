// The record navigator: moves, hooks, and the buttons of each end in record order and in an index
// order.

#include "core/errors.h"
#include "datafixture.h"
#include "libs/cmdbase.h"
#include "libs/cntnav.h"
#include "libs/gigkit.h"
#include "widgettest.h"

#include <QVBoxLayout>

using namespace gw;

namespace {

// The order of the members matters: the data folder is set up before the window and outlives it,
// and the window exists before the navigator and the text box that take it as parent.
struct Navigator {
    gwtest::DataFolder data;
    frmgkbase window{nullptr, WorkspaceChoice::Private};
    cntnav* nav = new cntnav(&window);
    txtgkbase* name = new txtgkbase(&window);
    Cursor* acts = nullptr;
    int before = 0;
    bool allow = true;

    // The rows are stored before the cursor is opened, so that it finds them. The refresh comes
    // last, once the box and the navigator know their table, and brings both to the first row.
    explicit Navigator(const QStringList& names)
    {
        gwtest::storeActs(names);
        acts = gwtest::openBuffered(window.dataworkspace(), "tblAct");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(nav);
        layout->addWidget(name);
        name->setcontrolsource("tblAct.act_nme");
        nav->setccursor("tblAct");
        // The hook counts each attempted move, refused ones included; setting allow to false makes
        // it cancel the move.
        nav->setbeforeskip([this] {
            ++before;
            return allow;
        });
        window.refreshform();
    }

    // "E"/"D" of First, Previous, Next, Last as the buttons show them.
    QString states() const
    {
        // One letter per button, in the order of the list below: "DDEE" means that First and
        // Previous are off while Next and Last are on.
        QString s;
        for (cmdbase* b : {nav->cmdFirst(), nav->cmdprevious(), nav->cmdnext(), nav->cmdlast()})
            s += b->isEnabled() ? QLatin1Char('E') : QLatin1Char('D');
        return s;
    }
    // Past the last row there is no value to read, so a marker is returned that no stored name in
    // these tests equals.
    QString current() const { return acts->eof() ? QStringLiteral("<end>") : acts->value("act_nme").toString(); }
};

} // namespace

// In record order the row number settles the buttons: row 3 of 3 gives back "E" and forward "D".
// In an index order the same numbers give "E" and "E", because a row number says nothing about the
// place in that order; there the end shows through llast, or through a cursor past the rows.
TEST(NavigatorRules, TheEndsInRecordOrderAndInAnIndexOrder)
{
    struct Case {
        const char* name;
        // As the cases use them, the values are: before the first row, past the last row, index
        // order in force, row number, row count.
        NavPosition position;
        bool lfirst, llast;
        const char* back;
        const char* forward;
    };
    const Case cases[] = {
        {"record order, first row", {false, false, false, 1, 3}, false, false, "D", "E"},
        {"record order, middle row", {false, false, false, 2, 3}, false, false, "E", "E"},
        {"record order, last row", {false, false, false, 3, 3}, false, false, "E", "D"},
        {"record order, the only row", {false, false, false, 1, 1}, false, false, "D", "D"},
        {"record order, past the last row", {false, true, false, 4, 3}, false, false, "E", "D"},
        {"before the first row", {true, false, false, 1, 3}, false, false, "D", "E"},
        {"index order, first row", {false, false, true, 1, 3}, false, false, "E", "E"},
        {"index order, last row", {false, false, true, 3, 3}, false, false, "E", "E"},
        {"index order, moved to the first row", {false, false, true, 1, 3}, true, false, "D", "E"},
        {"index order, moved to the last row", {false, false, true, 3, 3}, false, true, "E", "D"},
        {"index order, before the first row", {true, false, true, 1, 3}, false, false, "D", "E"},
        {"index order, past the last row", {false, true, true, 4, 3}, false, false, "E", "D"},
    };
    for (const Case& c : cases) {
        const NavModes m = navmodes(c.position, c.lfirst, c.llast);
        EXPECT_EQ(m.back, c.back) << c.name;
        EXPECT_EQ(m.forward, c.forward) << c.name;
    }
}

TEST(Navigator, InRecordOrderTheButtonsOfEachEndGoOffThere)
{
    Navigator n({"Alpha", "Bravo", "Charlie"});
    EXPECT_EQ(n.states(), "DDEE");
    n.nav->cmdnext()->click();
    EXPECT_EQ(n.current(), "Bravo");
    EXPECT_EQ(n.name->text(), "Bravo");  // afterskip refreshed the window
    EXPECT_EQ(n.states(), "EEEE");
    n.nav->cmdlast()->click();
    EXPECT_EQ(n.current(), "Charlie");
    EXPECT_TRUE(n.nav->llastrec());
    EXPECT_EQ(n.states(), "EEDD");
    n.nav->cmdprevious()->click();
    // Moving back from the last row clears the flag, which turns Next and Last on again.
    EXPECT_FALSE(n.nav->llastrec());
    EXPECT_EQ(n.states(), "EEEE");
    n.nav->cmdFirst()->click();
    EXPECT_TRUE(n.nav->lfirstrec());
    EXPECT_EQ(n.current(), "Alpha");
    EXPECT_EQ(n.states(), "DDEE");
    // One call of the hook for each of the four clicks.
    EXPECT_EQ(n.before, 4);
}

TEST(Navigator, InAnIndexOrderTheEndIsKnownOnlyOnceAMoveReachesIt)
{
    // Stored as Charlie, Alpha, Bravo but walked as Alpha, Bravo, Charlie, so the first row in the
    // index order is the second record and row numbers cannot tell the ends.
    Navigator n({"Charlie", "Alpha", "Bravo"});
    ASSERT_TRUE(n.acts->setOrder("act_nme"));
    n.acts->first();
    n.window.refreshform();
    EXPECT_EQ(n.current(), "Alpha");
    // The cursor was put on Alpha directly, not by the navigator, so neither end is known and all
    // four buttons stay on.
    EXPECT_EQ(n.states(), "EEEE");

    n.nav->cmdnext()->click();
    n.nav->cmdnext()->click();
    EXPECT_EQ(n.current(), "Charlie");
    EXPECT_EQ(n.states(), "EEEE");  // the last row in this order, not yet known as such
    // This third Next finds no further row: the cursor stays on Charlie and the last-row flag is
    // set.
    n.nav->cmdnext()->click();
    EXPECT_EQ(n.current(), "Charlie");
    EXPECT_TRUE(n.nav->llastrec());
    EXPECT_EQ(n.states(), "EEDD");

    // Previous on the first row stays there, before the first row.
    n.nav->cmdprevious()->click();
    // Two steps lead from Charlie over Bravo to Alpha. Arriving there does not mark the first row;
    // it takes one more Previous, which fails to move.
    n.nav->cmdprevious()->click();
    EXPECT_EQ(n.current(), "Alpha");
    EXPECT_EQ(n.states(), "EEEE");
    n.nav->cmdprevious()->click();
    EXPECT_EQ(n.current(), "Alpha");
    EXPECT_TRUE(n.acts->bof());
    EXPECT_EQ(n.states(), "DDEE");
}

TEST(Navigator, ACancelledMoveChangesNothingAndOtherMovesLeaveTheFlags)
{
    Navigator n({"Alpha", "Bravo", "Charlie"});
    n.nav->cmdlast()->click();
    // From here the hook answers false, so the click on First must leave the cursor, both flags
    // and the buttons untouched.
    n.allow = false;
    n.nav->cmdFirst()->click();
    EXPECT_EQ(n.current(), "Charlie");
    EXPECT_TRUE(n.nav->llastrec());
    EXPECT_FALSE(n.nav->lfirstrec());
    EXPECT_EQ(n.states(), "EEDD");

    // A move by other means (a grid click, a search) leaves the flags until the next move.
    n.allow = true;
    n.acts->first();
    n.window.refreshform();
    EXPECT_TRUE(n.nav->llastrec());
    // Both halves are off for different reasons: the cursor is on row 1 in record order, which
    // turns off First and Previous, while the old last-row flag still turns off Next and Last.
    EXPECT_EQ(n.states(), "DDDD");  // disabled buttons: clicks do nothing
    n.nav->cmdnext()->click();
    EXPECT_EQ(n.current(), "Alpha");
    // Calling the move directly gets past the disabled button. It goes one row on, from Alpha to
    // Bravo, and clears the old flag.
    n.nav->navigate(3);  // the window moves on itself
    EXPECT_EQ(n.current(), "Bravo");
    EXPECT_EQ(n.states(), "EEEE");

    // The owner may replace what follows a move.
    int after = 0;
    // The replacement takes the place of the refresh, so the cursor reaches Charlie while the box
    // still shows Bravo.
    n.nav->setafterskip([&] { ++after; });
    n.nav->cmdnext()->click();
    EXPECT_EQ(after, 1);
    EXPECT_EQ(n.current(), "Charlie");
    EXPECT_EQ(n.name->text(), "Bravo");  // the window was not refreshed
}

TEST(Navigator, WithoutAnOpenCursorEveryClickIsIgnored)
{
    // An empty alias and a table that the fixture never opens must behave alike.
    for (const char* alias : {"", "tblSongs"}) {
        Navigator n({"Alpha", "Bravo"});
        std::vector<ErrorInfo> errors;
        setErrorRoutine([&](const ErrorInfo& e) {
            errors.push_back(e);
            return ErrorAction::Continue;
        });
        n.nav->setccursor(alias);
        EXPECT_FALSE(n.nav->checkcursor());
        for (cmdbase* b : {n.nav->cmdFirst(), n.nav->cmdprevious(), n.nav->cmdnext(), n.nav->cmdlast()}) {
            // A disabled button ignores click(), so without this line the test would pass without
            // reaching the navigator's own check.
            b->setEnabled(true);
            b->click();
        }
        EXPECT_EQ(n.current(), "Alpha") << alias;
        EXPECT_EQ(n.before, 0) << alias;
        EXPECT_TRUE(errors.empty());
        // The routine refers to errors, which ends with this pass of the loop, so it is removed
        // before then.
        setErrorRoutine({});
    }
}

TEST(Navigator, PicturesAndTooltips)
{
    cntnav nav;
    EXPECT_EQ(nav.cmdnext()->toolTip(), "Move to the next record");
    // The entity name replaces the word "record" in all four tooltips, including those already
    // set.
    nav.setcentity("Song");
    EXPECT_EQ(nav.cmdFirst()->toolTip(), "Move to the first Song");
    EXPECT_EQ(nav.cmdprevious()->toolTip(), "Move to the previous Song");
    EXPECT_EQ(nav.cmdnext()->toolTip(), "Move to the next Song");
    EXPECT_EQ(nav.cmdlast()->toolTip(), "Move to the last Song");
    for (cmdbase* b : {nav.cmdFirst(), nav.cmdprevious(), nav.cmdnext(), nav.cmdlast()}) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(nav.frameShape(), QFrame::NoFrame);
}
