// The three shipped set list layouts as a reader sees them: a long set list saved as PDF from the
// editor page and read back with pdftotext (every song numbered, in order, page breaks where
// pb_id changes, the lengths right), text dark enough to read from the stage floor, and pictures
// of their pages over a band's real set list.

#include "printset_fixture.h"

#include "core/globals.h"
#include "reports/renderedreport.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

using namespace findsettest;

namespace printsettest {
namespace {

const QStringList kLayouts = {"rptSetlist", "rptSetlistCompact", "rptSetlistLarge"};

// mm:ss of a number of seconds, minutes never turned into hours.
QString lengthText(int seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class SetListLayouts : public PrintSetTest {
protected:
    // Set list 1 of the act: songs "Tune 1" .. "Tune n" (song i lasting 2+i%5 minutes and i*7%60
    // seconds), a placeholder after song 10 and a page break after the songs given.
    void longSet(int n, const QList<int>& breakAfter)
    {
        sql("BEGIN");
        act = addAct("The Harbour Cats");
        QList<qint64> running;
        for (int i = 1; i <= n; ++i) {
            addSong(i, QStringLiteral("Tune %1").arg(i), "The Lanterns", lengthOf(i), act);
            running << i;
            if (i == 10)
                running << 9999;
        }
        addSong(9999, "Set break", "", "  :  ", act);
        setFlag(9999, "place_flg");
        for (int song : breakAfter)
            setFlag(song, "pagebr_flg");
        addSet(1, "Marathon night at the Harbour Inn", QDate(2026, 6, 6), act);
        addOrder(1, running, 1);
        sql("COMMIT");
        setCounter("tblsetsongs", running.size());
    }
    static QString lengthOf(int i) { return lengthText((2 + i % 5) * 60 + (i * 7) % 60); }
    static int seconds(int from, int to)
    {
        int total = 0;
        for (int i = from; i <= to; ++i)
            total += (2 + i % 5) * 60 + (i * 7) % 60;
        return total;
    }
    // Saves the set list as PDF from the editor page with the act's layout; the PDF's path.
    QString savePdf(gw::frmsetlist* w, const QString& layout)
    {
        setActLayout(act, layout);
        const QString file = folder.file(layout + ".pdf");
        dialogs->answerFile(file);
        EXPECT_TRUE(w->press(2, "Cmdpdf1"));
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        return file;
    }

    // The song numbers printed before each title "Tune <number>", in order, checking that each
    // matches its title.
    static QList<int> numbers(const QString& text)
    {
        const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\.?\\s+Tune (\\d+)\\b"),
                                     QRegularExpression::MultilineOption);
        QList<int> out;
        for (auto it = row.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            EXPECT_EQ(m.captured(1), m.captured(2));
            out << m.captured(1).toInt();
        }
        return out;
    }
    static QList<int> oneTo(int n)
    {
        QList<int> out;
        for (int i = 1; i <= n; ++i)
            out << i;
        return out;
    }

    int act = 0;
};

TEST_F(SetListLayouts, TwoHundredSongsAreNumberedOneToTwoHundredWithBreaksAndLengths)
{
    const QList<int> breaks = {50, 120};
    longSet(200, breaks);
    gw::frmsetlist* w = openOn(1);
    for (const QString& layout : kLayouts) {
        SCOPED_TRACE(layout.toStdString());
        const QString pdf = savePdf(w, layout);
        const QString text = pdfText(pdf, true);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QChar(0x2026))) << "nothing is cut short";

        // Every song with its number, in order; the placeholder takes none.
        const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\.?\\s+Tune (\\d+)\\s*(.*)$"));
        const QStringList pages = text.split(QLatin1Char('\f'));
        QList<int> numbers;
        QHash<int, int> pageOf;       // song -> page
        QHash<int, int> firstOnPage;  // page -> first song on it
        for (int p = 0; p < pages.size(); ++p) {
            for (const QString& line : pages[p].split(QLatin1Char('\n'))) {
                const QRegularExpressionMatch m = row.match(line);
                if (!m.hasMatch())
                    continue;
                const int number = m.captured(1).toInt();
                EXPECT_EQ(number, m.captured(2).toInt()) << line.toStdString();
                numbers << number;
                pageOf.insert(number, p);
                if (!firstOnPage.contains(p))
                    firstOnPage.insert(p, number);
                if (layout != QLatin1String("rptSetlistLarge")) {
                    EXPECT_TRUE(m.captured(3).contains(lengthOf(number))) << line.toStdString();
                }
            }
        }
        QList<int> expected;
        for (int i = 1; i <= 200; ++i)
            expected << i;
        EXPECT_EQ(numbers, expected);
        EXPECT_TRUE(text.contains("Set break"));
        EXPECT_LT(text.indexOf(QRegularExpression("Tune 10\\b")), text.indexOf("Set break"));
        EXPECT_LT(text.indexOf("Set break"), text.indexOf(QRegularExpression("Tune 11\\b")));

        // A new page after each song with the flag.
        for (int song : breaks) {
            EXPECT_EQ(pageOf.value(song + 1), pageOf.value(song) + 1) << song;
            EXPECT_EQ(firstOnPage.value(pageOf.value(song + 1)), song + 1) << song;
        }
        EXPECT_EQ(pdfPageCount(pdf), pages.size() - (pages.last().trimmed().isEmpty() ? 1 : 0));

        // The set's total length once, on the last page; each part's length where it ends.
        const QString total = lengthText(seconds(1, 200));
        const QRegularExpression totalLine(layout == QLatin1String("rptSetlistLarge")
                                               ? QStringLiteral("Total %1").arg(total)
                                               : QStringLiteral("Total length\\s+%1").arg(total));
        EXPECT_EQ(text.count(totalLine), 1) << total.toStdString();
        EXPECT_TRUE(totalLine.match(pages.value(pageOf.value(200))).hasMatch());
        if (layout != QLatin1String("rptSetlistLarge")) {
            const QList<QPair<int, int>> parts = {{1, 50}, {51, 120}, {121, 200}};
            for (const auto& [from, to] : parts) {
                const QRegularExpression partLine(
                    QStringLiteral("Length of this part\\s+%1").arg(lengthText(seconds(from, to))));
                EXPECT_TRUE(partLine.match(pages.value(pageOf.value(to))).hasMatch()) << from << "-" << to;
            }
        }
    }
}

TEST_F(SetListLayouts, FromTheThousandthSongOnNumbersPrintSmallerButWhole)
{
    longSet(1002, {});
    gw::frmsetlist* w = openOn(1);
    for (const QString& layout : kLayouts) {
        SCOPED_TRACE(layout.toStdString());
        const QString text = pdfText(savePdf(w, layout), true);
        EXPECT_FALSE(text.contains(QChar(0x2026))) << "nothing is cut short";
        EXPECT_EQ(numbers(text), oneTo(1002));
    }
}

TEST_F(SetListLayouts, EveryTextStandsOutStronglyFromItsGround)
{
    longSet(30, {12});
    gw::frmsetlist* w = openOn(1);
    for (const QString& layout : kLayouts) {
        SCOPED_TRACE(layout.toStdString());
        setActLayout(act, layout);
        const int before = int(presenter->previews.size());
        ASSERT_TRUE(w->press(2, "Cmdprint1"));
        ASSERT_EQ(presenter->previews.size(), before + 1);
        const gw::rpt::RenderedReport& report = presenter->previews.last();
        double smallestTitle = 1000;
        for (const gw::rpt::RenderedPage& page : report.pages) {
            for (const gw::rpt::PageItem& item : page.items) {
                const auto* text = std::get_if<gw::rpt::PageText>(&item);
                if (!text || text->lines.isEmpty())
                    continue;
                const QColor ground = text->background.isValid() ? text->background : QColor(Qt::white);
                EXPECT_GE(contrast(text->color, ground), 7.0)
                    << text->lines.first().text.toStdString() << " in " << text->color.name().toStdString();
                if (text->lines.first().text.startsWith("Tune "))
                    smallestTitle = std::min(smallestTitle, text->font.pointSizeF());
            }
        }
        // Song titles are large enough to read from a few steps away.
        EXPECT_GE(smallestTitle, 11.0);
    }
}

// Pictures of the pages of each layout over a band's set list, for a reviewer to look at.
TEST_F(SetListLayouts, PagesOfEachLayoutAsPictures)
{
    realisticLibrary();
    // The festival set (set list 3, the quartet): keys, tempi, singers, notes, a break and a page
    // break after the tenth song.
    const QStringList keys = {"G", "Bb", "F", "C", "Dm", "Eb", "Ab", "C", "Cm", "Ebm"};
    const QStringList tempi = {"Medium swing", "Bossa", "Up", "Medium", "Ballad"};
    for (int i = 1; i <= 40; ++i)
        sql("UPDATE tblSongs SET keyof = ?, tempo = ?, leadvox = ? WHERE pksongid = ?",
            {keys[i % keys.size()], tempi[i % tempi.size()], i % 3 ? "Maya" : "Theo", i});
    sql("UPDATE tblSongs SET notes = ? WHERE pksongid = 3", {"Drums start alone, four bars; horns in at letter B."});
    sql("UPDATE tblSongs SET notes = ? WHERE pksongid = 8", {"Slow rubato intro, then straight in two."});
    setFlag(12, "pagebr_flg");
    addSong(41, "Set break - 20 minutes", "", "20:00", 0);
    setFlag(41, "place_flg");
    sql("UPDATE tblSetSongs SET norder = norder + 1 WHERE fksetid = 3 AND norder > 10");
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (500, 3, 41, 11)");
    const int quartet = 1;

    gw::frmsetlist* w = openOn(3);
    const QString pictures = gwtest::screenshotFolder();
    for (const QString& layout : kLayouts) {
        SCOPED_TRACE(layout.toStdString());
        setActLayout(quartet, layout);
        const QString pdf = folder.file(layout + ".pdf");
        dialogs->answerFile(pdf);
        ASSERT_TRUE(w->press(2, "Cmdpdf1"));
        ASSERT_TRUE(QFile::exists(pdf));
        const QString prefix = QDir(pictures).filePath("setlist-layout-" + layout);
        for (const QString& old : QDir(pictures).entryList({"setlist-layout-" + layout + "-*.png"}))
            QFile::remove(QDir(pictures).filePath(old));
        QProcess ppm;
        ppm.start("pdftoppm", {"-r", "80", "-png", pdf, prefix});
        ASSERT_TRUE(ppm.waitForFinished(60000));
        EXPECT_EQ(ppm.exitCode(), 0);
        const QStringList written = QDir(pictures).entryList({"setlist-layout-" + layout + "-*.png"});
        EXPECT_EQ(written.size(), pdfPageCount(pdf));
        EXPECT_GE(written.size(), 2) << "the page break gives a second page";
    }
}

} // namespace
} // namespace printsettest
