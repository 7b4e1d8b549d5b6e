// The Window pad over the main window's MDI area, and pictures of the window with a menu open.

#include "gkmenufixture.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStatusBar>

#include <utility>

using namespace menutest;

namespace {

QLabel* window(const QString& title)
{
    auto* label = new QLabel(title);
    label->setWindowTitle(title);
    label->resize(300, 200);
    return label;
}

} // namespace

TEST_F(MenuTest, TheWindowPadCascadesTilesAndCyclesTheSubWindows)
{
    gwtest::showActive(main);
    QMdiArea* area = main.mdiArea();
    QMdiSubWindow* first = place(window("First"));
    QMdiSubWindow* second = place(window("Rock & Roll"));
    first->move(200, 150);
    second->move(200, 150);
    QMenu* pad = this->pad("mnuWindow");

    entry(pad, "Cascade")->trigger();
    gwtest::settle();
    // One behind the other, each moved right and down from the one before.
    EXPECT_LT(first->x(), second->x());
    EXPECT_LT(first->y(), second->y());
    EXPECT_TRUE(first->geometry().intersects(second->geometry()));

    entry(pad, "Arrange All")->trigger();
    gwtest::settle();
    // Side by side, nothing overlapping, together filling the area.
    EXPECT_FALSE(first->geometry().intersects(second->geometry()));
    EXPECT_EQ(first->geometry().united(second->geometry()), area->viewport()->rect());

    ASSERT_EQ(area->currentSubWindow(), second);
    entry(pad, "Cycle")->trigger();
    EXPECT_EQ(area->currentSubWindow(), first);
    entry(pad, "Cycle")->trigger();
    EXPECT_EQ(area->currentSubWindow(), second);
    // Ctrl+F1 from the active window does the same.
    QTest::keyClick(second->widget(), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(area->currentSubWindow(), first);

    // The open windows are listed below the pad's own entries, the current one ticked; choosing
    // one makes it current.
    openAndClose(pad);
    QStringList listed;
    QList<QAction*> entries;
    for (QAction* a : pad->actions().mid(4)) {
        if (a->isSeparator())
            continue;
        listed << a->text() + (a->isChecked() ? " *" : "");
        entries << a;
    }
    // An ampersand of a caption is shown as it stands.
    EXPECT_EQ(listed, QStringList({"&1 First *", "&2 Rock && Roll"}));
    EXPECT_TRUE(pad->actions().at(4)->isSeparator());
    entries.at(1)->trigger();
    EXPECT_EQ(area->currentSubWindow(), second);
    // Opened again, the list is rebuilt, not doubled.
    delete first;
    openAndClose(pad);
    EXPECT_EQ(pad->actions().size(), 6);
    EXPECT_EQ(pad->actions().last()->text(), "&1 Rock && Roll");
    delete second;
    openAndClose(pad);
    EXPECT_EQ(pad->actions().size(), 4);
}

TEST_F(MenuTest, PicturesOfTheMainWindowWithTheSetListAndWindowMenusOpen)
{
    main.resize(760, 520);
    gwtest::showActive(main);
    place(new FakeSetList(1))->setGeometry(120, 90, 460, 300);
    place(new FakeSetList(2))->setGeometry(40, 30, 460, 300);
    main.statusBar()->showMessage("Ready");

    const QString folder = QDir(gwtest::binDir()).absoluteFilePath("../screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPalette light = QApplication::palette();
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2e));
    dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x38));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x34));
    dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    dark.setColor(QPalette::Light, QColor(0x3a, 0x3a, 0x40));
    dark.setColor(QPalette::Midlight, QColor(0x34, 0x34, 0x3a));
    dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x2c));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1b));
    dark.setColor(QPalette::Shadow, QColor(0x0c, 0x0c, 0x0e));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
    dark.setColor(QPalette::Light, QColor(0x3a, 0x3a, 0x40));
    dark.setColor(QPalette::Midlight, QColor(0x34, 0x34, 0x3a));
    dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x2c));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1b));
    dark.setColor(QPalette::Shadow, QColor(0x0c, 0x0c, 0x0e));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x86));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x86));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x86));
    struct Shot {
        const char* menu;
        int highlighted;  // the entry under the pointer
        const char* file;
    };
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        for (const Shot& shot : {Shot{"mnuSetList", 3, "mainmenu-setlist"}, Shot{"mnuWindow", 0, "mainmenu-window"}}) {
            SCOPED_TRACE(shot.file);
            QApplication::setPalette(palette);
            gwtest::settle();
            // The area behind the windows follows the palette.
            EXPECT_EQ(main.mdiArea()->background().color(), QApplication::palette().color(QPalette::Dark));
            QMenu* menu = pad(shot.menu);
            // Opened from its pad, as a click on it opens it, an entry highlighted.
            main.menuBar()->setActiveAction(menu->menuAction());
            gwtest::settle();
            ASSERT_TRUE(menu->isVisible());
            menu->setActiveAction(menu->actions().at(shot.highlighted));
            gwtest::settle();
            EXPECT_EQ(main.statusBar()->currentMessage(), menu->actions().at(shot.highlighted)->statusTip());
            // The whole menu lies inside the window, every entry fully readable.
            const QRect inMain(main.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->size());
            EXPECT_TRUE(main.rect().contains(inMain));
            for (QAction* a : menu->actions()) {
                if (!a->isSeparator()) {
                    EXPECT_GE(menu->actionGeometry(a).width(),
                              menu->fontMetrics().horizontalAdvance(QString(a->text()).remove('&')));
                }
            }
            for (int ratio : {1, 2}) {
                QPixmap picture(main.size() * ratio);
                picture.setDevicePixelRatio(ratio);
                main.render(&picture);
                QPainter painter(&picture);
                menu->render(&painter, inMain.topLeft());
                painter.end();
                const QString file = folder + QStringLiteral("/%1-%2@%3x.png").arg(shot.file, name).arg(ratio);
                ASSERT_TRUE(picture.save(file)) << file.toStdString();
                EXPECT_EQ(QImage(file).size(), main.size() * ratio);
            }
            menu->hide();
            gwtest::settle();
        }
    }
    QApplication::setPalette(light);
}
