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
#include "support/screenshots.h"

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
    // Pages 3 and 4 of a set list without notes or linked files.
    for (int page : {1, 2, 3, 4}) {
        ASSERT_TRUE(goPage(w, page));
        if (page == 2) {
            ASSERT_EQ(order(w)->rowcount(), 20);
            ASSERT_EQ(picker(w)->rowcount(), 20);  // the quartet's songs
        }
        gwtest::expectNothingClipped(*w, gwtest::ClipCheck::WidthOnly);
        for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", gwtest::darkVariant(light)}}) {
            applyPalette(main, palette);
            gwtest::settle();
            for (int ratio : {1, 2})
                gwtest::shoot(main, QStringLiteral("setlist-page%1-%2").arg(page).arg(QString::fromLatin1(name)), ratio);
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
