// What a reader sees in the output: text read back from PDF files, embedded fonts, pictures, and
// the preview and printer paths fed with the same pages.

#include "readback.h"
#include "reportstest.h"

#include "reports/defaultlayouts.h"
#include "reports/reportrenderer.h"
#include "reports/rowsjson.h"

#include "core/globals.h"
#include "support/workfolder.h"

#include <QFileInfo>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace gw::rpt;

namespace {

// Runs reports from layout and rows to finished output and checks what comes out: text, fonts and
// page counts read back from PDF files, pixels of page images, pages handed to a presenter, and
// cells of a workbook. A ReportRenderer needs its layout first, through setLayout() or load();
// after that renderPdf(), preview(), print() and paginate() take the rows. Files go to a temporary
// folder for each test and are read back by separate tools, so the program's own view of its
// output is not taken on trust. Later tests cover the layoutdraw tool, the row file reader and the
// examples in the user guide.
ReportRenderer shippedRenderer(const QString& name)
{
    ReportRenderer renderer;
    renderer.setLayout(gwtest::shippedLayout(name));
    return renderer;
}

using gwtest::RecordingPresenter;

// The tool's own message: the last line it wrote (Qt may warn about the environment before it).
QString lastLine(const QString& text)
{
    // Trimming comes first, because the line break at the end of the output would otherwise make
    // the last part empty. With no output at all the split still gives one empty part, so last()
    // has something to return.
    return text.trimmed().split('\n').last();
}

} // namespace

TEST(PdfOutput, ASetListReadsInRunningOrderWithFontsEmbedded)
{
    gwtest::WorkFolder folder;
    // Deliberately not in alphabetical order, so a report that sorted its rows would fail.
    const QStringList titles = {"Zebra Crossing", "Apple Blossom", "Midnight Ferry", "Break", "Last Train Home"};
    QString error;
    ASSERT_TRUE(shippedRenderer("rptSetlist")
                    .renderPdf(gwtest::setlistRows({titles[0], titles[1], titles[2], "~" + titles[3], titles[4]}),
                               folder.file("set.pdf"), &error))
        << error.toStdString();
    const QString text = gwtest::pdfText(folder.file("set.pdf"));
    qsizetype at = 0;
    for (const QString& title : titles) {
        // The search starts at the previous hit, so a title that is printed only earlier in the
        // text is not found.
        const qsizetype found = text.indexOf(title, at);
        EXPECT_GE(found, at) << title.toStdString() << " is missing or out of order in:\n" << text.toStdString();
        at = found;
    }
    EXPECT_TRUE(text.contains("Saturday Gig"));
    EXPECT_TRUE(text.contains("05/02/2026"));
    EXPECT_TRUE(text.contains("Page 1 of 1"));

    const QString fonts = gwtest::runTool("pdffonts", {folder.file("set.pdf")}).out;
    // The first two lines of the pdffonts output are the column headings and the rule under them.
    const QStringList rows = fonts.split('\n', Qt::SkipEmptyParts).mid(2);
    // Without this, a PDF with no fonts listed would skip the loop and pass.
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    for (const QString& row : rows) {
        // The table is padded with runs of spaces; simplified() makes them single, so that the
        // split gives no empty fields. Counting from the end is needed because the type can itself
        // hold a space, as in "CID TrueType".
        const QStringList cols = row.simplified().split(' ');
        // name type... encoding emb sub uni object ID: "emb" is the fifth field from the end
        ASSERT_GE(cols.size(), 6) << row.toStdString();
        EXPECT_EQ(cols[cols.size() - 5], "yes") << "font not embedded: " << row.toStdString();
    }
}

TEST(PdfOutput, TitlesInEveryScriptReadBack)
{
    gwtest::WorkFolder folder;
    // Japanese, Cyrillic, Greek and accented Latin together need more than one font's usual range.
    // Reading them back also needs the PDF to map its glyphs to Unicode, which a page that merely
    // looks right may lack.
    const QStringList titles = {QString::fromUtf8("上を向いて歩こう"), QString::fromUtf8("Подмосковные вечера"),
                                QString::fromUtf8("Σαμιώτισσα"), QString::fromUtf8("Café Français")};
    QString error;
    ASSERT_TRUE(shippedRenderer("rptSetlist").renderPdf(gwtest::setlistRows(titles), folder.file("set.pdf"), &error))
        << error.toStdString();
    const QString text = gwtest::pdfText(folder.file("set.pdf"));
    for (const QString& title : titles)
        EXPECT_TRUE(text.contains(title)) << title.toStdString() << " is missing in:\n" << text.toStdString();
}

TEST(PdfOutput, PageBreakFlagsGiveThePagesAReaderSees)
{
    gwtest::WorkFolder folder;
    // A flag asks for a new page after its row. Set on the second of three songs it gives two
    // pages, with the third song alone on the last; set on the last song it must not add an empty
    // page.
    const std::pair<QList<bool>, int> cases[] = {{{false, true, false}, 2}, {{false, false, true}, 1}};
    for (const auto& [flags, pages] : cases) {
        QString error;
        ASSERT_TRUE(shippedRenderer("rptSetlist")
                        .renderPdf(gwtest::setlistRows({"First One", "Second One", "Third One"}, flags),
                                   folder.file("set.pdf"), &error));
        EXPECT_EQ(gwtest::pdfPageCount(folder.file("set.pdf")), pages);
        // A form feed ends the text of each page, so index 0 is the first page and pages - 1 the
        // last one with content.
        const QStringList pageTexts = gwtest::pdfText(folder.file("set.pdf")).split('\f');
        EXPECT_TRUE(pageTexts[pages - 1].contains("Third One"));
        EXPECT_TRUE(pageTexts[0].contains("Second One"));
    }
}

TEST(PdfOutput, AFivePageLyricSheetHasAllItsLines)
{
    gwtest::WorkFolder folder;
    QStringList lines;
    for (int i = 1; i <= 230; ++i)
        lines << QStringLiteral("Line %1 of the song, Песня %1").arg(i, 3, 10, QLatin1Char('0'));
    TableDataSet data({"songtitle", "lyrics_txt"});
    // All 230 lines sit in one field of one row, so the page breaks have to fall inside a single
    // stretching text. The line ends are of the Windows kind.
    data.addRow({"Open Road Morning", lines.join("\r\n")});
    QString error;
    ASSERT_TRUE(shippedRenderer("rptlyrics").renderPdf(data, folder.file("lyrics.pdf"), &error));
    EXPECT_EQ(gwtest::pdfPageCount(folder.file("lyrics.pdf")), 5);
    const QString text = gwtest::pdfText(folder.file("lyrics.pdf"));
    qsizetype at = 0;
    for (const QString& line : lines) {
        const qsizetype found = text.indexOf(line, at);
        // Stops at the first missing line; going on would report the same gap for many lines after
        // it.
        ASSERT_GE(found, at) << line.toStdString();
        at = found;
    }
    EXPECT_EQ(text.count("Open Road Morning"), 10);  // heading and footer of five pages
    EXPECT_TRUE(text.contains("Page 5 of 5"));
}

TEST(PdfOutput, AnUnwritableFileIsReportedAndLeavesNothing)
{
    gwtest::WorkFolder folder;
    QString error;
    TableDataSet data({"songtitle", "lyrics_txt"});
    data.addRow({"Song", "Words"});
    // The folders in this path do not exist, so opening the file must fail whatever rights the
    // test runs with.
    EXPECT_FALSE(shippedRenderer("rptlyrics").renderPdf(data, folder.file("no/such/folder/out.pdf"), &error));
    EXPECT_TRUE(error.startsWith("cannot write " + folder.file("no/such/folder/out.pdf"))) << error.toStdString();
}

TEST(PagePictures, PaintTheSamePagesAsThePdf)
{
    const RenderedReport report = gwtest::paginate(gwtest::shippedLayout("rptSetlist"),
                                                   gwtest::setlistRows({"Alpha", "Bravo"}));
    const QImage image = pageImage(report, 0, 50);
    // 8.5 by 11 inches at 50 dots each: 425 by 550.
    EXPECT_EQ(image.size(), QSize(425, 550));  // Letter at 50 dpi
    // Ink in the band of the first song's title, none in the empty lower half.
    auto inked = [&](const QRect& r) {
        int dark = 0;
        // bottom() and right() of a QRect lie inside it, hence <= in both loops: top 90 with
        // height 20 covers rows 90 to 109.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inked(QRect(60, 90, 200, 20)), 50);
    // Covers 6 to 10 inches from the top; the last inch of the page is not part of the check.
    EXPECT_EQ(inked(QRect(0, 300, 425, 200)), 0);
}

TEST(Presenter, PreviewAndPrintingGetTheLaidOutPages)
{
    auto recorder = std::make_unique<RecordingPresenter>();
    // The presenter is about to be handed over, so a plain pointer is kept to look at its records.
    // It stays valid only until another presenter is set, which is why the old one goes back at
    // the very end.
    RecordingPresenter* seen = recorder.get();
    auto previous = setReportPresenter(std::move(recorder));
    const ReportRenderer renderer = shippedRenderer("rptSetlist");
    const TableDataSet data = gwtest::setlistRows({"One", "Two", "Three"}, {false, true, false});
    QString error;
    EXPECT_TRUE(renderer.preview(data, &error));
    // Starts as true, so that print() has to clear it for the check below to pass.
    bool cancelled = true;
    EXPECT_TRUE(renderer.print(data, &error, &cancelled));
    EXPECT_FALSE(cancelled);
    ASSERT_EQ(seen->previews.size(), 1);
    ASSERT_EQ(seen->prints.size(), 1);
    RenderedReport direct;
    // Laid out once more without a presenter, as the standard both recordings are held to.
    ASSERT_TRUE(renderer.paginate(data, &direct, &error));
    // The break after the second song makes two pages.
    for (const RenderedReport* shown : {&seen->previews[0], &seen->prints[0]}) {
        ASSERT_EQ(shown->pageCount(), 2);
        for (int p = 0; p < 2; ++p)
            EXPECT_EQ(shown->pageText(p), direct.pageText(p));
    }
    seen->cancelPrinting = true;
    // Cancelling is not a failure: print() still returns true, and only the flag tells the caller
    // that nothing more is to be done.
    EXPECT_TRUE(renderer.print(data, &error, &cancelled));
    EXPECT_TRUE(cancelled);

    // A layout fault reaches the caller before anything is shown.
    ReportRenderer faulty;
    // The layout itself reads without fault. The unknown column comes to light only when the
    // layout meets the rows, and the count of previews staying at 1 shows that the presenter was
    // not called.
    faulty.setLayout(gwtest::layoutFrom("<layout><detail><text>nosuchcolumn</text></detail></layout>"));
    EXPECT_FALSE(faulty.preview(data, &error));
    EXPECT_TRUE(error.contains("the data has no column named 'nosuchcolumn'"));
    EXPECT_EQ(seen->previews.size(), 1);
    ReportRenderer unloaded;
    EXPECT_FALSE(unloaded.renderPdf(data, "unused.pdf", &error));
    EXPECT_EQ(error, "no report layout is loaded");
    setReportPresenter(std::move(previous));
}

TEST(ShippedLayouts, EachRendersItsSampleDataReadably)
{
    gwtest::WorkFolder folder;
    struct Sample {
        const char* layout;
        const char* data;
        QStringList shows;
    };
    // The texts are chosen to cover what each layout computes as well as what it copies: totals
    // such as 53:21, counts, page numbers, formatted dates and non-Latin titles.
    const Sample samples[] = {
        {"rptSetlist", "setlist", {"Friday at the Harbour Inn", "The Harbour Cats", "1. Open Road Morning",
                                    "Tune-up and band intro", "9. Encore: Last Train Home", "53:21", "Page 2 of 2"}},
        {"rptSetlistLarge", "setlist", {"Open Road Morning", "Break", "Total 53:21"}},
        {"rptSetlistCompact", "setlist", {"Capo 2. Soft intro, build on chorus 2.", "Dana", "53:21", "9 songs"}},
        {"rptSongslist", "songs", {"Songs List", "Песня о дороге", "Mara Quinn", "10 songs"}},
        {"rptlyrics", "lyrics", {"Open Road Morning", "Verse 4, line one of the open road,", "Page 2 of 2"}},
        {"rptperfcount", "perfcount", {"Performance Count", "Open Road Morning", "8 songs, 25 performances"}},
        {"rpterr", "errorlog", {"Error Report", "1539", "Trigger failed in tblsetsongs.", "03/13/2026 09:05:09 PM",
                                 "Mod/Obj Name: frmsetlist::dosave"}},
    };
    for (const Sample& s : samples) {
        ReportRenderer renderer;
        QString error;
        ASSERT_TRUE(renderer.load(defaultLayoutResource(s.layout), &error)) << error.toStdString();
        TableDataSet rows;
        // The renderer's layout is passed along so that the values are read by the column types it
        // declares; the layout must therefore be loaded before the rows.
        ASSERT_TRUE(loadRowsJson(gwtest::sourceDir() + "/tests/fixtures/reports/" + s.data + ".json",
                                 &renderer.layout(), &rows, &error))
            << error.toStdString();
        const QString pdf = folder.file(QString::fromUtf8(s.layout) + ".pdf");
        ASSERT_TRUE(renderer.renderPdf(rows, pdf, &error)) << error.toStdString();
        // Collapsing all white space to single spaces lets an expected text match across a line
        // break or a gap between columns, as with "1." and the title that follows it.
        const QString text = gwtest::pdfText(pdf, true).simplified();
        for (const QString& shown : s.shows)
            EXPECT_TRUE(text.contains(shown)) << s.layout << ": " << shown.toStdString() << "\n" << text.toStdString();
    }
}

TEST(ShippedLayouts, SongsNotPerformedShareTheCountLayout)
{
    TableDataSet data({"perfcount", "songtitle", "artist", "releaseyr", "songlength", "keyof"});
    // A count of 0 is what turns this layout into the list of songs not performed: the heading
    // changes, and the count column and the total of performances are left out.
    data.addRow({0, "Never Played", "Nobody", 1999, "02:00", "C"});
    const RenderedReport report = gwtest::paginate(gwtest::shippedLayout("rptperfcount"), data);
    const QString text = report.pageText(0);
    EXPECT_TRUE(text.contains("Songs Not Performed"));
    EXPECT_FALSE(text.contains("COUNT"));
    EXPECT_TRUE(text.contains("1999"));
    EXPECT_TRUE(text.contains("1 song"));
    EXPECT_FALSE(text.contains("performances"));
}

TEST(ShippedLayouts, AreCopiedOutWhenMissingAndNeverOverwritten)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    const QString reports = gw::g().reptpath;
    // The name differs from rptSetlist.gwr in case only. It has to count as the same layout, so
    // that the user's file is neither overwritten nor joined by a second one under the other
    // spelling.
    gwtest::writeAll(reports + "/RPTSETLIST.GWR", "<layout>mine</layout>");
    QString error;
    ASSERT_TRUE(installDefaultLayouts(&error)) << error.toStdString();
    EXPECT_EQ(gwtest::readAll(reports + "/RPTSETLIST.GWR"), "<layout>mine</layout>");
    EXPECT_FALSE(QFile::exists(reports + "/rptSetlist.gwr"));
    for (const QString& name : defaultLayoutNames()) {
        // This one was left as the user had it, so it does not match the shipped file.
        if (name == "rptSetlist")
            continue;
        const QString copy = reports + "/" + name + ".gwr";
        EXPECT_EQ(gwtest::readAll(copy), gwtest::readAll(defaultLayoutResource(name))) << name.toStdString();
        // Files copied out of Qt resources come out read-only unless the permissions are changed,
        // and these copies are meant to be edited.
        EXPECT_TRUE(QFileInfo(copy).isWritable());
    }
    // The error report goes to the working folder, not among the report layouts.
    EXPECT_TRUE(QFile::exists(folder.file("rpterr.gwr")));
    EXPECT_FALSE(QFile::exists(reports + "/rpterr.gwr"));
    // A layout is found by its bare name in any case, and the answer is the path as spelled on
    // disk. A full path is treated alike, and a name without a file gives an empty string.
    EXPECT_EQ(findLayoutFile(reports, "rptsetlist"), reports + "/RPTSETLIST.GWR");
    EXPECT_EQ(findLayoutFile(reports, reports + "/rptLyrics.gwr"), reports + "/rptlyrics.gwr");
    EXPECT_EQ(findLayoutFile(reports, "nothing"), "");

    // With folders given, a missing one is an error that names it; it is not created.
    EXPECT_FALSE(installDefaultLayouts(folder.file("missing"), folder.path(), &error));
    EXPECT_TRUE(error.startsWith("the folder " + folder.file("missing") + " does not exist")) << error.toStdString();
}

TEST(Layoutdraw, RendersAndReportsFaultsWithAStatus)
{
    gwtest::WorkFolder folder;
    const QString tool = gwtest::layoutdrawPath();
    const QString layout = gwtest::sourceDir() + "/resources/layouts/rptSetlist.gwr";
    const QString rows = gwtest::sourceDir() + "/tests/fixtures/reports/setlist.json";

    gwtest::ToolRun run = gwtest::runTool(tool, {"--render", layout, "--data", rows, "--pdf", folder.file("out.pdf")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(gwtest::pdfText(folder.file("out.pdf")).contains("Harbour Lights"));

    gwtest::writeAll(folder.file("bad.json"), "[\n {\"songtitle\": \"x\",\n  \"dcreated\": \"13/03/2026\"}\n]");
    run = gwtest::runTool(tool, {"--render", layout, "--data", folder.file("bad.json"), "--pdf", folder.file("b.pdf")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lastLine(run.err), folder.file("bad.json") + " line 3: row 1, \"dcreated\" holds \"13/03/2026\", but the "
                                                           "layout declares it as date: expected a date written YYYY-MM-DD");
    // Rows that cannot be read must not leave a PDF behind.
    EXPECT_FALSE(QFile::exists(folder.file("b.pdf")));

    gwtest::writeAll(folder.file("broken.gwr"), "<layout>\n<detail>\n<text>upper(</text>\n</detail>\n</layout>\n");
    run = gwtest::runTool(tool, {"--render", folder.file("broken.gwr"), "--data", rows, "--pdf", folder.file("c.pdf")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(lastLine(run.err).startsWith(folder.file("broken.gwr") + " line 3: expression \"upper(\"")) << run.err.toStdString();
    // --check reads a layout without any rows and tells the result through the exit status, so a
    // script can use it.
    run = gwtest::runTool(tool, {"--check", folder.file("broken.gwr")});
    EXPECT_EQ(run.exitCode, 1);
    run = gwtest::runTool(tool, {"--check", layout});
    EXPECT_EQ(run.exitCode, 0);

    // The workbook holds the rows as read; the layout's date column becomes real dates.
    run = gwtest::runTool(tool, {"--render", layout, "--data", rows, "--xls", folder.file("out.xls")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    gw::rpt::TableDataSet expected;
    QString error;
    // Read without a layout, so the values stay as the file has them and dates remain text. That
    // gives something independent to compare the converted workbook cells with.
    ASSERT_TRUE(gw::rpt::loadRowsJson(rows, nullptr, &expected, &error)) << error.toStdString();
    const gwtest::ReadBook book = gwtest::readWithXlrd(folder.file("out.xls"));
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1);
    const auto& cells = book.sheets[0].rows;
    // One row more than the data, for the column names at the top; data row r is therefore sheet
    // row r + 1.
    ASSERT_EQ(cells.size(), expected.rowCount() + 1);
    const QStringList columns = expected.columns();
    ASSERT_EQ(cells[0].size(), columns.size());
    for (int c = 0; c < columns.size(); ++c)
        EXPECT_EQ(cells[0][c].value.toString(), columns[c]);
    const int date = expected.columnIndex("dcreated"), title = expected.columnIndex("songtitle"),
              key = expected.columnIndex("pksetid"), flag = expected.columnIndex("isactive");
    for (int r = 0; r < expected.rowCount(); ++r) {
        const auto& row = cells[r + 1];
        EXPECT_EQ(row[date].kind, "date");
        // The cell is a real date, yet in text form it must equal the YYYY-MM-DD of the row file.
        EXPECT_EQ(row[date].value.toString(), expected.value(r, date).toString());
        EXPECT_EQ(row[title].value.toString(), expected.value(r, title).toString());
        EXPECT_EQ(row[key].kind, "number");
        // Compared as doubles, because a workbook keeps its numbers that way even when the row
        // file holds whole ones.
        EXPECT_EQ(row[key].value.toDouble(), expected.value(r, key).toDouble());
        EXPECT_EQ(row[flag].kind, "bool");
    }
    run = gwtest::runTool(tool, {"--render", layout, "--data", rows, "--xls", folder.file("no/such/folder/x.xls")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.trimmed().isEmpty());

    // With no arguments, or a layout file alone, layoutdraw is the designer window: not a usage fault.
    const QStringList usage[] = {{"--render", layout}, {"--render", layout, "--data", rows},
                                 {"--render", layout, "--data", rows, "--pdf", "a.pdf", "--xls", "a.xls"},
                                 {"--pdf"}, {"--frobnicate"}, {"--render", layout, "--render", layout}};
    for (const QStringList& args : usage) {
        run = gwtest::runTool(tool, args);
        // Status 2 keeps a wrong command line apart from faulty input, and the usage text goes to
        // the error stream.
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage: layoutdraw")) << run.err.toStdString();
    }
}

TEST(RowsJson, KeepsColumnOrderAndTypesAndNamesFaults)
{
    TableDataSet rows;
    QString error;
    ASSERT_TRUE(parseRowsJson(R"([{"b": "x\u00e9\n", "a": 1, "c": true},
                                   {"a": 2.5, "d": null, "b": "  "}, {}])",
                              "rows.json", nullptr, &rows, &error))
        << error.toStdString();
    // Columns come in the order they first appear over all rows: b, a and c from the first row,
    // then d, which only the second has.
    EXPECT_EQ(rows.columns(), QStringList({"b", "a", "c", "d"}));
    // The empty object still counts as a row.
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.value(0, 0), QVariant(QString::fromUtf8("xé\n")));
    // A whole number stays an integer while 2.5 becomes a double, even in the same column.
    EXPECT_EQ(rows.value(0, 1).typeId(), QMetaType::LongLong);
    EXPECT_EQ(rows.value(1, 1), QVariant(2.5));
    EXPECT_EQ(rows.value(0, 2), QVariant(true));
    // An explicit null and a column the row does not mention both read as null.
    EXPECT_TRUE(rows.value(1, 3).isNull());
    EXPECT_TRUE(rows.value(2, 0).isNull());

    const std::pair<const char*, const char*> bad[] = {
        {"", "rows.json line 1: the file must hold an array of rows"},
        {"{}", "rows.json line 1: the file must hold an array of rows"},
        {"[1]", "rows.json line 1: row 1 must be an object"},
        {"[{\"a\": [1]}]", "rows.json line 1: row 1, \"a\": a value must be text, a number, true, false or null, not a nested array"},
        {"[{\"a\": 1},\n{\"a\": 1, \"A\": 2}]", "rows.json line 2: row 2 names column \"A\" twice"},
        {"[{\"a\": tru}]", "rows.json line 1: row 1, \"a\": a value must be text"},
        {"[{\"a\": \"x}]", "rows.json line 1: a text in double quotes is not closed"},
        {"[{\"a\": 1}", "rows.json line 1: expected , or ] after row 1"},
        {"[{\"a\": 1}] x", "rows.json line 1: unexpected text after the closing ]"},
        {"[{\"a\": 1e999}]", "rows.json line 1: row 1, \"a\": \"1e999\" is not a number this program can hold"},
        {"[{\"a\": \"\\q\"}]", "rows.json line 1: unknown escape \\q"},
        {"[{\"\": 1}]", "rows.json line 1: row 1: a column name is empty"},
    };
    for (const auto& [json, message] : bad) {
        // The same rows and error serve each case, so every failing call has to write its own
        // message over the last one.
        EXPECT_FALSE(parseRowsJson(json, "rows.json", nullptr, &rows, &error)) << json;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(message))) << json << "\n  got: " << error.toStdString();
    }
}

TEST(ShippedLayouts, TheWorkedExampleOfTheUserGuideWorks)
{
    const QString guide = QString::fromUtf8(gwtest::readAll(gwtest::sourceDir() + "/docs/layouts.md"));
    const qsizetype section = guide.indexOf("## A worked example");
    const qsizetype start = guide.indexOf("```xml\n", section);
    // 7 is the length of the opening fence with its line break, so the text begins on the line
    // after it, and the search for the closing fence cannot find the opening one again.
    const qsizetype end = guide.indexOf("```", start + 7);
    // indexOf() gives -1 when a piece is missing; checking all three stops the test when the guide
    // has been rearranged, before a wrong stretch of text is cut out.
    ASSERT_TRUE(section > 0 && start > section && end > start);
    const Layout layout = gwtest::layoutFrom(guide.mid(start + 7, end - start - 7), "/docs/duo.gwr");
    TableDataSet rows;
    QString error;
    ASSERT_TRUE(loadRowsJson(gwtest::sourceDir() + "/tests/fixtures/reports/setlist.json", &layout, &rows, &error))
        << error.toStdString();
    const RenderedReport report = gwtest::paginate(layout, rows);
    ASSERT_EQ(report.pageCount(), 2);  // the sample marks one song "page break after"
    const QStringList first = report.pages[0].lines();
    EXPECT_EQ(first.mid(0, 2), QStringList({"Friday at the Harbour Inn", "03/13/2026"}));
    EXPECT_EQ(first.mid(2, 4), QStringList({"1", "G", "Open Road Morning", "2"}));  // fixed texts, then stretching ones
    // The two pages' lengths add up to the whole set: 25:15 and 28:06 make 53:21, the total the
    // shipped layouts print for the same rows.
    EXPECT_TRUE(first.contains("Length 25:15"));
    EXPECT_EQ(first.last(), "Page 1 of 2");
    EXPECT_EQ(report.pages[1].lines().value(0), "Break");
    EXPECT_TRUE(report.pages[1].lines().contains("Length 28:06"));
}

// The sample rows of the user guide print with each shipped set list layout.
TEST(ShippedLayouts, TheSampleRowsOfTheUserGuidePrint)
{
    const QString guide = QString::fromUtf8(gwtest::readAll(gwtest::sourceDir() + "/docs/layouts.md"));
    const qsizetype start = guide.indexOf("```json\n");
    const qsizetype end = guide.indexOf("```", start + 8);
    ASSERT_TRUE(start > 0 && end > start);
    // The JSON fence is one character longer than the XML one, hence 8. The guide is held as
    // QString, so the piece is turned back into UTF-8 bytes for the reader.
    const QByteArray json = guide.mid(start + 8, end - start - 8).toUtf8();
    for (const char* name : {"rptSetlist", "rptSetlistLarge", "rptSetlistCompact"}) {
        const Layout layout = gwtest::shippedLayout(name);
        TableDataSet rows;
        QString error;
        // Read afresh for each layout, because the types come from the columns that layout
        // declares.
        ASSERT_TRUE(parseRowsJson(json, "rows.json", &layout, &rows, &error)) << error.toStdString();
        RenderedReport report;
        RenderOptions options;
        EXPECT_TRUE(paginateReport(layout, rows, options, &report, &error)) << name << ": " << error.toStdString();
        const QString text = report.pageText(0);
        EXPECT_TRUE(text.contains("Harbour Lights")) << name << ": " << text.toStdString();
        EXPECT_TRUE(text.contains("Break")) << name << ": " << text.toStdString();
    }
}

// What the guide says of '<' and '&&' in a layout file holds.
TEST(ShippedLayouts, TheGuidesExampleOfOperatorsInXmlReads)
{
    const QString guide = QString::fromUtf8(gwtest::readAll(gwtest::sourceDir() + "/docs/layouts.md"));
    const qsizetype section = guide.indexOf("**In the layout file**");
    const qsizetype start = guide.indexOf("```xml\n", section);
    const qsizetype end = guide.indexOf("```", start + 7);
    ASSERT_TRUE(section > 0 && start > section && end > start);
    // The guide shows only elements, so they are set inside a <detail> here, and place_flg is
    // declared as a flag to match the values of the rows below.
    const Layout layout = gwtest::layoutFrom(
        "<layout version=\"1\">\n<columns><column name=\"place_flg\" type=\"flag\"/></columns>\n<detail>\n"
        + guide.mid(start + 7, end - start - 7) + "</detail>\n</layout>\n");
    TableDataSet rows({"norder", "songtitle", "place_flg"});
    // Only the second row has place_flg set, and its song is the one missing from the expected
    // lines.
    for (int i = 1; i <= 5; ++i)
        rows.addRow({i, QStringLiteral("Song %1").arg(i), i == 2});
    // value(0) gives an empty page if there are none, so the comparison fails with a readable
    // difference instead of an index out of range.
    EXPECT_EQ(gwtest::paginate(layout, rows).pages.value(0).lines(),
              QStringList({"Song 1", "Song 3", "Song 4", "Song 5"}));
}
