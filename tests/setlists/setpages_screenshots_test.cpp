// Pictures of the main window with a set list window on its notes page (notes gathered from the
// songs) and on its linked files page (a festival set's recordings and charts), in the light and
// a dark palette at pixel ratios 1 and 2, written into the build folder's screenshots folder.

#include "setpages_fixture.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "libs/widgettest.h"
#include "setlists/setmediapage.h"
#include "shell/gkmenu.h"
#include "shell/mainwindow.h"
#include "support/screenshots.h"

#include <QMdiSubWindow>

using namespace findsettest;

namespace setpagestest {
namespace {

void applyPalette(QWidget& top, const QPalette& p)
{
    top.setPalette(p);
    for (QWidget* w : top.findChildren<QWidget*>())
        w->setPalette(p);
}

TEST_F(SetPagesTest, ScreenshotsOfTheNotesAndLinkedFilesPages)
{
    realisticLibrary();
    // The festival set (songs 3 to 22): notes on a few songs, recordings and charts on most.
    setNotes(3, "Start with the bridge; drums in on the second A.");
    setNotes(5, "Tenor solo two choruses, then trade fours.");
    setNotes(8, "Ballad tempo, brushes only.");
    sql("UPDATE tblSetlists SET set_txt = ?, media_val = ? WHERE pksetid = 3",
        {"Load-in 5 pm at the side gate. Sound check 6:15.\r\nBring the spare music stands.", filesFolder() + "/Festival"});
    QDir().mkpath(filesFolder() + "/Festival");
    const char* kinds[] = {"mp3", "pdf", "flac", "mp3"};
    for (qint64 song = 3; song <= 16; ++song) {
        const QString title = column("SELECT songtitle FROM tblSongs WHERE pksongid = ?", {song}).value(0);
        attach(song, QStringLiteral("Recordings/%1.%2").arg(title, QString::fromLatin1(kinds[song % 4])));
        if (song % 3 == 0)
            attach(song, QStringLiteral("Charts/%1 (lead sheet).pdf").arg(title));
    }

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
    selectSet(w, 3);

    ASSERT_TRUE(goPage(w, 3));
    find<gw::cmdbase>(w, "cmdImportNotes", 3)->click();
    dialogs->answer(gw::MsgResult::Yes);  // leaving page 3 saves the gathered notes
    ASSERT_TRUE(goPage(w, 4));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    ASSERT_EQ(gridRows(w).size(), 19);
    EXPECT_EQ(types(w), (QStringList{"*.* (All Files)", "*.flac", "*.mp3", "*.pdf"}));

    const QPalette light = main.palette();
    for (int page : {3, 4}) {
        ASSERT_TRUE(goPage(w, page));
        gwtest::expectNothingClipped(*w, gwtest::ClipCheck::WidthOnly);
        for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", gwtest::darkVariant(light)}}) {
            applyPalette(main, palette);
            gwtest::settle();
            for (int ratio : {1, 2})
                gwtest::shoot(main, QStringLiteral("setlist-%1-%2").arg(page == 3 ? "notes" : "files", QString::fromLatin1(name)), ratio);
        }
        applyPalette(main, light);
    }
    EXPECT_EQ(dialogs->messages().size(), 1u);
    gw::g().plNoClear = true;
    sub->close();
    gw::g().plNoClear = false;
    gw::setMainWindow(nullptr);
}

} // namespace
} // namespace setpagestest
