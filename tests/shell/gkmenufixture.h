#pragma once
// The main window with its menu bar, offscreen, and a set list window stand-in that records the
// controls the menu presses.

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/setlistcommands.h"
#include "core/windowregistry.h"
#include "libs/widgettest.h"
#include "shell/gkmenu.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "support/workfolder.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QVBoxLayout>

namespace menutest {

// Shows a page number and records each press as "page:control"; Chkfilter1 is a real check box
// whose click flips it.
class FakeSetList : public QWidget, public gw::SetListCommands {
public:
    explicit FakeSetList(int page = 1) : page(page), filter(new QCheckBox(QStringLiteral("Apply Filter"), this))
    {
        setWindowTitle(QStringLiteral("Gigwright - Setlist Creation Software"));
        filter->setObjectName(QStringLiteral("Chkfilter1"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("A set list window stand-in"), this));
        layout->addWidget(filter);
        layout->addStretch();
        QObject::connect(filter, &QCheckBox::clicked, [this] { ++filterClicks; });
        resize(420, 260);
    }
    int activepage() const override { return page; }
    bool press(int onPage, const QString& control) override
    {
        pressed << QStringLiteral("%1:%2").arg(onPage).arg(control);
        if (control == QLatin1String("Chkfilter1"))
            filter->click();
        return true;
    }

    int page;
    QCheckBox* filter;
    int filterClicks = 0;
    QStringList pressed;
};

class MenuTest : public ::testing::Test {
public:
    void SetUp() override
    {
        gw::resetGlobals();
        gw::g().progpath = work.path() + QStringLiteral("/");
        // The programs built beside the tests are not the ones these tests put in the program folder.
        gw::setCompanionFolder(work.path() + QStringLiteral("/no-companions"));
        gw::clearWindowRegistry();
        gw::clearMenuRoutines();
        gw::setMenuWindowOpener({});
        main.resize(900, 640);
        gw::setMainWindow(&main);
        gw::gkmenu(&main);
    }
    void TearDown() override
    {
        gw::setMainWindow(nullptr);
        gw::clearWindowRegistry();
        gw::clearMenuRoutines();
        gw::setMenuWindowOpener({});
    }

    QMenu* pad(const QString& name) const
    {
        auto* menu = main.menuBar()->findChild<QMenu*>(name);
        EXPECT_NE(menu, nullptr) << name.toStdString();
        return menu;
    }
    // The entry of the pad whose caption, as the user reads it, is caption.
    static QAction* entry(QMenu* menu, const QString& caption)
    {
        for (QAction* a : menu->actions())
            if (QString(a->text()).remove('&') == caption)
                return a;
        ADD_FAILURE() << "no entry " << caption.toStdString() << " in " << menu->title().toStdString();
        return nullptr;
    }
    // The entry of whichever pad holds caption.
    QAction* entry(const QString& caption) const
    {
        for (QAction* p : main.menuBar()->actions())
            for (QAction* a : p->menu()->actions())
                if (QString(a->text()).remove('&') == caption)
                    return a;
        ADD_FAILURE() << "no entry " << caption.toStdString();
        return nullptr;
    }
    // Opens the menu as a user does (its entries are evaluated then) and closes it again.
    void openAndClose(QMenu* menu)
    {
        menu->popup(main.mapToGlobal(QPoint(10, 30)));
        gwtest::settle();
        menu->hide();
        gwtest::settle();
    }
    QMdiSubWindow* place(QWidget* window)
    {
        QMdiSubWindow* sub = main.mdiArea()->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        main.mdiArea()->setActiveSubWindow(sub);
        gwtest::settle();
        return sub;
    }

    gwtest::WorkFolder work;
    gw::ScopedScriptedDialogs dialogs;
    gw::MainWindow main;
};

} // namespace menutest
