// Pictures of the set finder over a band's library (acts, forty songs, set lists of twenty songs),
// in the light and a dark palette at pixel ratios 1 and 2, written into the build folder's
// screenshots folder for a reviewer to look at. The test also checks what a look at them would:
// every caption has the room it needs, everything lies inside the window, and every column of
// the list shows its longest entry whole.

#include "findset_fixture.h"

#include "libs/gengrid.h"
#include "libs/widgettest.h"
#include "setlists/frmfindset.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPixmap>

using namespace findsettest;

namespace {

QString screenshotFolder()
{
    const QString folder = QDir(gwtest::binDir()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

void shoot(QWidget& window, const QString& name, int ratio)
{
    QPixmap picture(window.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window.palette().color(QPalette::Window));
    window.render(&picture);
    const QString file = QDir(screenshotFolder()).filePath(QStringLiteral("%1@%2x.png").arg(name).arg(ratio));
    ASSERT_TRUE(picture.save(file)) << file.toStdString();
    EXPECT_EQ(QImage(file).size(), window.size() * ratio);
}

void expectNothingClipped(QWidget& window)
{
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)
            || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)))
            continue;
        const QString what = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << what.toStdString();
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << what.toStdString();
        EXPECT_TRUE(inside.contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()))) << what.toStdString();
    }
}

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

QPalette darkPalette(QPalette p)
{
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x38));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Button, QColor(0x30, 0x30, 0x36));
    p.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    return p;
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
    expectNothingClipped(finder);
    expectColumnsShowTheirText(*grid);

    const QPalette light = finder.palette();
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", darkPalette(light)}}) {
        finder.setPalette(palette);
        grid->setPalette(palette);
        gwtest::settle();
        for (int ratio : {1, 2})
            shoot(finder, QStringLiteral("findset-%1").arg(QString::fromLatin1(name)), ratio);
    }
    finder.setPalette(light);

    // At its smallest the window still shows every caption.
    finder.resize(finder.minimumSize());
    gwtest::settle();
    expectNothingClipped(finder);
    EXPECT_TRUE(dialogs->shown().empty());
}
