// Pictures of the whole main window with a set list window on its browser and on its editor,
// over a band's library (acts, forty songs, a twenty-song running order), in the light and a dark
// palette at pixel ratios 1 and 2, written into the build folder's screenshots folder. The test
// also checks what a look at them would: captions have their room and lie inside the window.

#include "frmsetlist_fixture.h"

#include "core/globals.h"
#include "libs/widgettest.h"
#include "setlists/gkmover.h"
#include "shell/gkmenu.h"
#include "shell/mainwindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPixmap>

using namespace findsettest;

namespace setlistwindowtest {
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
        EXPECT_TRUE(inside.contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()))) << what.toStdString();
    }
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
    p.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x16));
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    return p;
}

void applyPalette(QWidget& top, const QPalette& p)
{
    top.setPalette(p);
    for (QWidget* w : top.findChildren<QWidget*>())
        w->setPalette(p);
}

TEST_F(SetListWindowTest, ScreenshotsOfTheMainWindowWithTheBrowserAndTheEditor)
{
    realisticLibrary();
    gw::MainWindow main;
    main.setWindowTitle("Gigwright");
    gw::setMainWindow(&main);
    gw::gkmenu(&main);
    main.resize(1100, 760);
    QMdiSubWindow* sub = main.openSubWindow("frmsetlist");
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<gw::frmsetlist*>(sub->widget());
    ASSERT_NE(w, nullptr);
    gwtest::showActive(main);
    sub->move(8, 8);
    sub->resize(sub->sizeHint().expandedTo(QSize(900, 600)));
    gwtest::settle();

    selectSet(w, 3);  // the festival: a twenty-song running order
    const QPalette light = main.palette();
    // Pages 3 and 4 hold placeholders until the notes and media pages exist.
    for (int page : {1, 2, 3, 4}) {
        ASSERT_TRUE(goPage(w, page));
        if (page == 2) {
            ASSERT_EQ(order(w)->rowcount(), 20);
            ASSERT_EQ(picker(w)->rowcount(), 20);  // the quartet's songs
        }
        expectNothingClipped(*w);
        for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", darkPalette(light)}}) {
            applyPalette(main, palette);
            gwtest::settle();
            for (int ratio : {1, 2})
                shoot(main, QStringLiteral("setlist-page%1-%2").arg(page).arg(QString::fromLatin1(name)), ratio);
        }
        applyPalette(main, light);
    }
    EXPECT_TRUE(dialogs->shown().empty());
    gw::g().plNoClear = true;
    sub->close();
    gw::g().plNoClear = false;
    gw::setMainWindow(nullptr);
}

} // namespace
} // namespace setlistwindowtest
