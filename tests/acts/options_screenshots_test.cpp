// Pictures of the options dialog at pixel ratios 1 and 2 in the light and a dark palette, with an
// opened layout list, written into the build folder's screenshots folder for a reviewer; the test
// checks what a look at them would: nothing cut off, everything inside the window.

#include "acts/frmoptions.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "libs/palettes.h"
#include "libs/widgettest.h"
#include "support/screenshots.h"
#include "support/workfolder.h"

#include <QAbstractItemView>
#include <QComboBox>

using namespace gw;

TEST(OptionsScreenshots, TheDialogInLightAndDarkAtPixelRatiosOneAndTwo)
{
    gwtest::WorkFolder work;
    work.makeFolders();
    ScopedScriptedDialogs dialogs;
    for (const char* name : {"rptSetlist.gwr", "rptSetlistLarge.gwr", "rptSetlistCompact.gwr", "rptSongslist.gwr",
                             "rptlyrics.gwr", "rptperfcount.gwr"})
        gwtest::writeAll(work.file(QStringLiteral("Reports/") + name), "<layout/>");
    g().gcsetlistform = "RPTSETLISTLARGE";
    g().gcsongform = "RPTSONGSLIST";
    g().gcsongdisplay = "B";
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        gwtest::ScopedPalette palette(dark ? gwtest::darkPalette() : gwtest::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        frmoptions options;
        gwtest::showActive(options);
        gwtest::settle();
        gwtest::expectNothingClipped(options);
        for (int ratio : {1, 2})
            gwtest::shoot(options, QStringLiteral("options-") + look, ratio);
        // Every entry of the lists fits the list's width, so no name shows cut off.
        for (QComboBox* box : options.findChildren<QComboBox*>())
            for (int i = 0; i < box->count(); ++i)
                EXPECT_LT(box->fontMetrics().horizontalAdvance(box->itemText(i)), box->width() - 24) << box->itemText(i);
        // The set list layouts opened, as the user sees them.
        options.cboSetForm->showPopup();
        gwtest::settle();
        QWidget* popup = options.cboSetForm->view()->window();
        ASSERT_TRUE(popup->isVisible());
        gwtest::shoot(*popup, QStringLiteral("options-setform-list-") + look, 1);
        options.cboSetForm->hidePopup();
        // The dialog at its smallest still shows everything.
        options.resize(options.minimumSize());
        gwtest::settle();
        gwtest::expectNothingClipped(options);
        gwtest::shoot(options, QStringLiteral("options-smallest-") + look, 1);
        options.reject();

        // A song list layout that is not in the reports folder says so in its list.
        g().gcsongform = "RPTOURSONGS";
        frmoptions missing;
        gwtest::showActive(missing);
        EXPECT_EQ(missing.cboSongForm->currentIndex(), -1);
        EXPECT_TRUE(missing.cboSongForm->isEnabled());
        EXPECT_TRUE(missing.lblSongForm->isEnabled());
        EXPECT_EQ(missing.lblSongForm->palette().color(QPalette::WindowText), missing.lblSetForm->palette().color(QPalette::WindowText));
        gwtest::settle();
        gwtest::expectNothingClipped(missing);
        gwtest::shoot(missing, QStringLiteral("options-missing-layout-") + look, 1);
        missing.reject();
        g().gcsongform = "RPTSONGSLIST";
    }
}
