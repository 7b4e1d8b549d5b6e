// The Setlists report window: its face and start values, the period, act and order of the rows it
// hands on, its messages, and its rows as a reader sees them in the workbook, the preview and the PDF.

#include "reportwindowstest.h"

#include "core/globals.h"
#include "libs/daterange.h"
#include "libs/txtdate.h"
#include "libs/widgettest.h"
#include "reports/cntprint.h"
#include "reports/frmsetsrpt.h"
#include "support/workfolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

using namespace gw;
using gwtest::ReportWindowsTest;
using gwtest::expectMessage;

namespace {

// Stores a fixed history of set lists, songs and acts, opens a real report window on it, and
// checks what the window hands on when its controls are set and OK or Cancel is clicked. Most
// tests set controls, run an export, and compare the set list keys read back from the workbook
// with a literal list. The base fixture supplies the run helpers and records messages, previews
// and opened files, so nothing has to be answered by hand. Rows must be stored before the window
// is built, and layout names in the globals must be set before the click that uses them.
class SetsReport : public ReportWindowsTest {
protected:
    SetsReport()
    {
        // The history goes in first, so whatever the window reads while it is built or shown
        // already finds the acts and set lists.
        storeHistory();
        window = std::make_unique<frmsetsrpt>();
        window->show();
    }
    // Runs a whole export with the controls as they stand and reads one column back. A set list's
    // key comes once per song entry, so the list shows the order of the sets and the number of
    // rows of each.
    QStringList setKeys() { return column(runToXls(*window, "sets"), "pksetid"); }
    // A member of the derived fixture, so it is destroyed before the base fixture's recorders,
    // which its clicks report to.
    std::unique_ptr<frmsetsrpt> window;
};

TEST_F(SetsReport, FaceAndStartValues)
{
    EXPECT_EQ(window->windowTitle(), "Setlists Report");
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->privateworkspace());
    EXPECT_EQ(window->sortlist()->count(), 2);
    EXPECT_EQ(window->sortlist()->itemText(0), "Date");
    EXPECT_EQ(window->sortlist()->itemText(1), "Setlist Description");
    EXPECT_EQ(window->sortlist()->currentText(), "Date");
    // A null From date sets no lower limit, which is why undated set lists are in the start
    // selection.
    EXPECT_TRUE(window->range()->dfrom().isNull());
    EXPECT_EQ(window->range()->dthrough(), QDate::currentDate());
    // No entry chosen (-1) is not the same as the empty entry at index 0: -1 takes all acts, while
    // entry 0 carries the key 0 and takes the set lists of no act.
    EXPECT_EQ(window->actlist()->currentIndex(), -1);
    // The count is the empty entry plus two acts. It is asserted, so a short list stops the test
    // before entries are read by index.
    ASSERT_EQ(window->actlist()->count(), 3);
    EXPECT_EQ(window->actlist()->itemText(0), "");
    EXPECT_EQ(window->actlist()->itemData(0).toInt(), 0);
    EXPECT_EQ(window->actlist()->itemText(1), "Alder Street Trio");
    EXPECT_EQ(window->actlist()->itemText(2), "Blue Lanterns");
    EXPECT_EQ(window->output()->cboOutput()->currentText(), "Preview");
    // The '&' marks the access key in a Qt button text and is taken out before comparing.
    EXPECT_EQ(window->okbutton()->text().remove('&'), "OK");
    EXPECT_EQ(window->cancelbutton()->text().remove('&'), "Cancel");
    // Its tables are open in its own workspace.
    for (const char* table : {"tblSetlists", "tblSetSongs", "tblSongs", "tblAct"})
        EXPECT_TRUE(window->dataworkspace().isOpen(table)) << table;
}

// The start values take every set list dated up to today and those without a date (first), in
// date order; a set list without songs gives no row, one dated after today is left out.
TEST_F(SetsReport, StartValuesCoverEverySetListUpToTodayIncludingUndated)
{
    // Read as 11 with two songs, 14 with two and 10 with four. The undated 11 comes first, then 14
    // from 400 days ago, then 10 from 30 days ago.
    EXPECT_EQ(setKeys(), QStringList({"11", "11", "14", "14", "10", "10", "10", "10"}));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SetsReport, OrdersAndSelections)
{
    // A case sets act, order and From date together, so nothing carries over from the case before.
    // The Through date is not part of it and stays at today.
    struct Case {
        const char* what;
        int sort;
        int act;  // -1: no entry chosen; else the entry's index
        // Left as {} it is a null date, which clears the From field again after a case that set
        // it.
        QDate from;
        QStringList keys;
    };
    // By description the order is Old Mill (14), Riverside Hall (10), Undated rehearsal (11). A
    // From date of 100 days ago drops 14 and the undated 11. One of exactly 400 days ago keeps 14,
    // so the lower limit is part of the period.
    const QList<Case> cases = {
        {"by description", 1, -1, {}, {"14", "14", "10", "10", "10", "10", "11", "11"}},
        {"act Blue Lanterns", 0, 2, {}, {"10", "10", "10", "10"}},
        {"the empty act entry: set lists of no act", 0, 0, {}, {"11", "11"}},
        {"a From date leaves the undated out", 0, -1, daysAgo(100), {"10", "10", "10", "10"}},
        {"one day", 0, -1, daysAgo(400), {"14", "14", "10", "10", "10", "10"}},
    };
    for (const Case& c : cases) {
        // Puts the case's name into any failure message raised in this round of the loop.
        SCOPED_TRACE(c.what);
        window->sortlist()->setCurrentIndex(c.sort);
        window->actlist()->setCurrentIndex(c.act);
        window->range()->setDfrom(c.from);
        EXPECT_EQ(setKeys(), c.keys);
    }
    // With From and Through on the same day both limits must count as inside the period, or set
    // list 14, dated that day, would be lost. Set list 10 is later and drops out.
    window->range()->setDfrom(daysAgo(400));
    window->range()->setDthrough(daysAgo(400));
    window->actlist()->setCurrentIndex(-1);
    EXPECT_EQ(setKeys(), QStringList({"14", "14"}));
}

TEST_F(SetsReport, ClearedThroughDateTakesLaterSetListsAndShowsTheLastDate)
{
    // An empty Through date means no upper limit. Set list 12, dated after today, then joins at
    // the end with its one row.
    window->range()->txtThrough()->setDate({});
    EXPECT_EQ(setKeys(), QStringList({"11", "11", "14", "14", "10", "10", "10", "10", "12"}));
    // Checked after the run: the cleared field now shows the last date that stands for "no limit".
    EXPECT_EQ(window->range()->txtThrough()->text(), "12/31/9999");
}

// Every column of the set list, norder, every column of the song (the shared names with the
// suffixes), the act's name; one row per running-order entry in running order.
TEST_F(SetsReport, WorkbookReadBackCellByCell)
{
    // Index 2 is Blue Lanterns, which leaves set list 10 alone, so all four data rows belong to
    // one set.
    window->actlist()->setCurrentIndex(2);
    const gwtest::ReadSheet sheet = runToXls(*window, "riverside");
    // act_fk and fave_flg exist in both the set list and the song. The set list's copies end in _a
    // and the song's in _c; a name found in one table keeps its plain form.
    EXPECT_EQ(header(sheet),
              QStringList({"pksetid", "setdesc", "dcreated", "act_fk_a", "fave_flg_a", "set_txt", "media_val", "norder",
                           "pksongid", "songtitle", "artist", "songlength", "keyof", "style", "tempo", "notes",
                           "isactive", "album", "releaseyr", "soloist", "leadvox", "act_fk_c", "fave_flg_c",
                           "place_flg", "pagebr_flg", "lyrics_txt", "tab_txt", "act_nme"}));
    // Five rows are the header and four entries. The column helper leaves the header out, so its
    // lists hold four values.
    ASSERT_EQ(sheet.rows.size(), 5);
    EXPECT_EQ(column(sheet, "norder"), QStringList({"1", "2", "3", "4"}));
    // Open Road Morning is played twice and must give two rows, at places 1 and 3. Joining or
    // sorting by song would lose that.
    EXPECT_EQ(column(sheet, "songtitle"),
              QStringList({"Open Road Morning", "Harbour Lights", "Open Road Morning", "~ Band intros"}));
    EXPECT_EQ(column(sheet, "setdesc"), QStringList(4, "Riverside Hall"));
    EXPECT_EQ(column(sheet, "dcreated"), QStringList(4, daysAgo(30).toString(Qt::ISODate)));
    // Row 1 is the first data row and cell 2 the third column, dcreated. The cell must be a real
    // date, not text that looks like one.
    EXPECT_EQ(sheet.rows[1][2].kind, "date");
    EXPECT_EQ(column(sheet, "act_fk_a"), QStringList(4, "1"));
    // Two songs belong to no act (0) and still appear, because the act choice filters on the set
    // list's act, not the song's. The act's name in act_nme follows the set list too, so it is
    // filled in for these songs as well.
    EXPECT_EQ(column(sheet, "act_fk_c"), QStringList({"1", "0", "1", "0"}));
    EXPECT_EQ(column(sheet, "place_flg"), QStringList({"FALSE", "FALSE", "FALSE", "TRUE"}));
    EXPECT_EQ(column(sheet, "act_nme"), QStringList(4, "Blue Lanterns"));
    EXPECT_EQ(column(sheet, "songlength"), QStringList({"04:10", "03:35", "04:10", "01:00"}));
    // The line break inside the lyrics must survive within one cell.
    EXPECT_EQ(column(sheet, "lyrics_txt"), QStringList({"", "Lights on the water\nall night long", "", ""}));
    EXPECT_EQ(column(sheet, "notes"), QStringList({"", "Capo 2", "", ""}));
}

TEST_F(SetsReport, NothingInThePeriodSaysSo)
{
    // The newest set list up to today is 30 days old, so a period starting 3 days ago holds no
    // rows.
    window->range()->setDfrom(daysAgo(3));
    window->output()->setEntry(cntprint::Preview);
    window->okbutton()->click();
    // Asserted because the next line reads the first message, which must exist.
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0], "No matching records were found.", "No Matching Records",
                  MsgIcon::Information, MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->range()->dfrom(), daysAgo(3));
    // The print table must not stay open in the window's workspace after an empty run.
    EXPECT_FALSE(window->dataworkspace().isOpen("tmpPrint"));
}

TEST_F(SetsReport, FromAfterThroughIsRefused)
{
    // This period would find no rows either. A single message about the dates shows that their
    // order is checked before any search, and that the run stops there.
    window->range()->setDfrom(daysAgo(1));
    window->range()->setDthrough(daysAgo(2));
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0], "From Date cannot be greater than To Date.", "Problem With Dates",
                  MsgIcon::Exclamation, MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SetsReport, LayoutMessages)
{
    // The window is already open when the layout name changes, and changes again between the
    // clicks, so the name is read at each click. An empty name and an unknown one give different
    // messages.
    g().gcsetlistform.clear();
    window->okbutton()->click();
    g().gcsetlistform = "RPTNOSUCHLAYOUT";
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    expectMessage(dialogs->messages()[0],
                  "No default report layout has been selected. Check your selection in the Tools>Options window.",
                  "No Default Layout Selected", MsgIcon::Stop, MsgButtons::Ok);
    expectMessage(dialogs->messages()[1],
                  "The default report layout was not found. Check your selection in the Tools>Options window.",
                  "Report Layout Not Found", MsgIcon::Stop, MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

// The window looks in the reports folder only; a layout that only the custom folder holds is
// refused there, while one in both prints from the custom copy.
TEST_F(SetsReport, LayoutOnlyInCustomIsRefused)
{
    QDir(g().progpath).mkdir("custom");
    const QString custom = QDir(g().progpath).filePath("custom/rptOwnSets.gwr");
    QFile::copy(QDir(g().reptpath).filePath("rptSetlist.gwr"), custom);
    g().gcsetlistform = "RPTOWNSETS";
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0],
                  "The default report layout was not found. Check your selection in the Tools>Options window.",
                  "Report Layout Not Found", MsgIcon::Stop, MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());

    // The same file under the same setting now lies in the reports folder and is accepted. The
    // refusal above was therefore about the folder, not about the upper-case spelling in the
    // setting.
    QFile::copy(QDir(g().reptpath).filePath("rptSetlist.gwr"), QDir(g().reptpath).filePath("rptOwnSets.gwr"));
    EXPECT_FALSE(runToPreview(*window).isEmpty());
    // Still the one message from the first click; the successful run adds none.
    EXPECT_EQ(dialogs->messages().size(), 1u);
}

// Through the default set list layout each set list starts its own page with its description,
// date and act, its songs numbered in running order, and its total length.
TEST_F(SetsReport, PreviewGroupsBySetList)
{
    const QStringList pages = runToPreview(*window);
    // One page for each of the set lists 11, 14 and 10, in date order. Asserted because the pages
    // are then read by index.
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains("Undated rehearsal"));
    EXPECT_TRUE(pages[1].contains("Old Mill"));
    EXPECT_TRUE(pages[1].contains("Alder Street Trio"));
    EXPECT_TRUE(pages[1].contains(daysAgo(400).toString("MM/dd/yyyy")));
    EXPECT_TRUE(pages[2].contains("Riverside Hall"));
    EXPECT_TRUE(pages[2].contains("Blue Lanterns"));
    // 04:10 + 03:35 + 04:10 + 01:00
    EXPECT_TRUE(pages[2].contains("12:55")) << pages[2];
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SetsReport, PdfTextInOrder)
{
    const QString pdf = runToPdf(*window, "sets");
    const QString text = gwtest::pdfText(pdf);
    // The extracted text separates pages with form feeds; empty parts are skipped so that one
    // after the last page does not count as a page.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << text;
    const QString riverside = pages[2];
    const qsizetype first = riverside.indexOf("Open Road Morning");
    const qsizetype second = riverside.indexOf("Harbour Lights");
    // The search starts past the first hit, because the song is in the set twice and a plain
    // search would find the same place again.
    const qsizetype third = riverside.indexOf("Open Road Morning", first + 1);
    const qsizetype cue = riverside.indexOf("Band intros");
    // indexOf gives -1 for a missing text, which would pass as "before" the next song. With the
    // first place known to be 0 or more, each later place must be larger, so the chain also proves
    // that all were found.
    EXPECT_GE(first, 0);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_LT(third, cue);
    EXPECT_TRUE(riverside.contains("12:55")) << riverside;
    EXPECT_LT(text.indexOf("Undated rehearsal"), text.indexOf("Old Mill"));
    // The finished PDF is handed over for opening exactly once, under the path it was written to.
    EXPECT_EQ(opened, QStringList({pdf}));
}

TEST_F(SetsReport, CancelCloses)
{
    // Tables must be open to begin with, or the empty list after closing would prove nothing.
    ASSERT_FALSE(window->dataworkspace().aliases().isEmpty());
    window->cancelbutton()->click();
    // The fixture still owns the window after it closes, so its state and its emptied workspace
    // can be examined.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_TRUE(window->dataworkspace().aliases().isEmpty()) << window->dataworkspace().aliases().join(", ");
}

} // namespace
