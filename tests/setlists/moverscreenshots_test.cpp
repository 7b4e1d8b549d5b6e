// Pictures of the set editor's mover over a library of 40 songs with a 20-song running order, in
// the light and a dark palette at pixel ratios 1 and 2, written into the build folder's
// screenshots folder for a reviewer. The test checks what a look at them would: the captions are
// whole, the lists lie inside the window, and the rows are readable in both palettes.

#include "movertest.h"

#include <QDir>
#include <QPixmap>
#include <QPushButton>

#include <functional>

using namespace movertest;

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x20, 0x20, 0x24), base(0x2a, 0x2a, 0x2e), text(0xe8, 0xe8, 0xe8);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, QColor(0x34, 0x34, 0x3a));
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::Mid, QColor(0x60, 0x60, 0x68));
        p.setColor(group, QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x58));
        p.setColor(group, QPalette::Dark, QColor(0x10, 0x10, 0x12));
    }
    return p;
}

// The share of pixels of the area whose lightness differs clearly from the list's background:
// text that shows.
double inked(const QImage& image, const QRect& area, const QColor& background)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 80;
    return double(ink) / double(area.width() * area.height());
}

// Draws the window in both palettes at both ratios into screenshots/<name>-<palette>@<ratio>x.png;
// each check runs on every picture.
void shootAll(QWidget& window, const QString& name, const std::function<void(const QImage&, const QPalette&, int)>& check)
{
    const QString folder = QDir(gwtest::binDir()).absoluteFilePath("../screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPalette light = window.palette();
    for (const auto& [look, palette] : {std::pair{"light", light}, std::pair{"dark", darkPalette()}}) {
        window.setPalette(palette);
        gwtest::settle();
        for (int ratio : {1, 2}) {
            QPixmap picture(window.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(palette.color(QPalette::Window));
            window.render(&picture);
            const QString file = folder + QStringLiteral("/%1-%2@%3x.png").arg(name, look).arg(ratio);
            ASSERT_TRUE(picture.save(file)) << file;
            const QImage image(file);
            EXPECT_EQ(image.size(), window.size() * ratio);
            check(image, palette, ratio);
        }
    }
    window.setPalette(light);
}

} // namespace

TEST_F(MoverTest, PicturesInLightAndDarkAtPixelRatiosOneAndTwo)
{
    storeSongs(QStringList{
        "Autumn Leaves", "Blue Bossa", "Caravan", "Donna Lee", "Equinox", "Footprints", "Giant Steps",
        "Harlem Nocturne", "In a Sentimental Mood", "Just Friends", "Killer Joe", "Lullaby of Birdland",
        "Mack the Knife", "Night and Day", "Oleo", "Perdido", "Quiet Nights", "Round Midnight", "Satin Doll",
        "Take the A Train", "Up Jumped Spring", "Valse Hot", "Watermelon Man", "Yardbird Suite", "All Blues",
        "Bye Bye Blackbird", "Cantaloupe Island", "Days of Wine and Roses", "East of the Sun",
        "Fly Me to the Moon", "Georgia on My Mind", "How High the Moon", "It Could Happen to You",
        "Joy Spring", "Look for the Silver Lining", "Misty", "My Funny Valentine", "Nica's Dream",
        "On Green Dolphin Street", "Stella by Starlight"});
    MoverWindow window;
    window.resize(620, 520);
    QList<int> order;
    for (int i = 0; i < 20; ++i)
        order.append((i * 7) % 40 + 1);
    window.fillOrder(order);
    gwtest::showActive(window);
    gwtest::settle();
    window.picker()->selectrows({2, 3});
    window.order()->selectrows({4});
    ASSERT_EQ(window.picker()->rowcount(), 40);
    ASSERT_EQ(window.order()->rowcount(), 20);

    for (QWidget* w : {static_cast<QWidget*>(window.mover()->lblSource()),
                       static_cast<QWidget*>(window.mover()->lblDestination()),
                       static_cast<QWidget*>(window.picker()), static_cast<QWidget*>(window.order())}) {
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName();
        EXPECT_TRUE(window.rect().contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()))) << w->objectName();
    }

    shootAll(window, "mover", [&](const QImage& image, const QPalette& palette, int ratio) {
        // An unselected row of the running order shows its title against the list.
        const QRect row = window.order()->visualRect(window.order()->model()->index(1, 0));
        const QRect text(window.order()->viewport()->mapTo(&window, row.topLeft()) * ratio, row.size() * ratio);
        EXPECT_GT(inked(image, text, palette.color(QPalette::Base)), 0.02) << ratio;
    });
}

TEST_F(MoverTest, PicturesOfTheGeneralMoverWithItsButtons)
{
    storeSongs(12);
    MoverWindow window(MoverWindow::Kind::General);
    window.resize(480, 320);
    gwtest::showActive(window);
    gwtest::settle();
    window.picker()->selectrows({0, 1, 2});
    window.mover()->moveitems(window.picker());
    for (QPushButton* b : {static_cast<QPushButton*>(window.mover()->cmdMove()),
                           static_cast<QPushButton*>(window.mover()->cmdRemoveAll())}) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_GE(b->width(), b->minimumSizeHint().width());
        EXPECT_FALSE(b->text().isEmpty());
    }
    shootAll(window, "mover-general", [&](const QImage& image, const QPalette& palette, int ratio) {
        // The arrow of a button stands out from the button: measured over the square of its caption
        // in the middle of the face, so that the width the caption's font gives the button does not count.
        QPushButton* b = window.mover()->cmdMove();
        const int side = qMin(b->width(), b->height()) - 8;
        const QPoint centre = b->mapTo(&window, b->rect().center());
        const QRect square(QPoint(centre.x() - side / 2, centre.y() - side / 2) * ratio, QSize(side, side) * ratio);
        EXPECT_GT(inked(image, square, palette.color(QPalette::Button)), 0.02) << ratio;
    });
}

TEST_F(MoverTest, PictureOfARowHeldByItsHandle)
{
    storeSongs(30);
    MoverWindow window;
    window.resize(520, 360);
    window.fillOrder({3, 9, 14, 20, 21, 25, 28, 30});
    gwtest::showActive(window);
    gwtest::settle();
    // The second row is held by its handle over the gap below the fifth: a line shows where it
    // would go, and the pointer is the drag pointer.
    QWidget* vp = window.order()->viewport();
    const QRect fifth = window.order()->visualRect(window.order()->model()->index(4, 0));
    const QPoint to(window.handlePoint(1).x(), fifth.bottom() - 2);
    QTest::mousePress(vp, Qt::LeftButton, {}, window.handlePoint(1));
    QTest::mouseMove(vp, to);
    EXPECT_EQ(vp->cursor().shape(), Qt::BitmapCursor);
    shootAll(window, "mover-handle-drag", [&](const QImage& image, const QPalette& palette, int ratio) {
        // The line lies on the gap, in the highlight colour.
        const QPoint at = vp->mapTo(&window, QPoint(vp->width() / 2, fifth.bottom() + 1)) * ratio;
        bool line = false;
        for (int dy = -2 * ratio; dy <= 2 * ratio && !line; ++dy)
            line = QColor(image.pixel(at.x(), at.y() + dy)) == palette.color(QPalette::Highlight);
        EXPECT_TRUE(line) << ratio;
    });
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window.order()->value(4, 2).toInt(), 9);
}
