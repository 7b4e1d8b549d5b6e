// The Performance Count and Songs Not Performed windows: their faces, what counts as a
// performance (period, act, a song twice in one set list), the threshold, the orders, the
// messages, and the workbook, preview and PDF read back.

#include "reportwindowstest.h"

#include "core/globals.h"
#include "libs/daterange.h"
#include "libs/txtdate.h"
#include "reports/cntprint.h"
#include "reports/frmnoperf.h"
#include "reports/frmperfcount.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>

using namespace gw;
using gwtest::expectMessage;
using gwtest::ReportWindowsTest;

namespace {

QStringList entries(const QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Opens Performance Count over the stored history. GoogleTest makes a new fixture object, and so a
// new window, for each test; within one test the selections and the recorded messages carry over
// from run to run.
class PerfCount : public ReportWindowsTest {
protected:
    PerfCount()
    {
        // The history goes in before the window is built, so that anything the window reads while
        // opening finds it. show() returns at once even for a modal window, which leaves the test
        // in control.
        storeHistory();
        window = std::make_unique<frmperfcount>();
        window->show();
    }
    // "title count" per row.
    QStringList counts()
    {
        // Each call exports a whole workbook and reads it back, so the rows have passed through
        // the query, the sort and the writer. The two columns are matched by position; value(i)
        // gives an empty string where a count is missing, which fails the comparison instead of
        // reading out of range.
        const gwtest::ReadSheet sheet = runToXls(*window, "counts");
        const QStringList titles = column(sheet, "songtitle");
        const QStringList numbers = column(sheet, "perfcount");
        QStringList rows;
        for (int i = 0; i < titles.size(); ++i)
            rows << titles[i] + " " + numbers.value(i);
        return rows;
    }
    // As a member of the derived class it is destroyed before the base fixture, so whatever the
    // window uses from the base outlives it.
    std::unique_ptr<frmperfcount> window;
};

TEST_F(PerfCount, FaceAndStartValues)
{
    EXPECT_EQ(window->windowTitle(), "Performance Count");
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->privateworkspace());
    // The positions matter as much as the wording: the other tests choose an order by index, 0 for
    // descending count, 1 for ascending count and 2 for title.
    EXPECT_EQ(entries(window->sortlist()), QStringList({"Performance Count (Descending)",
                                                        "Performance Count (Ascending)", "Song Title"}));
    EXPECT_EQ(window->sortlist()->currentIndex(), 0);
    EXPECT_EQ(window->threshold()->value(), 1);
    EXPECT_EQ(window->findChild<QLabel*>("lblAtLeast")->text(), "Only print songs with at least");
    EXPECT_EQ(window->findChild<QLabel*>("lblPerformances")->text(), "performances within the specified period.");
    // An empty From date sets no lower limit, which is what lets undated set lists count.
    EXPECT_TRUE(window->range()->dfrom().isNull());
    EXPECT_EQ(window->range()->dthrough(), QDate::currentDate());
    // Index -1 means nothing is chosen and set lists of every act count. Index 0, the empty entry,
    // is a choice of its own: set lists without an act.
    EXPECT_EQ(window->actlist()->currentIndex(), -1);
    EXPECT_EQ(window->output()->entry(), int(cntprint::Preview));
}

// Every set list up to today counts, undated ones too; the one after today does not. Song 1
// stands twice in one set list and once in another.
TEST_F(PerfCount, StartValuesCountEveryAppearance)
{
    // Equal counts are ordered by title, so the three songs with one appearance follow
    // alphabetically; "~" sorts after the letters.
    EXPECT_EQ(counts(), QStringList({"Open Road Morning 3", "Harbour Lights 2", "Anchor Song 1", "Velvet Static 1",
                                     "~ Band intros 1"}));
    // A finished export leaves the window open, which is why a test can call counts() several
    // times.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PerfCount, OrdersPeriodsAndActs)
{
    // sort and act are combo box indexes, and a default QDate clears the From date. Each case sets
    // all three, because the window is shared by the loop and would otherwise keep the choice of
    // the case before.
    struct Case {
        const char* what;
        int sort;
        int act;
        QDate from;
        QStringList rows;
    };
    // The acts split the start values: of Open Road Morning's 3 appearances 2 are with Blue
    // Lanterns, and Harbour Lights' 2 are one with Blue Lanterns and one with no act. Ascending
    // order turns only the counts round; titles within an equal count still run from A to Z.
    const QList<Case> cases = {
        {"ascending", 1, -1, {}, {"Anchor Song 1", "Velvet Static 1", "~ Band intros 1", "Harbour Lights 2",
                                  "Open Road Morning 3"}},
        {"by title", 2, -1, {}, {"Anchor Song 1", "Harbour Lights 2", "Open Road Morning 3", "Velvet Static 1",
                                 "~ Band intros 1"}},
        {"the empty act entry: set lists of no act", 0, 0, {}, {"Anchor Song 1", "Harbour Lights 1"}},
        {"act Blue Lanterns", 0, 2, {}, {"Open Road Morning 2", "Harbour Lights 1", "~ Band intros 1"}},
        {"a From date leaves undated and older set lists out", 0, -1, daysAgo(100),
         {"Open Road Morning 2", "Harbour Lights 1", "~ Band intros 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->sortlist()->setCurrentIndex(c.sort);
        window->actlist()->setCurrentIndex(c.act);
        window->range()->setDfrom(c.from);
        EXPECT_EQ(counts(), c.rows);
    }
}

TEST_F(PerfCount, Threshold)
{
    const QStringList all = {"Open Road Morning 3", "Harbour Lights 2", "Anchor Song 1", "Velvet Static 1",
                             "~ Band intros 1"};
    // The limit is inclusive: 2 keeps Harbour Lights with exactly 2 appearances. 0 and -5 give the
    // same rows as 1, so a low limit does not bring in songs that were never performed; those
    // belong to the other report.
    const QList<std::pair<int, QStringList>> cases = {{2, {"Open Road Morning 3", "Harbour Lights 2"}},
                                                      {3, {"Open Road Morning 3"}},
                                                      {1, all},
                                                      {0, all},
                                                      {-5, all}};
    for (const auto& [threshold, rows] : cases) {
        SCOPED_TRACE(threshold);
        window->threshold()->setValue(threshold);
        EXPECT_EQ(counts(), rows);
    }
    // Checked before the run at 4, so that the single message counted afterwards can only come
    // from that run.
    EXPECT_TRUE(dialogs->messages().empty());
    // The highest count is 3, so 4 matches nothing. The refusal keeps both the value and the
    // window, ready for another try.
    window->threshold()->setValue(4);
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0], "No matching records were found.", "No Matching Records",
                  MsgIcon::Information, MsgButtons::Ok);
    EXPECT_EQ(window->threshold()->value(), 4);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PerfCount, ClearedThroughDateCountsLaterSetLists)
{
    // Without an upper limit the set list after today comes in: Velvet Static rises from 1 to 2
    // and moves ahead of Anchor Song. The field ends up showing the far date that stands for "no
    // limit".
    window->range()->txtThrough()->setDate({});
    EXPECT_EQ(counts(), QStringList({"Open Road Morning 3", "Harbour Lights 2", "Velvet Static 2", "Anchor Song 1",
                                     "~ Band intros 1"}));
    EXPECT_EQ(window->range()->txtThrough()->text(), "12/31/9999");
}

TEST_F(PerfCount, MessagesInTheirOrder)
{
    // From is one day later than Through, so the first click stops at the date check.
    window->range()->setDfrom(daysAgo(1));
    window->range()->setDthrough(daysAgo(2));
    window->okbutton()->click();
    // No rows is said before the layout is looked for.
    QFile::remove(QDir(g().reptpath).filePath("rptperfcount.gwr"));
    // From equal to Through is a valid period of one day. No song was performed on it, so this
    // click passes the dates and stops at the empty result, although the layout is already gone.
    window->range()->setDthrough(daysAgo(1));
    window->okbutton()->click();
    // Clearing From brings rows back, and only now does the missing layout stop the run.
    window->range()->setDfrom({});
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 3u);
    expectMessage(dialogs->messages()[0], "From Date cannot be greater than To Date.", "Problem With Dates",
                  MsgIcon::Exclamation, MsgButtons::Ok);
    expectMessage(dialogs->messages()[1], "No matching records were found.", "No Matching Records",
                  MsgIcon::Information, MsgButtons::Ok);
    expectMessage(dialogs->messages()[2], "Report Layout was not found.", "Report Layout Not Found", MsgIcon::Stop,
                  MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PerfCount, LayoutOnlyInCustomIsRefused)
{
    QDir(g().progpath).mkdir("custom");
    // The layout is moved, not copied, so that the custom folder is the only place left that has
    // it. The folder is made first because QFile::rename() does not create one.
    QFile::rename(QDir(g().reptpath).filePath("rptperfcount.gwr"), QDir(g().progpath).filePath("custom/rptperfcount.gwr"));
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0], "Report Layout was not found.", "Report Layout Not Found", MsgIcon::Stop,
                  MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
}

TEST_F(PerfCount, WorkbookReadBackCellByCell)
{
    // The empty act entry in title order leaves two songs, Anchor Song (key 4) and Harbour Lights
    // (key 2), few enough to check column by column.
    window->actlist()->setCurrentIndex(0);
    window->sortlist()->setCurrentIndex(2);
    const gwtest::ReadSheet sheet = runToXls(*window, "noact");
    EXPECT_EQ(header(sheet), QStringList({"perfcount", "pksongid", "songtitle", "artist", "songlength", "keyof", "style",
                                          "tempo", "notes", "isactive", "album", "releaseyr", "soloist", "leadvox",
                                          "act_fk", "fave_flg", "place_flg", "pagebr_flg", "lyrics_txt", "tab_txt"}));
    // Row 0 holds the headings, so two songs make three rows and rows[1] is the first song. ASSERT
    // ends the test on a short sheet, where the indexing below would run past the end.
    ASSERT_EQ(sheet.rows.size(), 3);
    // column() hands back text, so only the cell's kind tells a numeric count from one written as
    // text.
    EXPECT_EQ(sheet.rows[1][0].kind, "number");
    EXPECT_EQ(column(sheet, "perfcount"), QStringList({"1", "1"}));
    EXPECT_EQ(column(sheet, "pksongid"), QStringList({"4", "2"}));
    EXPECT_EQ(column(sheet, "artist"), QStringList({"Oslo Bay", "Mara Quell"}));
    EXPECT_EQ(column(sheet, "isactive"), QStringList({"FALSE", "TRUE"}));
    EXPECT_EQ(column(sheet, "releaseyr"), QStringList({"1987", "2004"}));
}

TEST_F(PerfCount, PreviewAndPdfTitleThemselves)
{
    const QStringList pages = runToPreview(*window);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].startsWith("Performance Count")) << pages[0];
    // The total adds up the start values: 3 + 2 + 1 + 1 + 1 = 8 performances of 5 songs.
    EXPECT_TRUE(pages[0].contains("5 songs, 8 performances")) << pages[0];
    const QString text = gwtest::pdfText(runToPdf(*window, "counts"), true);
    const qsizetype open = text.indexOf("Open Road Morning");
    // indexOf() gives -1 for a missing text, which would pass the next comparison, so the title
    // has to be found first.
    EXPECT_GE(open, 0);
    EXPECT_LT(open, text.indexOf("Harbour Lights"));
    EXPECT_LT(text.indexOf("Harbour Lights"), text.indexOf("Anchor Song"));
    EXPECT_LT(text.indexOf("Velvet Static"), text.indexOf("Band intros"));
    // Both reports print from the same layout file, so the other one's title must not appear here.
    EXPECT_FALSE(text.contains("Songs Not Performed"));
}

// Opens Songs Not Performed over the same history as PerfCount. The two reports complement each
// other: with the start values five of the seven songs are counted there and the remaining two are
// listed here.
class NoPerf : public ReportWindowsTest {
protected:
    NoPerf()
    {
        storeHistory();
        window = std::make_unique<frmnoperf>();
        window->show();
    }
    QStringList titles() { return column(runToXls(*window, "noperf"), "songtitle"); }
    std::unique_ptr<frmnoperf> window;
};

TEST_F(NoPerf, FaceAndStartValues)
{
    EXPECT_EQ(window->windowTitle(), "Songs Not Performed");
    EXPECT_TRUE(window->isModal());
    EXPECT_TRUE(window->privateworkspace());
    EXPECT_EQ(entries(window->sortlist()), QStringList({"Song Title", "Year Released (Descending)",
                                                        "Year Released (Ascending)", "Artist"}));
    EXPECT_EQ(window->sortlist()->currentIndex(), 0);
    EXPECT_TRUE(window->range()->dfrom().isNull());
    EXPECT_EQ(window->range()->dthrough(), QDate::currentDate());
    EXPECT_EQ(window->actlist()->currentIndex(), -1);
    // This report has no threshold, so the window must hold no spin box at all.
    EXPECT_EQ(window->findChild<QSpinBox*>(), nullptr);
}

TEST_F(NoPerf, SelectionsAndOrders)
{
    struct Case {
        const char* what;
        int sort;
        int act;
        QDate from;
        QStringList titles;
    };
    // Each list is what the same period and act leave out of Performance Count: the empty act
    // entry counts Anchor Song and Harbour Lights there, so the other five stand here. Cinder
    // Waltz and Quiet Hours, both without a year, keep their title order in both year orders.
    const QList<Case> cases = {
        {"start values: never performed", 0, -1, {}, {"Cinder Waltz", "Quiet Hours"}},
        {"a song only in set lists outside the period is listed, inactive ones too", 0, -1, daysAgo(100),
         {"Anchor Song", "Cinder Waltz", "Quiet Hours", "Velvet Static"}},
        {"year descending: without a year last", 1, -1, daysAgo(100),
         {"Velvet Static", "Anchor Song", "Cinder Waltz", "Quiet Hours"}},
        {"year ascending: without a year first", 2, -1, daysAgo(100),
         {"Cinder Waltz", "Quiet Hours", "Anchor Song", "Velvet Static"}},
        {"artist", 3, -1, daysAgo(100), {"Cinder Waltz", "Velvet Static", "Anchor Song", "Quiet Hours"}},
        {"act Alder Street Trio: placeholders too", 0, 1, {},
         {"Anchor Song", "Cinder Waltz", "Harbour Lights", "Quiet Hours", "~ Band intros"}},
        {"the empty act entry", 0, 0, {},
         {"Cinder Waltz", "Open Road Morning", "Quiet Hours", "Velvet Static", "~ Band intros"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->sortlist()->setCurrentIndex(c.sort);
        window->actlist()->setCurrentIndex(c.act);
        window->range()->setDfrom(c.from);
        EXPECT_EQ(titles(), c.titles);
    }
}

TEST_F(NoPerf, WorkbookCarriesCountZero)
{
    const gwtest::ReadSheet sheet = runToXls(*window, "zero");
    EXPECT_EQ(header(sheet).value(0), "perfcount");
    // The count column stays although it holds only zeros, so the workbook has as many columns as
    // the one from Performance Count.
    EXPECT_EQ(header(sheet).size(), 20);
    EXPECT_EQ(column(sheet, "perfcount"), QStringList({"0", "0"}));
    EXPECT_EQ(column(sheet, "pksongid"), QStringList({"3", "7"}));
    EXPECT_EQ(column(sheet, "album"), QStringList({"Northbound", "Lowlands"}));
}

TEST_F(NoPerf, EverySongPerformedSaysSo)
{
    // Songs 3 and 7 are the two never performed. One set list dated yesterday, inside the start
    // period that ends today, takes both and leaves nothing to list.
    gwtest::storeRows("tblSetlists", {QVariantMap{{"pksetid", 20}, {"setdesc", "Last night"}, {"dcreated", daysAgo(1)}}});
    gwtest::storeRows("tblSetSongs", {QVariantMap{{"pksetsonid", 200}, {"fksetid", 20}, {"fksongid", 3}, {"norder", 1}},
                              QVariantMap{{"pksetsonid", 201}, {"fksetid", 20}, {"fksongid", 7}, {"norder", 2}}});
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0], "No matching records were found.", "No Matching Records",
                  MsgIcon::Information, MsgButtons::Ok);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(NoPerf, LayoutMessagesAndCustomOnly)
{
    window->range()->setDfrom(daysAgo(1));
    window->range()->setDthrough(daysAgo(2));
    window->okbutton()->click();
    // The dates are put right again because their check comes first and would hide the message
    // about the layout.
    window->range()->setDfrom({});
    window->range()->setDthrough(QDate::currentDate());
    QDir(g().progpath).mkdir("custom");
    QFile::rename(QDir(g().reptpath).filePath("rptperfcount.gwr"), QDir(g().progpath).filePath("custom/rptperfcount.gwr"));
    window->okbutton()->click();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    expectMessage(dialogs->messages()[0], "From Date cannot be greater than To Date.", "Problem With Dates",
                  MsgIcon::Exclamation, MsgButtons::Ok);
    expectMessage(dialogs->messages()[1], "Report Layout was not found.", "Report Layout Not Found", MsgIcon::Stop,
                  MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
}

TEST_F(NoPerf, PreviewTitlesItself)
{
    const QStringList pages = runToPreview(*window);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].startsWith("Songs Not Performed")) << pages[0];
    EXPECT_TRUE(pages[0].contains("2 songs")) << pages[0];
    // The shared layout prints a performances total for Performance Count; here the page must give
    // the number of songs alone.
    EXPECT_FALSE(pages[0].contains("performances")) << pages[0];
    const QString text = gwtest::pdfText(runToPdf(*window, "noperf"), true);
    EXPECT_LT(text.indexOf("Songs Not Performed"), text.indexOf("Cinder Waltz"));
    EXPECT_LT(text.indexOf("Cinder Waltz"), text.indexOf("Quiet Hours"));
}

} // namespace

namespace {

// The save dialog of PDF and Export to Excel comes only after the window's own checks passed;
// cancelling it says so and leaves the window open.
TEST_F(PerfCount, FileDialogFollowsTheChecks)
{
    window->output()->setEntry(cntprint::Pdf);
    // No song reaches 9 appearances, so this run ends before a file name is asked for.
    window->threshold()->setValue(9);
    window->okbutton()->click();
    EXPECT_TRUE(dialogs->fileDialogs().empty());
    window->threshold()->setValue(1);
    // An empty answer stands for a cancelled dialog, and it has to be in place before the click
    // that opens the dialog.
    dialogs->answerFile("");
    window->okbutton()->click();
    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs()[0].kind, FileDialogKind::Save);
    ASSERT_EQ(dialogs->messages().size(), 2u);
    expectMessage(dialogs->messages()[0], "No matching records were found.", "No Matching Records",
                  MsgIcon::Information, MsgButtons::Ok);
    expectMessage(dialogs->messages()[1], "You must specify a file name to continue.", "No File Name Specified",
                  MsgIcon::Exclamation, MsgButtons::Ok);
    EXPECT_TRUE(window->isVisible());
    // The cancelled run must also leave nothing open under tmpPrint in the window's own data
    // workspace.
    EXPECT_FALSE(window->dataworkspace().isOpen("tmpPrint"));
}

} // namespace
