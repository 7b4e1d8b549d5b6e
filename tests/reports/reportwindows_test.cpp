// The four report windows as a whole: opened by name from the Reports menu, every control named
// for a screen reader, the boxes lined up, and pictures of each window in light and dark at pixel
// ratios 1 and 2 for a reviewer.

#include "reportwindowstest.h"

#include "core/windowregistry.h"
#include "libs/daterange.h"
#include "libs/doform.h"
#include "libs/palettes.h"
#include "libs/txtdate.h"
#include "reports/cntprint.h"
#include "reports/frmnoperf.h"
#include "reports/frmperfcount.h"
#include "reports/frmsetsrpt.h"
#include "reports/frmsongsrpt.h"
#include "reports/reportwindows.h"
#include "shell/gkmenu.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "support/screenshots.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>

using namespace gw;
using gwtest::ReportWindowsTest;

namespace {

struct WindowCase {
    const char* menuEntry;
    const char* caption;
};
// The order is shared with makeWindow and with the name arrays in the tests below, which all use
// the same index: 0 set lists, 1 songs list, 2 performance count, 3 songs not performed.
const WindowCase kWindows[] = {{"Setlists", "Setlists Report"},
                               {"Songs List", "Songs List"},
                               {"Performance Count", "Performance Count"},
                               {"Songs Not Performed", "Songs Not Performed"}};

std::unique_ptr<frmreportbase> makeWindow(int index)
{
    switch (index) {
    case 0: return std::make_unique<frmsetsrpt>();
    case 1: return std::make_unique<frmsongsrpt>();
    case 2: return std::make_unique<frmperfcount>();
    default: return std::make_unique<frmnoperf>();
    }
}

// The window registry and the menu's opener are global, so the fixture registers only the report
// windows before a test and empties both afterwards, leaving nothing for later tests to trip over.
class ReportWindows : public ReportWindowsTest {
protected:
    ReportWindows()
    {
        clearWindowRegistry();
        registerReportWindows();
    }
    ~ReportWindows() override
    {
        clearWindowRegistry();
        setMenuWindowOpener({});
    }
};

// Each entry of the Reports menu opens its window by name, modal, with its own workspace and
// tables; closing it closes them.
TEST_F(ReportWindows, TheReportsMenuOpensEachWindowByName)
{
    storeHistory();
    MainWindow main;
    setMainWindow(&main);
    gkmenu(&main);
    setMenuWindowOpener([](const QString& name, QWidget* parent) { return openform(name, parent); });
    QMenu* reports = main.menuBar()->findChild<QMenu*>("mnuReports");
    ASSERT_NE(reports, nullptr);
    for (const WindowCase& w : kWindows) {
        SCOPED_TRACE(w.menuEntry);
        QAction* entry = nullptr;
        for (QAction* a : reports->actions())
            if (a->text().remove('&') == QLatin1String(w.menuEntry))
                entry = a;
        ASSERT_NE(entry, nullptr);
        QString seen;
        bool tablesOpen = false;
        // Triggering the entry blocks until the modal window closes, so the check is queued
        // beforehand and runs inside the window's own event loop. If no report window is open by
        // then, it returns without touching the results, and the empty caption fails the
        // comparison below.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<frmreportbase*>(QApplication::activeModalWidget());
            if (!form)
                return;
            seen = form->windowTitle();
            tablesOpen = form->privateworkspace() && form->dataworkspace().isOpen("tblSongs")
                         && form->dataworkspace().isOpen("tblSetSongs") && form->dataworkspace().isOpen("tblSetlists")
                         && form->dataworkspace().isOpen("tblAct");
            // Cancel ends the modal loop; without it the trigger call would not return.
            form->cancelbutton()->click();
        });
        entry->trigger();
        EXPECT_EQ(seen, w.caption);
        EXPECT_TRUE(tablesOpen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(dialogs->messages().empty());
    // The global pointer is cleared while the local main window still exists, so it does not
    // dangle afterwards.
    setMainWindow(nullptr);
}

TEST_F(ReportWindows, RegisteredUnderTheirNames)
{
    const char* names[] = {"frmsetsrpt", "frmsongsrpt", "frmperfcount", "frmnoperf"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(hasWindow(names[i]));
        // The name is looked up in capitals to show that case does not matter, while the object
        // name of the window keeps its lower case.
        std::unique_ptr<QWidget> window(createWindow(QString::fromLatin1(names[i]).toUpper()));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), kWindows[i].caption);
        EXPECT_EQ(window->objectName(), names[i]);
    }
}

// Every control a user reaches has a name a screen reader speaks: its caption, or its label.
TEST_F(ReportWindows, EveryControlHasASpokenName)
{
    for (int i = 0; i < 4; ++i) {
        auto window = makeWindow(i);
        window->show();
        SCOPED_TRACE(kWindows[i].caption);
        QStringList names;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Only drop-downs, edits, buttons and spin boxes that are visible in the window count.
            // Children of a line edit, such as its clear button, are left out because they are
            // parts of a control already checked.
            if (!(qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w)
                  || qobject_cast<QSpinBox*>(w))
                || !w->isVisibleTo(window.get()) || qobject_cast<QLineEdit*>(w->parentWidget()))
                continue;
            if (qobject_cast<QLineEdit*>(w) && (qobject_cast<QComboBox*>(w->parentWidget())
                                                || qobject_cast<QSpinBox*>(w->parentWidget())))
                continue;  // the edit inside a spin box
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(a, nullptr);
            // A drop-down speaks its entry; what it is comes from the label it is labelled by.
            QString name = a->text(QAccessible::Name).remove('&');
            const auto labels = a->relations(QAccessible::Label);
            // A label tied to the control wins over the control's own name. Buttons and check
            // boxes normally have no such label and keep their caption.
            if (!labels.isEmpty())
                name = labels.first().first->text(QAccessible::Name).remove('&');
            EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
            names << name;
        }
        EXPECT_TRUE(names.contains("Act:")) << names.join(", ");
        EXPECT_TRUE(names.contains("Send Report To:")) << names.join(", ");
        EXPECT_TRUE(names.contains("Open in Default Viewer?")) << names.join(", ");
        EXPECT_TRUE(names.contains("OK")) << names.join(", ");
        EXPECT_TRUE(names.contains("Cancel")) << names.join(", ");
        EXPECT_TRUE(names.contains("Sort By:")) << names.join(", ");
        // The remaining names depend on the window: only the songs list chooses which songs to
        // include, and it is the one without a date range. The minimum number of performances
        // belongs to the performance count alone.
        if (i == 1) {
            EXPECT_TRUE(names.contains("Songs to Include:")) << names.join(", ");
        }
        if (i != 1) {
            EXPECT_TRUE(names.contains("From Date:")) << names.join(", ");
            EXPECT_TRUE(names.contains("Through Date:")) << names.join(", ");
        }
        if (i == 2) {
            EXPECT_TRUE(names.contains("Only print songs with at least")) << names.join(", ");
        }
    }
}

// The date boxes stand in the same column as the drop-downs.
TEST_F(ReportWindows, BoxesLineUp)
{
    // The songs list, index 1, is left out because it has no date boxes to compare.
    for (int i : {0, 2, 3}) {
        auto window = makeWindow(i);
        gwtest::showActive(*window);
        // Positions are only meaningful once the window is shown and its layout has been worked
        // out.
        gwtest::settle();
        SCOPED_TRACE(kWindows[i].caption);
        auto* range = window->findChild<daterange*>();
        ASSERT_NE(range, nullptr);
        // The boxes may sit in different parent widgets, so each left edge is converted to window
        // coordinates before comparing.
        const int act = window->actlist()->mapTo(window.get(), QPoint(0, 0)).x();
        EXPECT_EQ(range->txtFrom()->mapTo(window.get(), QPoint(0, 0)).x(), act);
        EXPECT_EQ(range->txtThrough()->mapTo(window.get(), QPoint(0, 0)).x(), act);
        EXPECT_EQ(window->output()->cboOutput()->mapTo(window.get(), QPoint(0, 0)).x(), act);
    }
}

TEST_F(ReportWindows, PicturesInLightAndDarkAtPixelRatiosOneAndTwo)
{
    storeHistory();
    const char* files[] = {"frmsetsrpt", "frmsongsrpt", "frmperfcount", "frmnoperf"};
    for (const auto& [paletteName, palette] :
         {std::pair{"light", gwtest::lightPalette()}, std::pair{"dark", gwtest::darkPalette()}}) {
        // The palette holds for one round of the loop, and the windows are created inside it so
        // that they are built with these colours. Two palettes, four windows and two ratios make
        // sixteen pictures.
        gwtest::ScopedPalette scoped(palette);
        for (int i = 0; i < 4; ++i) {
            auto window = makeWindow(i);
            window->actlist()->setCurrentIndex(2);
            gwtest::showActive(*window);
            gwtest::settle();
            // Clipped text is looked for once per window and palette, before its two pictures are
            // taken.
            gwtest::expectNothingClipped(*window);
            for (int ratio : {1, 2})
                gwtest::shoot(*window, QStringLiteral("%1-%2").arg(files[i], paletteName), ratio);
        }
    }
}

} // namespace
