// The list grid: captions and sources from two texts, the cursor as its current row, setgrid,
// and the double click that presses the Edit button beside it.

#include "datafixture.h"
#include "libs/gengrid.h"
#include "libs/genbuttons.h"
#include "libs/gigkit.h"
#include "store/engine/cursor.h"
#include "widgettest.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

// A window with a workspace of its own and a list grid on tblAct; the columns are left to each
// test. Members are built in the order they are declared, so the data folder is there before the
// window and goes only after it.
struct ActsGrid {
    gwtest::DataFolder data;
    frmgkbase window{nullptr, WorkspaceChoice::Private};
    gengrid* grid = new gengrid(&window);
    Cursor* acts = nullptr;

    explicit ActsGrid(const QStringList& names = {"Alpha Band", "Bravo", "Charlie Trio"})
    {
        // The rows are stored before the cursor opens, so that it finds them, and the grid gets
        // its record source last, when tblAct is open in the window's workspace.
        gwtest::storeActs(names);
        acts = gwtest::openBuffered(window.dataworkspace(), "tblAct");
        (new QVBoxLayout(&window))->addWidget(grid);
        grid->setrecordsource("tblAct");
    }

    QStringList headers() const
    {
        QStringList out;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            out << grid->model()->headerData(i, Qt::Horizontal).toString();
        return out;
    }
    // Gives the cells of row r as text, in column order: the key 1 reads "1", and a null value
    // reads as an empty string.
    QStringList row(int r) const
    {
        QStringList out;
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            out << grid->model()->index(r, i).data().toString();
        return out;
    }
};

} // namespace

TEST(ListGrid, CaptionsAndSourcesFromTheirTexts)
{
    ActsGrid g;
    g.grid->setcolumncount(3);
    // The alias is written in another case than the table was opened with, and the next two
    // sources have no alias at all; all three must find the fields of the same cursor.
    g.grid->setcolumn(0, "Name", "tblact.act_nme");
    g.grid->setcolumn(1, "Key", "act_pk");
    g.grid->setcolumn(2, "Layout", "rpt_nme");

    // Empty texts keep the designed captions and sources.
    g.grid->setcheaderstr("");
    g.grid->setcctrlsourcestr("");
    EXPECT_EQ(g.headers(), (QStringList{"Name", "Key", "Layout"}));
    EXPECT_EQ(g.row(0), (QStringList{"Alpha Band", "1", ""}));

    // Fewer entries than columns: the rest get an empty caption and no source.
    g.grid->setcheaderstr("Act,Number");
    g.grid->setcctrlsourcestr("act_pk,tblAct.act_nme");
    EXPECT_EQ(g.headers(), (QStringList{"Act", "Number", ""}));
    EXPECT_EQ(g.row(1), (QStringList{"2", "Bravo", ""}));
    EXPECT_EQ(g.grid->column(2).source, "");

    // Sources with commas need another separator; an expression shows its value for each row.
    g.grid->setexpression("left(act_nme, 5)", [](const RowRef& r) { return r.value("act_nme").toString().left(5); });
    // Cut at commas, left(act_nme, 5) would fall into two entries. Cut at the slash, the source
    // text gives three: the expression, act_nme and act_pk.
    g.grid->setcsep("/");
    g.grid->setcheaderstr("Short/Name/Key");
    // The first entry repeats the text given to setexpression, so its column shows what that
    // function returns: for row 2, Charlie Trio becomes Charl.
    g.grid->setcctrlsourcestr("left(act_nme, 5)/act_nme/act_pk");
    EXPECT_EQ(g.headers(), (QStringList{"Short", "Name", "Key"}));
    EXPECT_EQ(g.row(2), (QStringList{"Charl", "Charlie Trio", "3"}));
}

TEST(ListGrid, AGridWithoutDesignedColumnsTakesOnePerSource)
{
    ActsGrid g;
    // The captions are set while the grid has no columns yet, and must still land on the two
    // columns that the sources then bring.
    g.grid->setcheaderstr("Act,Layout");
    g.grid->setcctrlsourcestr("act_nme,rpt_nme");
    EXPECT_EQ(g.grid->columncount(), 2);
    EXPECT_EQ(g.headers(), (QStringList{"Act", "Layout"}));
    EXPECT_EQ(g.row(0), (QStringList{"Alpha Band", ""}));
}

TEST(ListGrid, WholeRowsFollowTheCursor)
{
    ActsGrid g;
    g.grid->setcctrlsourcestr("act_nme,act_pk");
    EXPECT_EQ(g.grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(g.grid->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(g.grid->showGrid());
    EXPECT_TRUE(g.grid->verticalHeader()->isHidden());
    EXPECT_EQ(g.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Editing is ruled out twice, by the view's triggers and by the model's flags, so changing the
    // triggers alone does not open the cells.
    EXPECT_FALSE(g.grid->model()->flags(g.grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_GE(g.grid->verticalHeader()->defaultSectionSize(), 16);
    // With the same highlight colour in both states, the current row stands out just as well while
    // another window is active.
    const QPalette p = g.grid->palette();
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));

    showActive(g.window);
    EXPECT_EQ(g.grid->currentIndex().row(), 0);
    // A click on a row makes it the cursor's current row ...
    const QRect third = g.grid->visualRect(g.grid->model()->index(2, 1));
    // visualRect gives viewport coordinates, so the click goes to the viewport. It hits column 1
    // to show that a cell other than the first picks the row too.
    QTest::mouseClick(g.grid->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(g.acts->value("act_nme").toString(), "Charlie Trio");
    EXPECT_EQ(g.grid->selectionModel()->selectedRows().size(), 1);
    // ... and a move of the cursor selects its row.
    g.acts->first();
    EXPECT_EQ(g.grid->currentIndex().row(), 0);
    // Past the last row the cursor has no current row, so the selection must go instead of staying
    // on the row shown before.
    g.acts->goEnd();
    EXPECT_FALSE(g.grid->selectionModel()->hasSelection());
}

TEST(ListGrid, SetgridFitsTheColumnsAndKeepsTheRow)
{
    ActsGrid g;
    g.grid->setcheaderstr("Act Name,Report Layout");
    g.grid->setcctrlsourcestr("act_nme,rpt_nme");
    // Start on the middle row, so that keeping the row can be told from falling back to the first
    // or the last.
    g.acts->goVisible(1);
    g.grid->setgrid();
    EXPECT_EQ(g.acts->value("act_nme").toString(), "Bravo");
    EXPECT_EQ(g.grid->currentIndex().row(), 1);
    // Remember the widths setgrid chose, then let Qt fit the columns by itself: setgrid must have
    // given each column 10 pixels more than its contents need.
    const int fitted0 = g.grid->columnWidth(0);
    const int fitted1 = g.grid->columnWidth(1);
    g.grid->resizeColumnsToContents();
    EXPECT_EQ(fitted0, g.grid->columnWidth(0) + 10);
    EXPECT_EQ(fitted1, g.grid->columnWidth(1) + 10);

    // The current row deleted in another window: the list ends past its last row.
    {
        // The second workspace has a cursor of its own. Its commit takes Bravo out of the table
        // while the grid's cursor still stands on that row, and the next setgrid has to cope with
        // the loss.
        Workspace other("other");
        Cursor* c = gwtest::openBuffered(other, "tblAct");
        c->goVisible(1);
        c->deleteRow();
        ASSERT_TRUE(c->commit().ok);
    }
    g.grid->setgrid();
    EXPECT_TRUE(g.acts->eof());
    // Of the three rows two are left, and the cursor does not slide to a neighbour of the deleted
    // one.
    EXPECT_EQ(g.acts->visibleCount(), 2);
    EXPECT_FALSE(g.grid->selectionModel()->hasSelection());
}

TEST(ListGrid, SetgridWithoutARecordSourceOnlyAppliesCaptionsAndSources)
{
    frmgkbase window;
    auto* grid = new gengrid(&window);
    grid->setcolumncount(2);
    grid->setcheaderstr("One,Two");
    // The alias x is not opened here. Without a record source there is no model to fill, so
    // setgrid only keeps the texts, cut into one caption and one source per column.
    grid->setcctrlsourcestr("x.a,x.b");
    grid->setgrid();
    EXPECT_EQ(grid->model(), nullptr);
    EXPECT_EQ(grid->column(1).header, "Two");
    EXPECT_EQ(grid->column(1).source, "x.b");
}

TEST(ListGrid, DoubleClickPressesTheEditButtonBesideTheGrid)
{
    struct Case {
        const char* name;
        bool inAed;     // cntaed1 holding cmdEdit
        bool edit;      // cmdEdit
        bool edit1;     // cmdEdit1
        // The expected presses in their order: first the button in cntaed1, then cmdEdit, then
        // cmdEdit1.
        QStringList pressed;
    };
    // The last case shows that the three lookups are no alternatives: with all the buttons
    // present, one double click presses all three.
    const Case cases[] = {
        {"none of the names", false, false, false, {}},
        {"cmdEdit in cntaed1", true, false, false, {"aed"}},
        {"cmdEdit", false, true, false, {"edit"}},
        {"cmdEdit1", false, false, true, {"edit1"}},
        {"each test on its own", true, true, true, {"aed", "edit", "edit1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActsGrid g;
        g.grid->setcctrlsourcestr("act_nme");
        QStringList pressed;
        auto* layout = g.window.layout();
        // Makes a button that adds its log word to pressed when clicked. The object name is what
        // the grid's search goes by. The slot keeps only the pointer log, so callers must pass
        // text that outlives the button, as string literals do.
        auto button = [&](QWidget* parent, const char* name, const char* log) {
            auto* b = new QPushButton(QString::fromLatin1(name), parent);
            b->setObjectName(QString::fromLatin1(name));
            QObject::connect(b, &QPushButton::clicked, [&pressed, log] { pressed << QString::fromLatin1(log); });
            if (parent->layout())
                parent->layout()->addWidget(b);
            else
                layout->addWidget(b);
        };
        // A button of another name, and one further down, are no Edit buttons of the grid.
        button(&g.window, "cmdEditor", "wrong");
        // This container is not named cntaed1, so its cmdEdit must stay unpressed, though a button
        // of that name counts directly on the window and inside cntaed1.
        auto* deeper = new cntgkbase(&g.window);
        layout->addWidget(deeper);
        new QVBoxLayout(deeper);
        button(deeper, "cmdEdit", "deeper");
        if (c.inAed) {
            auto* aed = new cntgkbase(&g.window);
            aed->setObjectName("cntaed1");
            new QVBoxLayout(aed);
            layout->addWidget(aed);
            button(aed, "cmdEdit", "aed");
        }
        if (c.edit)
            button(&g.window, "cmdedit", "edit");  // names match without regard to case
        if (c.edit1)
            button(&g.window, "cmdEdit1", "edit1");
        showActive(g.window);
        const QRect first = g.grid->visualRect(g.grid->model()->index(0, 0));
        gwtest::doubleClick(g.grid->viewport(), first.center());
        EXPECT_EQ(pressed, c.pressed);
    }
}

TEST(ListGrid, AWindowMayGiveItsGridADoubleClickOfItsOwn)
{
    ActsGrid g;
    g.grid->setcctrlsourcestr("act_nme");
    // An Edit button with the right name stands beside the grid, so a count of zero for it shows
    // that setdblclick replaces the usual press and does not add to it.
    auto* edit = new cmdedit(&g.window);
    edit->setObjectName("cmdEdit");
    g.window.layout()->addWidget(edit);
    int own = 0;
    int classClicks = 0;
    edit->setclick([&] { ++classClicks; });
    g.grid->setdblclick([&] { ++own; });
    showActive(g.window);
    gwtest::doubleClick(g.grid->viewport(), g.grid->visualRect(g.grid->model()->index(1, 0)).center());
    EXPECT_EQ(own, 1);
    EXPECT_EQ(classClicks, 0);
    // Below the last row there is no row to open.
    gwtest::doubleClick(g.grid->viewport(), QPoint(5, g.grid->viewport()->height() - 3));
    // Still the one from row 1: a double click on the empty area does not reach even the window's
    // own handler.
    EXPECT_EQ(own, 1);
}
