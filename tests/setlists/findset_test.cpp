// The set finder opened by name over a caller, as the copy of a set list opens it: its list of
// stored set lists, its sorts and remembered sort choice, choosing by Enter and by double click,
// and closing without a choice.

#include "findset_fixture.h"

#include "libs/doform.h"
#include "core/globals.h"
#include "libs/gengrid.h"
#include "setlists/frmfindset.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"
#include "libs/widgettest.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

using namespace findsettest;

namespace {

// Drives the set finder over five stored set lists and checks what it lists, which row is current
// and what closing it leaves behind. Some tests build the window directly on a Caller; others hand
// a script to whileOpen and then call gw::openform, which runs the finder modally, so the script
// has to be in place first. The shown rows come from the grid's model, the current row from the
// tmpSetlists cursor in the caller's workspace, and a choice shows up as the row tblSetlists
// stands on. The act filter is the shared gnActPK and the sort lives in the settings file, so both
// are set before a finder is built.
gw::gengrid* gridOf(gw::frmfindset& f)
{
    return f.findChild<gw::gengrid*>(QStringLiteral("Gengrid1"));
}

QComboBox* sortOf(gw::frmfindset& f)
{
    return f.findChild<QComboBox*>(QStringLiteral("cboSort"));
}

QPushButton* cancelOf(gw::frmfindset& f)
{
    return f.findChild<QPushButton*>(QStringLiteral("Cmdcancel1"));
}

// The descriptions the list shows, top to bottom.
QStringList descriptions(gw::frmfindset& f)
{
    QStringList out;
    const QAbstractItemModel* m = gridOf(f)->model();
    // A grid without a model gives an empty list here, not a crash.
    for (int row = 0; m && row < m->rowCount(); ++row)
        out << m->index(row, 1).data().toString();
    return out;
}

// The description of the list's current row, "" at the end.
QString currentDescription(gw::frmfindset& f)
{
    // The cursor is missing when tmpSetlists is not open; that case and the end of the list both
    // read as an empty string.
    gw::Cursor* c = f.dataworkspace().cursor(QStringLiteral("tmpSetlists"));
    return c && !c->eof() ? c->value(QStringLiteral("setdesc")).toString() : QString();
}

// Takes an offset from today, negative for the past, and formats it as the list's Date column
// does, so expected rows stay right whatever day the tests run.
QString dateText(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("MM/dd/yyyy"));
}

// Clicks in the middle of the row's description cell. visualRect gives viewport coordinates, so
// the event goes to the viewport and not to the grid itself. The window should be shown and laid
// out first, or the rectangle does not match what is on screen.
void clickRow(gw::frmfindset& f, int row, bool twice)
{
    gw::gengrid* grid = gridOf(f);
    const QPoint p = grid->visualRect(grid->model()->index(row, 1)).center();
    if (twice)
        gwtest::doubleClick(grid->viewport(), p);
    else
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
}

// Seeds the five set lists that the expectations here count on. Newest first they are keys 2, 3,
// 1, 5, 4, at 5, -2, -30, -100 and -400 days from today. Key order, date order and description
// order all differ, so a wrong sort cannot pass by accident. Changing a date or a name shifts the
// expected rows of several tests.
class FindSetWindow : public FindSetTest {
protected:
    void SetUp() override
    {
        // The base class prepares the working folder and database, so it has to run before rows
        // are added.
        FindSetTest::SetUp();
        alpha = addAct(QStringLiteral("Alpha Band"));
        beta = addAct(QStringLiteral("Beta Trio"));
        empty = addAct(QStringLiteral("Gamma (no set lists)"));
        addSet(1, QStringLiteral("harbour gig"), QDate::currentDate().addDays(-30), alpha);
        addSet(2, QStringLiteral("Zoo benefit"), QDate::currentDate().addDays(5), beta);
        addSet(3, QStringLiteral("Anniversary"), QDate::currentDate().addDays(-2), alpha);
        // No act has key 99. The set list must still be listed, with a blank act, which an inner
        // join to the acts would fail to do.
        addSet(4, QStringLiteral("Lost act"), QDate::currentDate().addDays(-400), 99);
        // Act 0 means that the set list has no act; it too is listed with a blank act cell.
        addSet(5, QStringLiteral("No act at all"), QDate::currentDate().addDays(-100), 0);
    }
    int alpha = 0;
    int beta = 0;
    int empty = 0;
};

} // namespace

TEST_F(FindSetWindow, OpensByNameInTheCallersWorkspaceAndListsTheStoredSetListsNewestFirst)
{
    Caller caller;
    caller.addnew();  // pending: not offered
    QString caption;
    QStringList rows, headers;
    // This and `chosen` below start as the opposite of what is expected, so a script or callback
    // that never ran fails the test.
    bool minimise = true;
    gw::Workspace* seen = nullptr;
    QString current;
    whileOpen([&](gw::frmfindset& f) {
        caption = f.windowTitle();
        minimise = f.windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
        seen = &f.dataworkspace();
        rows = listed(f);
        for (int i = 0; i < gridOf(f)->model()->columnCount(); ++i)
            headers << gridOf(f)->model()->headerData(i, Qt::Horizontal).toString();
        current = currentDescription(f);
        // Looking the window up in capitals finds the same open finder, so the registered name is
        // matched without regard to case.
        EXPECT_EQ(gw::openwindow(QStringLiteral("FRMFINDSET")), &f);
        EXPECT_TRUE(f.isModal());
        cancelOf(f)->click();
    });
    bool chosen = true;
    // The last argument is handed the finder's widget, which is how a caller learns through the
    // plChosen property whether a row was picked.
    EXPECT_TRUE(gw::openform(QStringLiteral("frmfindset"), caller.widget(), {},
                             [&](QWidget* w) { chosen = w->property("plChosen").toBool(); }));
    EXPECT_EQ(caption, "Find a Setlist");
    EXPECT_FALSE(minimise);
    // The finder works in its caller's workspace and not in one of its own, which is what lets it
    // move the caller's tblSetlists.
    EXPECT_EQ(seen, &caller.ws());
    EXPECT_EQ(headers, QStringList({"Date", "Description", "Act"}));
    // The pending set list is dated today and would come second, between 5 and -2 days, if unsaved
    // rows were offered.
    EXPECT_EQ(rows, QStringList({dateText(5) + " | Zoo benefit | Beta Trio",
                                 dateText(-2) + " | Anniversary | Alpha Band",
                                 dateText(-30) + " | harbour gig | Alpha Band",
                                 dateText(-100) + " | No act at all | ",
                                 dateText(-400) + " | Lost act | "}));
    EXPECT_EQ(current, "Zoo benefit");
    EXPECT_FALSE(chosen);
    // The list is dropped with the window.
    EXPECT_FALSE(caller.ws().isOpen(QStringLiteral("tmpSetlists")));
    // Once closed, the name no longer leads to a window.
    EXPECT_EQ(gw::openwindow(QStringLiteral("frmfindset")), nullptr);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(FindSetWindow, TheActFilterLimitsTheList)
{
    struct Case {
        const char* name;
        // Points at the act's key, which is read when the case runs; `all` holds 0, the value for
        // no filter.
        int* act;
        QStringList expected;
    };
    int all = 0;
    const Case cases[] = {
        {"All Acts", &all, {"Zoo benefit", "Anniversary", "harbour gig", "No act at all", "Lost act"}},
        {"one act", &alpha, {"Anniversary", "harbour gig"}},
        {"another act", &beta, {"Zoo benefit"}},
        {"an act without set lists", &empty, {}},
    };
    Caller caller;
    for (const Case& c : cases) {
        // The filter has to be set before the finder is built, because the list is checked
        // straight after construction with no further step. The finder lives for one pass of the
        // loop, so its tmpSetlists is gone before the next one is built in the same workspace.
        gw::g().gnActPK = *c.act;
        gw::frmfindset finder(caller.widget());
        EXPECT_EQ(descriptions(finder), c.expected) << c.name;
    }
}

TEST_F(FindSetWindow, AnEmptyListOffersNothingToChooseAndOnlyCancelClosesIt)
{
    gw::g().gnActPK = empty;
    Caller caller;
    caller.setlists()->first();
    // Remembers where the caller's table stood, to show that keys and clicks on an empty list do
    // not move it.
    const qint64 before = caller.setlists()->recno();
    gw::frmfindset finder(caller.widget());
    gwtest::showActive(finder);
    EXPECT_TRUE(descriptions(finder).isEmpty());
    gw::gengrid* grid = gridOf(finder);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Enter);
    // There is no row whose rectangle could be asked for, so the double click goes to a fixed
    // point near the top of the list.
    gwtest::doubleClick(grid->viewport(), QPoint(20, 10));
    gwtest::settle();
    EXPECT_TRUE(finder.isVisible());
    EXPECT_FALSE(finder.plChosen());
    EXPECT_EQ(caller.setlists()->recno(), before);
    cancelOf(finder)->click();
    EXPECT_FALSE(finder.isVisible());
    EXPECT_EQ(finder.result(), QDialog::Rejected);
    EXPECT_FALSE(finder.plChosen());
}

TEST_F(FindSetWindow, EachSortOrdersTheListAndMakesItsFirstRowCurrent)
{
    // A small initial letter tells the two ways of comparing apart: ignoring case, "apple orchard"
    // would come second, right after "Anniversary"; by character code it comes fifth, after "Zoo
    // benefit".
    addSet(6, QStringLiteral("apple orchard"), QDate::currentDate().addDays(-50), alpha);
    struct Case {
        int position;
        const char* entry;
        QStringList order;
    };
    // Descriptions compare by character code: capitals before small letters.
    const Case cases[] = {
        {2, "Date (Ascending)", {"Lost act", "No act at all", "apple orchard", "harbour gig", "Anniversary", "Zoo benefit"}},
        {3, "Setlist Description", {"Anniversary", "Lost act", "No act at all", "Zoo benefit", "apple orchard", "harbour gig"}},
        {1, "Date (Descending)", {"Zoo benefit", "Anniversary", "harbour gig", "apple orchard", "No act at all", "Lost act"}},
    };
    Caller caller;
    gw::frmfindset finder(caller.widget());
    gwtest::showActive(finder);
    QComboBox* sort = sortOf(finder);
    QStringList entries;
    for (int i = 0; i < sort->count(); ++i)
        entries << sort->itemText(i);
    EXPECT_EQ(entries, QStringList({"Date (Descending)", "Date (Ascending)", "Setlist Description"}));
    for (const Case& c : cases) {
        // A row lower down is current before the choice.
        clickRow(finder, 3, false);
        // Makes sure the current row really is the fourth one, so that finding the first row
        // current afterwards is the work of the sort.
        ASSERT_EQ(currentDescription(finder), descriptions(finder).value(3));
        // Positions count from 1 and combo indexes from 0. Setting the index in code emits
        // currentIndexChanged, and that only when the index differs. The finder opens on position
        // 1, so that case comes last; placed first it would change nothing.
        sort->setCurrentIndex(c.position - 1);
        EXPECT_EQ(sort->currentText(), c.entry);
        EXPECT_EQ(finder.sortposition(), c.position);
        EXPECT_EQ(descriptions(finder), c.order) << c.entry;
        EXPECT_EQ(currentDescription(finder), c.order.first()) << c.entry;
        // The highlighted grid row has to follow the cursor, or Enter would seem to choose a
        // different row from the one shown.
        EXPECT_EQ(gridOf(finder)->currentIndex().row(), 0) << c.entry;
    }
}

TEST_F(FindSetWindow, TheSortChoiceIsReadFromTheSettingsAndWrittenOnClosing)
{
    struct Case {
        const char* stored;
        int position;
    };
    // Text that is not a number, an empty value and numbers outside 1 to 3 fall back to position
    // 1; blanks around a valid number are ignored.
    const Case cases[] = {{"", 1}, {"0", 1}, {"4", 1}, {"-1", 1}, {"two", 1}, {"1", 1}, {"2", 2}, {"3", 3}, {" 3 ", 3}};
    Caller caller;
    for (const Case& c : cases) {
        storeSort(QString::fromLatin1(c.stored));
        gw::frmfindset finder(caller.widget());
        EXPECT_EQ(finder.sortposition(), c.position) << c.stored;
        EXPECT_EQ(sortOf(finder)->currentIndex(), c.position - 1) << c.stored;
        // The stored choice is applied, not only shown.
        const QStringList first = {"Zoo benefit", "Lost act", "Anniversary"};
        // Each sort puts a different set list first, so the current row alone tells which one was
        // applied: position 2, oldest first, gives "Lost act".
        EXPECT_EQ(currentDescription(finder), first[c.position - 1]) << c.stored;
    }
    // Closed after choosing another sort, the window remembers it for the next opening.
    whileOpen([&](gw::frmfindset& f) {
        // Index 2 is position 3, by description; Esc then closes the window without a choice, and
        // the sort must be kept all the same.
        sortOf(f)->setCurrentIndex(2);
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    // The loop ended with " 3 " stored. Going back to 1 means that the "3" read below can only
    // come from the sort picked in the script, which runs inside openform.
    storeSort(QStringLiteral("1"));
    ASSERT_TRUE(gw::openform(QStringLiteral("frmfindset"), caller.widget()));
    EXPECT_EQ(storedSort(), "3");
    // Starts at 0, which is no valid position, so a script that did not run is noticed.
    int reopened = 0;
    QStringList order;
    whileOpen([&](gw::frmfindset& f) {
        reopened = f.sortposition();
        order = descriptions(f);
    });
    ASSERT_TRUE(gw::openform(QStringLiteral("frmfindset"), caller.widget()));
    EXPECT_EQ(reopened, 3);
    EXPECT_EQ(order.value(0), "Anniversary");
    // A choice also writes it.
    whileOpen([&](gw::frmfindset& f) {
        // Index 1 is position 2, hence the "2" expected in the settings after Enter has closed the
        // window by a choice.
        sortOf(f)->setCurrentIndex(1);
        gridOf(f)->setFocus();
        QTest::keyClick(gridOf(f), Qt::Key_Return);
    });
    ASSERT_TRUE(gw::openform(QStringLiteral("frmfindset"), caller.widget()));
    EXPECT_EQ(storedSort(), "2");
}

TEST_F(FindSetWindow, EnterOrADoubleClickChoosesTheRowAndLeavesTblSetlistsOnIt)
{
    struct Case {
        const char* how;
        int row;
        qint64 expected;
    };
    // Rows are counted from 0 in the newest-first order of keys 2, 3, 1, 5, 4, so row 2 is key 1
    // and row 4 is key 4.
    const Case cases[] = {{"Enter", 2, 1}, {"Return", 0, 2}, {"double click", 1, 3}, {"double click", 4, 4}};
    for (const Case& c : cases) {
        // A new caller for each case, so that tblSetlists does not still stand on the row chosen
        // in the case before.
        Caller caller;
        caller.setlists()->first();
        gw::frmfindset finder(caller.widget());
        gwtest::showActive(finder);
        if (QString::fromLatin1(c.how) == "double click") {
            clickRow(finder, c.row, true);
        } else {
            clickRow(finder, c.row, false);
            QTest::keyClick(gridOf(finder), QString::fromLatin1(c.how) == "Enter" ? Qt::Key_Enter : Qt::Key_Return);
        }
        gwtest::settle();
        EXPECT_TRUE(finder.plChosen()) << c.how;
        EXPECT_EQ(finder.chosenid(), c.expected) << c.how;
        EXPECT_FALSE(finder.isVisible()) << c.how;
        EXPECT_EQ(finder.result(), QDialog::Accepted) << c.how;
        ASSERT_FALSE(caller.setlists()->eof()) << c.how;
        EXPECT_EQ(caller.setlists()->value("pksetid").toLongLong(), c.expected) << c.how;
        // The finder object still exists at this point, so the list must be dropped when the
        // window closes and not just when it is destroyed.
        EXPECT_FALSE(caller.ws().isOpen(QStringLiteral("tmpSetlists")));
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(FindSetWindow, CancelAndEscCloseWithoutAChoiceAndLeaveTblSetlistsWhereItWas)
{
    for (const char* how : {"Cancel", "Esc", "close"}) {
        Caller caller;
        // The caller stands on an unsaved new row. Losing that position would make a copy go to
        // the wrong set list, so its key is compared after the finder has closed.
        const qint64 pending = caller.addnew();
        bool chosen = true;
        whileOpen([&](gw::frmfindset& f) {
            // Moves the finder's current row first, to show that selecting a row is not yet
            // choosing it.
            clickRow(f, 1, false);
            if (QString::fromLatin1(how) == "Cancel")
                QTest::mouseClick(cancelOf(f), Qt::LeftButton);
            else if (QString::fromLatin1(how) == "Esc")
                QTest::keyClick(gridOf(f), Qt::Key_Escape);
            else
                f.close();
        });
        ASSERT_TRUE(gw::openform(QStringLiteral("frmfindset"), caller.widget(), {},
                                 [&](QWidget* w) { chosen = w->property("plChosen").toBool(); }));
        EXPECT_FALSE(chosen) << how;
        EXPECT_EQ(caller.setlists()->value("pksetid").toLongLong(), pending) << how;
        EXPECT_FALSE(caller.ws().isOpen(QStringLiteral("tmpSetlists"))) << how;
    }
}

TEST_F(FindSetWindow, ASetListStoredByAnotherWindowAfterTheCallerReadItsTableCanBeChosen)
{
    Caller caller;
    // Written straight to the database after the caller opened its tables, so the caller's
    // buffered rows do not hold key 7. At 90 days ahead it is the newest and therefore current at
    // once; choosing it requires the caller's table to pick the row up.
    addSet(7, QStringLiteral("Late booking"), QDate::currentDate().addDays(90), beta);
    gw::frmfindset finder(caller.widget());
    gwtest::showActive(finder);
    ASSERT_EQ(currentDescription(finder), "Late booking");
    QTest::keyClick(gridOf(finder), Qt::Key_Return);
    EXPECT_TRUE(finder.plChosen());
    EXPECT_EQ(caller.setlists()->value("pksetid").toLongLong(), 7);
}

TEST_F(FindSetWindow, ASetListDeletedMeanwhileIsNotChosenAndLeavesTheList)
{
    Caller caller;
    gw::frmfindset finder(caller.widget());
    gwtest::showActive(finder);
    ASSERT_EQ(currentDescription(finder), "Zoo benefit");
    sql(QStringLiteral("DELETE FROM tblSetlists WHERE pksetid = 2"));
    // The finder has already read its list and still shows key 2, while the caller's refreshed
    // table no longer has it. Enter therefore meets a row it cannot find: the window stays open,
    // drops that row and makes the next newest, "Anniversary", current.
    caller.setlists()->refresh();
    QTest::keyClick(gridOf(finder), Qt::Key_Return);
    EXPECT_FALSE(finder.plChosen());
    EXPECT_TRUE(finder.isVisible());
    EXPECT_FALSE(descriptions(finder).contains("Zoo benefit"));
    EXPECT_EQ(currentDescription(finder), "Anniversary");
}

TEST_F(FindSetWindow, TabPassesCancelBy)
{
    Caller caller;
    gw::frmfindset finder(caller.widget());
    gwtest::showActive(finder);
    gridOf(finder)->setFocus();
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        // Sent to whichever widget has the focus now, since the previous Tab moved it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
        ASSERT_TRUE(QApplication::focusWidget()->window() == &finder);
    }
    EXPECT_FALSE(visited.contains("Cmdcancel1")) << visited.join(",").toStdString();
    EXPECT_TRUE(visited.contains("cboSort"));
    EXPECT_TRUE(visited.contains("Gengrid1"));
    EXPECT_EQ(cancelOf(finder)->text(), "&Cancel");
    // In a dialog a default or auto-default button can be triggered by Enter, which here has to
    // choose the list's row. Cancel stays reachable by its Alt+C mnemonic and by Esc.
    EXPECT_FALSE(cancelOf(finder)->isDefault());
    EXPECT_FALSE(cancelOf(finder)->autoDefault());
}

TEST_F(FindSetWindow, EveryControlHasANameAScreenReaderSpeaksAndTheListExposesItsRows)
{
    Caller caller;
    gw::frmfindset finder(caller.widget());
    gwtest::showActive(finder);
    auto name = [](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // A widget without an accessible interface counts as having no name, so the checks below
        // fail on it.
        return a ? a->text(QAccessible::Name) : QString();
    };
    // The combo box: a screen reader reads its label through the label relation (on Linux its
    // name is its entry), and its own name where the platform reads that.
    QAccessibleInterface* sort = QAccessible::queryAccessibleInterface(sortOf(finder));
    ASSERT_NE(sort, nullptr);
    QStringList labels;
    for (const auto& [other, relation] : sort->relations(QAccessible::Label))
        labels << other->text(QAccessible::Name);
    EXPECT_EQ(labels, QStringList({"Sort By:"}));
    EXPECT_EQ(sortOf(finder)->accessibleName(), "Sort By:");
    EXPECT_EQ(name(cancelOf(finder)), "Cancel");
    EXPECT_EQ(name(gridOf(finder)), "Setlists");
    EXPECT_EQ(name(&finder), "Find a Setlist");
    // Every focusable control of the window has a name.
    for (QWidget* w : finder.findChildren<QWidget*>()) {
        // Leaves out widgets that cannot take the focus or are hidden, and direct children of a
        // scroll area, such as the grid's viewport, which are inner parts and not controls of
        // their own.
        const bool control = w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(&finder) && w->parentWidget()
                             && !w->parentWidget()->inherits("QAbstractScrollArea");
        if (control) {
            EXPECT_FALSE(name(w).isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(gridOf(finder));
    ASSERT_NE(grid, nullptr);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 5);
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->columnDescription(1), "Description");
    // Rows and columns count from 0 without the header, so this is the second newest set list's
    // description.
    QAccessibleInterface* cell = table->cellAt(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Anniversary");
}

TEST_F(FindSetWindow, TheListHasTheFocusWhenTheWindowOpensSoEnterChoosesTheNewestAtOnce)
{
    Caller caller;
    // Selects an alias the finder has no reason to leave selected, so the last check shows that it
    // puts the caller's selection back.
    caller.ws().select(QStringLiteral("tblSongs"));
    QString focused;
    whileOpen([&](gw::frmfindset& f) {
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        QWidget* focus = f.focusWidget();
        // A failed ASSERT leaves just this lambda; the test goes on, and `focused` stays empty and
        // fails below.
        ASSERT_NE(focus, nullptr);
        focused = focus->objectName();
        // The script never sets the focus itself: the key goes to the widget the window focused on
        // opening, and the first row, key 2, is chosen.
        QTest::keyClick(focus, Qt::Key_Return);
    });
    bool chosen = false;
    ASSERT_TRUE(gw::openform(QStringLiteral("frmfindset"), caller.widget(), {},
                             [&](QWidget* w) { chosen = w->property("plChosen").toBool(); }));
    EXPECT_EQ(focused, "Gengrid1");
    EXPECT_TRUE(chosen);
    EXPECT_EQ(caller.setlists()->value("pksetid").toLongLong(), 2);
    // The caller's selected alias is what it was.
    EXPECT_EQ(caller.ws().selectedAlias().toLower(), "tblsongs");
}
