// Pictures of the help viewer (its contents and a chapter of the shipped manual), the About
// window, the splash and the release notes, at pixel ratios 1 and 2 in the light and a dark
// palette, written into the build folder's screenshots folder for a reviewer. The test checks
// what a look at them would: nothing cut off, everything inside its window.

#include "core/scripteddialogs.h"
#include "libs/palettes.h"
#include "libs/widgettest.h"
#include "shell/frmsplash.h"
#include "shell/info/frmabout.h"
#include "shell/info/frmreleasenotes.h"
#include "shell/info/helpwindow.h"
#include "shell/info/runthehelp.h"
#include "shell/info/shippedfiles.h"
#include "shell/logo.h"
#include "support/screenshots.h"
#include "support/workfolder.h"

#include <QListWidget>
#include <QTextBrowser>

using namespace gw;

namespace {

void shootBoth(QWidget& window, const QString& name)
{
    gwtest::settle();
    gwtest::expectNothingClipped(window);
    for (int ratio : {1, 2})
        gwtest::shoot(window, name, ratio);
}

} // namespace

TEST(InfoScreenshots, HelpAboutSplashAndReleaseNotesInLightAndDarkAtPixelRatiosOneAndTwo)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    ASSERT_TRUE(installshippedfiles(work.path()));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.0"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        gwtest::ScopedPalette palette(dark ? gwtest::darkPalette() : gwtest::lightPalette());
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");

        QWidget owner;
        gwtest::showActive(owner);
        runthehelp();
        helpwindow* help = openhelpwindow();
        ASSERT_NE(help, nullptr);
        help->resize(900, 640);
        shootBoth(*help, QStringLiteral("help-contents-") + look);
        help->lstcontents()->setCurrentRow(2);
        shootBoth(*help, QStringLiteral("help-setlists-") + look);
        // Every chapter once, for a reader of the manual to look over.
        if (!dark) {
            for (int row = 1; row < help->lstcontents()->count(); ++row) {
                help->lstcontents()->setCurrentRow(row);
                gwtest::settle();
                gwtest::shoot(*help, QStringLiteral("help-chapter%1").arg(row, 2, 10, QLatin1Char('0')), 1);
            }
        }
        delete help;

        frmAbout about;
        gwtest::showActive(about);
        shootBoth(about, QStringLiteral("about-") + look);
        about.accept();

        frmreleasenotes notes;
        gwtest::showActive(notes);
        shootBoth(notes, QStringLiteral("releasenotes-") + look);
        notes.accept();
        QFile::remove(work.file("release_notes.txt"));
        frmreleasenotes missing;
        gwtest::showActive(missing);
        shootBoth(missing, QStringLiteral("releasenotes-missing-") + look);
        missing.accept();
        ASSERT_TRUE(installshippedfiles(work.path()));

        // The splash keeps its own colours whatever the palette.
        frmSplash splash;
        splash.show();
        shootBoth(splash, QStringLiteral("splash-") + look);
    }
    // The logo as the manual shows it.
    ASSERT_TRUE(logopixmap(128).save(QDir(gwtest::screenshotFolder()).filePath(QStringLiteral("logo-128.png"))));
}
