// Pictures of the set finder over a band's library (acts, forty songs, set lists of twenty songs),
// in the light and a dark palette at pixel ratios 1 and 2, written into the build folder's
// screenshots folder for a reviewer to look at. The test also checks what a look at them would:
// every caption has the room it needs, everything lies inside the window, and every column of
// the list shows its longest entry whole.

#include "findset_fixture.h"

#include "libs/gengrid.h"
#include "libs/widgettest.h"
#include "setlists/frmfindset.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

using namespace findsettest;

namespace {

// Every cell's text fits its column, and the columns fit the list without a horizontal scroll.
void expectColumnsShowTheirText(gw::gengrid& grid)
{
    const QAbstractItemModel* m = grid.model();
    ASSERT_NE(m, nullptr);
    const QFontMetrics fm(grid.font());
    for (int col = 0; col < m->columnCount(); ++col) {
        int widest = fm.horizontalAdvance(m->headerData(col, Qt::Horizontal).toString());
        for (int row = 0; row < m->rowCount(); ++row)
            widest = qMax(widest, fm.horizontalAdvance(m->index(row, col).data().toString()));
        EXPECT_GE(grid.columnWidth(col), widest) << col;
    }
    EXPECT_LE(grid.horizontalHeader()->length(), grid.viewport()->width());
}

} // namespace

TEST_F(FindSetTest, ScreenshotsOfTheFinderInLightAndDarkPalettesAtPixelRatiosOneAndTwo)
{
    realisticLibrary();
    Caller caller;
    gw::frmfindset finder(caller.widget());
    gwtest::showActive(finder);
    gwtest::settle();
    auto* grid = finder.findChild<gw::gengrid*>(QStringLiteral("Gengrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 5);
    gwtest::expectNothingClipped(finder);
    expectColumnsShowTheirText(*grid);

    const QPalette light = finder.palette();
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", gwtest::darkVariant(light)}}) {
        finder.setPalette(palette);
        grid->setPalette(palette);
        gwtest::settle();
        for (int ratio : {1, 2})
            gwtest::shoot(finder, QStringLiteral("findset-%1").arg(QString::fromLatin1(name)), ratio);
    }
    finder.setPalette(light);

    // At its smallest the window still shows every caption.
    finder.resize(finder.minimumSize());
    gwtest::settle();
    gwtest::expectNothingClipped(finder);
    EXPECT_TRUE(dialogs->shown().empty());
}
