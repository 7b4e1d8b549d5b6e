// The Songs List window: its face, the songs each choice of include, act and order hands on, its
// messages, and the workbook read back.

#include "reportwindowstest.h"

#include "core/globals.h"
#include "reports/cntprint.h"
#include "reports/frmsongsrpt.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

using namespace gw;
using gwtest::expectMessage;
using gwtest::ReportWindowsTest;

namespace {

// Opens the songs report on the stored history and checks which songs each mix of include, act and
// order choices hands on. Most tests set the three lists by index, export to a workbook and
// compare titles or keys read back from it; others click OK directly and look at the recorded
// messages or at preview and PDF text. The window stays open after a run, so one test can change
// its choices and run it again. Expected lists are literal, so a change to the stored history
// changes them too.
class SongsReport : public ReportWindowsTest {
protected:
    SongsReport()
    {
        // Stored before the window is built, so that the acts and songs are there for anything it
        // reads at the start.
        storeHistory();
        window = std::make_unique<frmsongsrpt>();
        window->show();
    }
    // Makes a full export with the present choices and gives the titles in row order, so one
    // comparison covers both selection and sorting.
    QStringList titles() { return column(runToXls(*window, "songs"), "songtitle"); }
    std::unique_ptr<frmsongsrpt> window;
};

TEST_F(SongsReport, FaceAndStartValues)
{
    EXPECT_EQ(window->windowTitle(), "Songs List");
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->privateworkspace());
    QStringList include, sorts;
    for (int i = 0; i < window->includelist()->count(); ++i)
        include << window->includelist()->itemText(i);
    for (int i = 0; i < window->sortlist()->count(); ++i)
        sorts << window->sortlist()->itemText(i);
    // The tests choose entries by position, so this order fixes what the numbers elsewhere mean:
    // include 0 is active, 1 inactive, 2 both.
    EXPECT_EQ(include, QStringList({"Active Songs", "Inactive Songs", "Both Active & Inactive"}));
    EXPECT_EQ(sorts, QStringList({"Song Title", "Song Title+Year", "Artist+Song Title", "Artist+Album+Song Title",
                                  "Year+SongTitle"}));
    EXPECT_EQ(window->includelist()->currentIndex(), 0);
    EXPECT_EQ(window->sortlist()->currentIndex(), 0);
    // Nothing chosen (-1) takes songs of all acts; the empty entry, at index 0, takes just those
    // of no act. The count of 3 is that entry and the two acts.
    EXPECT_EQ(window->actlist()->currentIndex(), -1);
    EXPECT_EQ(window->actlist()->count(), 3);
    EXPECT_EQ(window->output()->entry(), int(cntprint::Preview));
}

TEST_F(SongsReport, IncludeActAndOrder)
{
    // A case gives all three choices, so its result does not depend on the case before it.
    struct Case {
        const char* what;
        int include;
        int act;  // -1: no entry chosen
        int sort;
        QStringList titles;
    };
    // Four active and three inactive songs make the seven of "both". Choosing an act leaves out
    // songs of no act: Anchor Song is inactive but missing from the Blue Lanterns case. The title
    // starting with "~" sorts after the letters. The two artist orders give the same list here, so
    // they cannot be told apart by these cases alone.
    const QList<Case> cases = {
        {"active, by title", 0, -1, 0, {"Harbour Lights", "Open Road Morning", "Velvet Static", "~ Band intros"}},
        {"inactive of Blue Lanterns: not the songs of no act", 1, 2, 0, {"Cinder Waltz", "Quiet Hours"}},
        {"inactive of no act", 1, 0, 0, {"Anchor Song"}},
        {"active of Alder Street Trio", 0, 1, 0, {"Velvet Static"}},
        {"both, title+year", 2, -1, 1,
         {"Anchor Song", "Cinder Waltz", "Harbour Lights", "Open Road Morning", "Quiet Hours", "Velvet Static",
          "~ Band intros"}},
        {"both, artist+title", 2, -1, 2,
         {"~ Band intros", "Cinder Waltz", "Open Road Morning", "Harbour Lights", "Velvet Static", "Anchor Song",
          "Quiet Hours"}},
        {"both, artist+album+title", 2, -1, 3,
         {"~ Band intros", "Cinder Waltz", "Open Road Morning", "Harbour Lights", "Velvet Static", "Anchor Song",
          "Quiet Hours"}},
        {"both, year+title: songs without a year first", 2, -1, 4,
         {"Cinder Waltz", "Quiet Hours", "~ Band intros", "Anchor Song", "Open Road Morning", "Harbour Lights",
          "Velvet Static"}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure raised below.
        SCOPED_TRACE(c.what);
        window->includelist()->setCurrentIndex(c.include);
        window->actlist()->setCurrentIndex(c.act);
        window->sortlist()->setCurrentIndex(c.sort);
        EXPECT_EQ(titles(), c.titles);
    }
    EXPECT_TRUE(window->isVisible());
}

// Album sorts within an artist; the year breaks a tie of titles.
TEST_F(SongsReport, SecondKeysOrder)
{
    // A second Harbour Lights, with an earlier year than song 2 and an album. It is stored while
    // the window is already open, and the runs below find it, so songs are read at the time of the
    // run.
    gwtest::storeRows("tblSongs", {QVariantMap{{"pksongid", 8}, {"songtitle", "Harbour Lights"}, {"artist", "Oslo Bay"},
                                       {"album", "Zeta"}, {"releaseyr", "1990"}, {"isactive", true}}});
    window->includelist()->setCurrentIndex(2);
    window->sortlist()->setCurrentIndex(1);
    // Songs 8 and 2 share a title. The year 1990 puts 8 first, although its key is the higher one.
    EXPECT_EQ(column(runToXls(*window, "byyear"), "pksongid"), QStringList({"4", "3", "8", "2", "1", "7", "6", "5"}));
    window->sortlist()->setCurrentIndex(3);
    // Songs 4, 7 and 8 are by the same artist. By title, Harbour Lights (8) would stand between
    // Anchor Song (4) and Quiet Hours (7); its album moves it behind both, which shows that album
    // is compared before title.
    EXPECT_EQ(column(runToXls(*window, "byalbum"), "pksongid"), QStringList({"5", "3", "1", "2", "6", "4", "7", "8"}));
}

TEST_F(SongsReport, WorkbookReadBackCellByCell)
{
    // Inactive songs of no act leave one row, Anchor Song, so all its cells can be compared in a
    // single list.
    window->includelist()->setCurrentIndex(1);
    window->actlist()->setCurrentIndex(0);
    const gwtest::ReadSheet sheet = runToXls(*window, "anchor");
    // One table feeds this report, so act_fk and fave_flg carry no suffix here.
    EXPECT_EQ(header(sheet), QStringList({"pksongid", "songtitle", "artist", "songlength", "keyof", "style", "tempo",
                                          "notes", "isactive", "album", "releaseyr", "soloist", "leadvox", "act_fk",
                                          "fave_flg", "place_flg", "pagebr_flg", "lyrics_txt", "tab_txt"}));
    // The header and one song.
    ASSERT_EQ(sheet.rows.size(), 2);
    QStringList cells;
    // Walks the columns in header order; value(0) gives an empty string instead of failing when a
    // column has no data row.
    for (const QString& name : header(sheet))
        cells << column(sheet, name).value(0);
    // A song of no act shows the key 0, not an empty cell, and flags that are off read FALSE.
    EXPECT_EQ(cells, QStringList({"4", "Anchor Song", "Oslo Bay", "02:58", "G", "Folk", "Medium", "", "FALSE", "",
                                  "1987", "", "", "0", "FALSE", "FALSE", "FALSE", "", ""}));
}

// The long texts, which the query leaves out, are in the workbook in their columns.
TEST_F(SongsReport, LongTextsInTheirColumns)
{
    const gwtest::ReadSheet sheet = runToXls(*window, "texts");
    // The keys fix which row is which song. The texts below must stand in the first row, that of
    // song 2, and not slip to a neighbour.
    EXPECT_EQ(column(sheet, "pksongid"), QStringList({"2", "1", "6", "5"}));
    EXPECT_EQ(column(sheet, "notes"), QStringList({"Capo 2", "", "", ""}));
    EXPECT_EQ(column(sheet, "lyrics_txt"), QStringList({"Lights on the water\nall night long", "", "", ""}));
    EXPECT_EQ(column(sheet, "tab_txt"), QStringList({"G C D", "", "", ""}));
}

TEST_F(SongsReport, NoSongSaysSoBeforeTheLayoutIsLookedFor)
{
    // The layout name stays wrong for both clicks, so the difference in messages comes from the
    // rows alone.
    g().gcsongform = "RPTNOSUCHLAYOUT";
    // No inactive song belongs to Alder Street Trio. The first click finds nothing and stops
    // there, without a word about the layout.
    window->includelist()->setCurrentIndex(1);
    window->actlist()->setCurrentIndex(1);
    window->okbutton()->click();
    // With active songs Velvet Static is found, so this run gets as far as the missing layout.
    window->includelist()->setCurrentIndex(0);
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    expectMessage(dialogs->messages()[0], "No matching records were found.", "No Matching Records",
                  MsgIcon::Information, MsgButtons::Ok);
    expectMessage(dialogs->messages()[1], "Report Layout was not found.", "Report Layout Not Found", MsgIcon::Stop,
                  MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(window->isVisible());
    // The refusals leave the choices as the user made them.
    EXPECT_EQ(window->includelist()->currentIndex(), 0);
    EXPECT_EQ(window->actlist()->currentIndex(), 1);
}

TEST_F(SongsReport, LayoutOnlyInCustomIsRefused)
{
    QDir(g().progpath).mkdir("custom");
    // The layout is a working one, copied under a new name into the custom folder alone, so its
    // place is the reason for the refusal.
    QFile::copy(QDir(g().reptpath).filePath("rptSongslist.gwr"), QDir(g().progpath).filePath("custom/rptmysongs.gwr"));
    g().gcsongform = "RPTMYSONGS";
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0], "Report Layout was not found.", "Report Layout Not Found", MsgIcon::Stop,
                  MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
}

TEST_F(SongsReport, PreviewAndPdfAsATable)
{
    // Both active and inactive, so the printed count must be all 7 songs.
    window->includelist()->setCurrentIndex(2);
    const QStringList pages = runToPreview(*window);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("Songs List"));
    EXPECT_TRUE(pages[0].contains("7 songs"));
    const QString text = gwtest::pdfText(runToPdf(*window, "songs"), true);
    // One line per song, its columns side by side, in title order.
    const QStringList lines = text.split('\n');
    // Gives the number of the first line holding the title, or -1 when there is none.
    auto lineOf = [&](const QString& title) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(title))
                return i;
        return -1;
    };
    const int anchor = lineOf("Anchor Song");
    // Asserted because lines[-1] would be out of range below.
    ASSERT_GE(anchor, 0) << text;
    EXPECT_TRUE(lines[anchor].contains("Oslo Bay"));
    EXPECT_TRUE(lines[anchor].contains("1987"));
    EXPECT_TRUE(lines[anchor].contains("02:58"));
    // Starting from a line number of 0 or more, each comparison needs a larger one. A title that
    // is not found gives -1 and fails the chain instead of passing unnoticed.
    EXPECT_LT(anchor, lineOf("Cinder Waltz"));
    EXPECT_LT(lineOf("Cinder Waltz"), lineOf("Velvet Static"));
    EXPECT_LT(lineOf("Velvet Static"), lineOf("Band intros"));
}

} // namespace
