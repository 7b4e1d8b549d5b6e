// Laying reports out into pages: page breaks, flowing text, page numbers, totals and faults.

#include "reportstest.h"

#include "reports/paginator.h"

#include <QDeadlineTimer>
#include <QThread>

#include <memory>

#include <gtest/gtest.h>

using namespace gw::rpt;
using gwtest::paginate;

namespace {

// A small page (50 mm of body) whose 10 pt lines are about 4 mm high, so that a few rows fill it.
QString smallPage(const QString& bands, const QString& extra = QString())
{
    return QStringLiteral("<layout version=\"1\">\n"
                          "<page width=\"100mm\" height=\"60mm\" margin=\"5mm\"/>\n"
                          "<style name=\"default\" size=\"10\"/>\n")
        + extra + bands + QStringLiteral("\n</layout>\n");
}

TableDataSet textRows(const QStringList& texts)
{
    TableDataSet data({"name", "body"});
    for (int i = 0; i < texts.size(); ++i)
        data.addRow({QStringLiteral("row%1").arg(i + 1), texts[i]});
    return data;
}

QString numberedLines(const QString& prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 line %2").arg(prefix).arg(i);
    return lines.join('\n');
}

int pageHolding(const RenderedReport& report, const QString& line)
{
    for (int p = 0; p < report.pageCount(); ++p)
        if (report.pages[p].lines().contains(line))
            return p;
    return -1;
}

const PageText* findText(const RenderedReport& report, const QString& line)
{
    for (const RenderedPage& page : report.pages)
        for (const PageItem& item : page.items)
            if (const auto* t = std::get_if<PageText>(&item))
                for (const TextLine& l : t->lines)
                    if (l.text == line)
                        return t;
    return nullptr;
}

} // namespace

TEST(SetListPages, ANewPageStartsWherePageBreakGroupsChange)
{
    const Layout layout = gwtest::shippedLayout("rptSetlist");
    struct Case {
        QList<bool> breaks;
        int pages;
        QList<int> pageOfSong;
    };
    const Case cases[] = {
        {{false, true, false}, 2, {0, 0, 1}},  // break after the second song
        {{false, false, true}, 1, {0, 0, 0}},  // a break after the last song makes no empty page
        {{true, true, false}, 3, {0, 1, 2}},
        {{false, false, false}, 1, {0, 0, 0}},
    };
    const QStringList titles = {"Alpha Song", "Bravo Song", "Charlie Song"};
    for (const Case& c : cases) {
        const RenderedReport report = paginate(layout, gwtest::setlistRows(titles, c.breaks));
        ASSERT_EQ(report.pageCount(), c.pages);
        for (int i = 0; i < titles.size(); ++i)
            EXPECT_EQ(pageHolding(report, titles[i]), c.pageOfSong[i]) << titles[i].toStdString();
        for (int p = 0; p < report.pageCount(); ++p) {
            EXPECT_TRUE(report.pages[p].lines().contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(c.pages)));
            // Every page names the set list at its top.
            EXPECT_EQ(report.pages[p].lines().value(0), "Saturday Gig");
        }
    }
}

TEST(SetListPages, SongsAreNumberedInRunningOrderAndPlaceholdersAreCues)
{
    const Layout layout = gwtest::shippedLayout("rptSetlist");
    const RenderedReport report =
        paginate(layout, gwtest::setlistRows({"Alpha Song", "~Set break", "Bravo Song", "Charlie Song"}));
    ASSERT_EQ(report.pageCount(), 1);
    const QStringList lines = report.pages[0].lines();
    const QStringList inOrder = {"1.", "Alpha Song", "Set break", "2.", "Bravo Song", "3.", "Charlie Song"};
    qsizetype at = 0;
    for (const QString& want : inOrder) {
        const qsizetype found = lines.indexOf(want, at);
        EXPECT_GE(found, at) << want.toStdString() << " in " << lines.join('|').toStdString();
        at = found + 1;
    }
    EXPECT_FALSE(lines.contains("4."));
    const PageText* cue = findText(report, "Set break");
    ASSERT_NE(cue, nullptr);
    EXPECT_TRUE(cue->font.italic());
    const PageText* song = findText(report, "Alpha Song");
    ASSERT_NE(song, nullptr);
    EXPECT_TRUE(song->font.bold());
    EXPECT_GE(song->font.pointSizeF(), 20);  // large type for the stage
    // 03:10 + 03:11 + 03:12 + 03:13
    EXPECT_EQ(lines.value(lines.indexOf("Total length") + 1), "12:46");
}

TEST(SetListPages, ReportOfSeveralSetListsWithoutPageBreakGroups)
{
    // The set lists report hands every set list of a period, without pb_id or an act name.
    TableDataSet data({"pksetid", "setdesc", "dcreated", "norder", "songtitle", "songlength", "keyof", "tempo",
                       "leadvox", "notes", "place_flg"});
    data.addRow({1, "Early show", QDate(2026, 1, 9), 1, "One", "04:00", "A", "Fast", "", "", false});
    data.addRow({1, "Early show", QDate(2026, 1, 9), 2, "Two", "05:30", "B", "", "Kim", "Slow end", false});
    data.addRow({2, "Late show", QDate(), 1, "Three", "  :", "", "", "", "", false});
    for (const char* name : {"rptSetlist", "rptSetlistLarge", "rptSetlistCompact"}) {
        const RenderedReport report = paginate(gwtest::shippedLayout(name), data);
        ASSERT_EQ(report.pageCount(), 2) << name;
        EXPECT_EQ(pageHolding(report, "Two"), 0) << name;
        EXPECT_EQ(pageHolding(report, "Three"), 1) << name;
        EXPECT_TRUE(report.pageText(0).contains("09:30")) << name;
        EXPECT_TRUE(report.pageText(1).contains("00:00")) << name;
        EXPECT_FALSE(report.pageText(1).contains("01/09/2026")) << name;
    }
}

TEST(FlowingText, ALongTextRunsOverAsManyPagesAsItNeeds)
{
    const Layout layout = gwtest::shippedLayout("rptlyrics");
    const int count = 260;
    TableDataSet data({"songtitle", "lyrics_txt"});
    data.addRow({"Long Song", numberedLines("Verse", count)});
    const RenderedReport report = paginate(layout, data);
    ASSERT_GE(report.pageCount(), 5);
    QStringList body;
    for (int p = 0; p < report.pageCount(); ++p) {
        const QStringList lines = report.pages[p].lines();
        EXPECT_EQ(lines.value(0), "Long Song") << "the title heads page " << p + 1;
        EXPECT_EQ(lines.last(), QStringLiteral("Page %1 of %2").arg(p + 1).arg(report.pageCount()));
        for (const QString& l : lines)
            if (l.startsWith("Verse"))
                body << l;
    }
    EXPECT_EQ(body, numberedLines("Verse", count).split('\n'));  // every line once, in order
}

TEST(FlowingText, ABandThatFitsANewPageMovesWholeAndALongerOneSplits)
{
    const Layout layout = gwtest::layoutFrom(smallPage(
        "<detail height=\"1mm\"><text stretch=\"true\">body</text></detail>"));
    // Five lines each: two rows fill most of the page, the third would not fit below them.
    const RenderedReport moved = paginate(layout, textRows({numberedLines("a", 5), numberedLines("b", 5),
                                                            numberedLines("c", 5)}));
    ASSERT_EQ(moved.pageCount(), 2);
    EXPECT_EQ(moved.pages[0].lines().last(), "b line 5");
    EXPECT_EQ(moved.pages[1].lines().first(), "c line 1");

    // A text longer than a page starts right below what came before and continues over.
    const RenderedReport split = paginate(layout, textRows({numberedLines("a", 5), numberedLines("long", 30)}));
    EXPECT_GE(split.pageCount(), 3);
    EXPECT_EQ(pageHolding(split, "long line 1"), 0);
    QStringList all;
    for (const RenderedPage& p : split.pages)
        all << p.lines();
    EXPECT_EQ(all, (numberedLines("a", 5) + '\n' + numberedLines("long", 30)).split('\n'));
}

TEST(FlowingText, FixedBoxesCutTheirTextAndLongWordsStillFit)
{
    const Layout layout = gwtest::layoutFrom(smallPage(
        "<detail height=\"20mm\">\n"
        "<text width=\"40mm\" height=\"4mm\">name + ' ' + body</text>\n"
        "<text y=\"6mm\" width=\"30mm\" wrap=\"false\">body</text>\n"
        "<text y=\"12mm\" width=\"20mm\" stretch=\"true\">name + name + name + name + name + name</text>\n"
        "</detail>"));
    const RenderedReport report = paginate(layout, textRows({"many words that cannot all fit in one short line"}));
    const QStringList lines = report.pages[0].lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("row1 many") && lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("many") && lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // A word longer than its box is broken inside, nothing is lost.
    EXPECT_EQ(lines.mid(2).join(""), "row1row1row1row1row1row1");
}

TEST(Groups, HeadersRepeatOnContinuationPagesAndKeepWithTheirRows)
{
    const Layout layout = gwtest::layoutFrom(smallPage(
        "<group name=\"g\" key=\"left(name, 1)\">\n"
        "  <header height=\"5mm\" repeat=\"true\"><text>'Group ' + upper(left(name, 1))</text></header>\n"
        "  <footer height=\"5mm\"><text>'rows ' + str(count()) + ', from ' + str(runcount(true, 'report') - count() + 1)</text></footer>\n"
        "</group>\n"
        "<detail height=\"5mm\"><text>name</text></detail>\n"
        "<summary height=\"5mm\"><text>'all ' + str(count())</text></summary>"));
    auto rows = [](const QStringList& names) {
        TableDataSet data({"name"});
        for (const QString& n : names)
            data.addRow({n});
        return data;
    };
    // Bands of 5 mm: ten fill a page. The group's last row takes its footer's place on the first
    // page, so it moves on with the footer rather than leave the footer alone under the repeated header.
    const RenderedReport report = paginate(layout, rows({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "b1", "b2"}));
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(report.pages[0].lines().first(), "Group A");
    EXPECT_EQ(report.pages[0].lines().last(), "a8");
    EXPECT_EQ(report.pages[1].lines(),
              QStringList({"Group A", "a9", "rows 9, from 1", "Group B", "b1", "b2", "rows 2, from 10", "all 11"}));

    // With room for a header but not for its first row, the header goes to the next page.
    const RenderedReport kept = paginate(layout, rows({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "b1", "b2"}));
    ASSERT_EQ(kept.pageCount(), 2);
    EXPECT_EQ(kept.pages[0].lines().last(), "rows 7, from 1");
    EXPECT_EQ(kept.pages[1].lines().first(), "Group B");
}

TEST(Groups, EveryNewGroupCanStartANewPage)
{
    const Layout layout = gwtest::layoutFrom(smallPage(
        "<group name=\"g\" key=\"body\" newpage=\"true\"><footer height=\"5mm\"><text>'sum ' + str(sum(val(name)))</text></footer></group>\n"
        "<detail height=\"5mm\"><text>name</text></detail>"));
    TableDataSet data({"name", "body"});
    for (const auto& [n, g] : std::initializer_list<std::pair<const char*, int>>{{"1", 0}, {"2", 0}, {"3", 1}, {"4", 2}, {"5", 2}})
        data.addRow({n, g});
    const RenderedReport report = paginate(layout, data);
    ASSERT_EQ(report.pageCount(), 3);
    EXPECT_EQ(report.pages[0].lines(), QStringList({"1", "2", "sum 3"}));
    EXPECT_EQ(report.pages[1].lines(), QStringList({"3", "sum 3"}));
    EXPECT_EQ(report.pages[2].lines(), QStringList({"4", "5", "sum 9"}));
}

TEST(Pagination, HeadersFootersAndAnEmptyDataSet)
{
    const Layout layout = gwtest::layoutFrom(smallPage(
        "<reportheader height=\"5mm\"><label>Title</label></reportheader>\n"
        "<pageheader height=\"5mm\" firstpage=\"false\"><label>More</label></pageheader>\n"
        "<detail height=\"5mm\"><text>name</text></detail>\n"
        "<summary height=\"5mm\"><text>str(count()) + ' rows'</text></summary>\n"
        "<pagefooter height=\"5mm\"><text>str(page()) + '/' + str(pages())</text></pagefooter>"));
    const RenderedReport empty = paginate(layout, textRows({}));
    ASSERT_EQ(empty.pageCount(), 1);
    EXPECT_EQ(empty.pages[0].lines(), QStringList({"Title", "0 rows", "1/1"}));

    QStringList names;
    for (int i = 1; i <= 14; ++i)
        names << QString::number(i);
    TableDataSet data({"name"});
    for (const QString& n : names)
        data.addRow({n});
    const RenderedReport report = paginate(layout, data);
    ASSERT_EQ(report.pageCount(), 2);
    // 45 mm above the page footer: the report header and eight rows, then the page header and the rest.
    EXPECT_EQ(report.pages[0].lines(), QStringList({"Title"}) + names.mid(0, 8) + QStringList({"1/2"}));
    EXPECT_EQ(report.pages[1].lines(), QStringList({"More"}) + names.mid(8) + QStringList({"14 rows", "2/2"}));
}

TEST(Pagination, OversizedContentEndsInsteadOfLoopingOrRefusing)
{
    const Layout tall = gwtest::layoutFrom(smallPage(
        "<detail height=\"80mm\"><text>name</text><box y=\"0\" width=\"10mm\" height=\"80mm\"/></detail>"));
    EXPECT_EQ(paginate(tall, textRows({"", "", ""})).pageCount(), 3);

    const Layout huge = gwtest::layoutFrom(smallPage(
        "<detail height=\"1mm\"><text size=\"200\" stretch=\"true\">body</text></detail>"));
    const RenderedReport report = paginate(huge, textRows({"A B C"}));
    EXPECT_EQ(report.pageCount(), 3);  // one line, taller than the page, on each

    RenderOptions options;
    options.maxPages = 5;
    RenderedReport out;
    QString error;
    EXPECT_FALSE(paginateReport(huge, textRows({"A B C D E F G"}), options, &out, &error));
    EXPECT_EQ(error, "/layouts/test.gwr: the report would have more than 5 pages");
}

TEST(Pagination, DataFaultsNameTheLineAndTheRow)
{
    const QString path = "/layouts/test.gwr";
    struct Case {
        QString bands;
        QString message;
    };
    const Case cases[] = {
        {"<detail>\n<text>title</text>\n</detail>",
         path + " line 5: the data has no column named 'title' (it has: name, body)"},
        {"<detail>\n<text>upper(body)</text>\n</detail>",
         path + " line 5: expression \"upper(body)\": upper() needs text, not a number; turn it into text with str() (at character 1)"},
        {"<detail>\n<text visible=\"body\">name</text>\n</detail>",
         path + " line 5: visible \"body\" must give true or false, not a number"},
        {"<columns><column name=\"body\" type=\"date\"/></columns>\n<detail><text>name</text></detail>",
         path + " line 4: row 2 of the data: column 'body' holds \"7\": expected a date written YYYY-MM-DD"},
    };
    TableDataSet data({"name", "body"});
    data.addRow({"a", QVariant()});
    data.addRow({"b", 7});
    for (const Case& c : cases) {
        const Layout layout = gwtest::layoutFrom(smallPage(c.bands));
        RenderedReport out;
        QString error;
        EXPECT_FALSE(paginateReport(layout, data, RenderOptions(), &out, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(Pagination, DeclaredColumnsConvertAndOptionalOnesMayBeMissing)
{
    const Layout layout = gwtest::layoutFrom(smallPage(
        "<detail height=\"5mm\"><text>datetext(d) + '|' + iif(f, 'on', 'off') + '|' + trim(extra)</text></detail>",
        "<columns><column name=\"d\" type=\"date\"/><column name=\"f\" type=\"flag\"/>"
        "<column name=\"extra\" optional=\"true\"/></columns>\n"));
    TableDataSet data({"d", "f"});
    data.addRow({"2026-02-28", 1});
    data.addRow({QDate(2026, 3, 1), false});
    data.addRow({"", QVariant()});
    EXPECT_EQ(paginate(layout, data).pages[0].lines(),
              QStringList({"02/28/2026|on|", "03/01/2026|off|", "|off|"}));
}

// A group footer never stands alone at the top of a page: the group's last row goes with it.
TEST(Groups, AFooterIsNeverLeftAloneAtTheTopOfAPage)
{
    const QString bands =
        "<group name=\"outer\" key=\"left(name, 1)\">\n"
        "  <footer height=\"5mm\"><text>'end of ' + left(name, 1)</text></footer>\n"
        "</group>\n"
        "<group name=\"inner\" key=\"left(name, 2)\">\n"
        "  <footer height=\"5mm\" visible=\"len(body) > 0\"><text>'part ' + left(name, 2)</text></footer>\n"
        "</group>\n"
        "<detail height=\"5mm\"><text stretch=\"true\">name + iif(len(body) > 0, ' ' + body, '')</text></detail>\n";
    const Layout layout = gwtest::layoutFrom(smallPage(bands));
    auto rows = [](int count, const QString& body = QString()) {
        TableDataSet data({"name", "body"});
        for (int i = 1; i <= count; ++i)
            data.addRow({QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')), body});
        return data;
    };
    // Ten rows fill the page (bands of 5 mm, 50 mm of body); the footer would come alone on page 2.
    RenderedReport report = paginate(layout, rows(10));
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(report.pages[0].lines().last(), "a09");
    EXPECT_EQ(report.pages[1].lines(), QStringList({"a10", "end of a"}));

    // Two footers close at the last row (the inner one printed when body is not empty): nine rows
    // leave room for one footer only, so the ninth row goes on with both.
    report = paginate(layout, rows(9, "x"));
    ASSERT_EQ(report.pageCount(), 2);
    EXPECT_EQ(report.pages[0].lines().last(), "a08 x");
    EXPECT_EQ(report.pages[1].lines(), QStringList({"a09 x", "part a0", "end of a"}));

    // Where row and footer fit, nothing moves; an empty page 2 is not made.
    report = paginate(layout, rows(9));
    ASSERT_EQ(report.pageCount(), 1);
    EXPECT_EQ(report.pages[0].lines().last(), "end of a");

    // A last row that flows over pages is split as always: its last lines come before the footer.
    TableDataSet tall({"name", "body"});
    for (int i = 1; i <= 5; ++i)
        tall.addRow({QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')), QString()});
    tall.addRow({"a06", numberedLines("long", 30)});
    report = paginate(layout, tall);
    ASSERT_GE(report.pageCount(), 2);
    const QStringList last = report.pages.last().lines();
    EXPECT_EQ(last.last(), "end of a");
    ASSERT_GE(last.size(), 3) << last.join('|').toStdString();
    EXPECT_EQ(last[last.size() - 3], "long line 30");
}

// A layout whose expressions chain thousands of operators prints, even on a worker thread's
// small stack.
TEST(Pagination, LongOperatorChainsInALayoutPrintOnASmallStack)
{
    QStringList terms;
    for (int i = 0; i < 1899; ++i)
        terms << "true";
    terms << "len(name) &gt; 0";
    QStringList sums;
    for (int i = 0; i < 1900; ++i)
        sums << "1";
    const Layout layout = gwtest::layoutFrom(smallPage(
        "<detail height=\"5mm\"><text visible=\"" + terms.join(" &amp;&amp; ") + "\">name + ' ' + str("
        + sums.join(" + ") + ")</text></detail>"));
    RenderedReport report;
    QString error;
    bool done = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        RenderOptions options;
        done = paginateReport(layout, textRows({"x", "y"}), options, &report, &error);
    }));
    thread->setStackSize(1024 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait(QDeadlineTimer(120000)));
    ASSERT_TRUE(done) << error.toStdString();
    EXPECT_EQ(report.pages.value(0).lines(), QStringList({"row1 1900", "row2 1900"}));
}

// The performance layout prints its counts in a column of their own; the Songs Not Performed
// report has none to print, and its titles start at the margin like its heading.
TEST(PerformancePages, TitlesTakeTheCountColumnsRoomWhenThereAreNoCounts)
{
    const Layout layout = gwtest::shippedLayout("rptperfcount");
    struct Case {
        int count;
        const char* heading;
        bool atMargin;
    };
    for (const Case& c : {Case{3, "Performance Count", false}, Case{0, "Songs Not Performed", true}}) {
        TableDataSet data({"perfcount", "songtitle", "artist", "releaseyr", "songlength", "keyof"});
        data.addRow({c.count, "Harbour Lights", "Mara Quell", "1989", "05:39", "Em"});
        const RenderedReport report = paginate(layout, data);
        const PageText* heading = findText(report, c.heading);
        const PageText* caption = findText(report, "SONG TITLE");
        const PageText* title = findText(report, "Harbour Lights");
        ASSERT_TRUE(heading && caption && title) << c.heading;
        const double margin = heading->lines[0].baseline.x();
        EXPECT_DOUBLE_EQ(title->lines[0].baseline.x(), caption->lines[0].baseline.x()) << c.heading;
        if (c.atMargin)
            EXPECT_DOUBLE_EQ(title->lines[0].baseline.x(), margin) << c.heading;
        else
            EXPECT_GT(title->lines[0].baseline.x(), margin + 50) << c.heading;  // after the 20 mm count column
        EXPECT_EQ(findText(report, "COUNT") != nullptr, c.count != 0) << c.heading;
    }
}
