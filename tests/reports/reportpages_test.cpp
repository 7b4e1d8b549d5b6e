// The default layouts of the report windows over a realistic library (sixty songs of a working
// band, a year of gigs): each report written as a PDF and its pages as PNG pictures (pdftoppm)
// into the build folder's screenshots folder for a reviewer, and checked as a reader sees them.

#include "reportwindowstest.h"

#include "reports/frmnoperf.h"
#include "reports/frmperfcount.h"
#include "reports/frmsetsrpt.h"
#include "reports/frmsongsrpt.h"
#include "support/screenshots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace gw;
using gwtest::ReportWindowsTest;

namespace {

// The position in this list decides everything else about a song: entry i gets key i + 1, and the
// remaining columns are computed from i. The list holds sixty titles, which the songs list test
// reads back as "60 songs", so adding or removing one changes that count and may move page breaks.
// Entry 20, the dance hall title, is deliberately too wide for its column, and the last entry is
// the one placeholder.
const char* kTitles[] = {
    "Midnight Ferry", "Copper Kettle Reel", "Long Way to Galway", "Harbour Lights", "Open Road Morning",
    "Velvet Static", "Cinder Waltz", "Anchor Song", "Quiet Hours", "The Lantern Keeper's Daughter",
    "Salt and Silver", "Rain on the Tin Roof", "Wildflower Motorway", "Saint Brendan's Crossing",
    "Northbound Freight", "Paper Moon Parade", "Whiskey Before Breakfast", "Low Tide Blues", "Coal Town Hymn",
    "Summer in the Orchard", "Dancing at the Crossroads Hall on a Saturday Night", "River Stones",
    "Blackbird at Dawn", "The Last Train Home", "Hollow Pine", "Fiddler's Green Revisited", "Gold Leaf",
    "Ballad of the Broken Compass", "Kitchen Session", "Mountain Laurel", "Silver Spear", "Moonshine Waltz",
    "Drover's Road", "Ember Lane", "Tumbleweed Sunday", "Starling", "Morning Star Hornpipe", "Blue Heron",
    "Stone Bridge", "Sparrow's Lament", "Evening Tide", "Granite Hill", "Sailor's Farewell", "Wheat Field",
    "Lighthouse", "Orchard Gate", "Cold Frosty Morning", "Red-Haired Boy", "Shady Grove", "Lark in the Morning",
    "Swallowtail Jig", "Far Away Mountains", "Drowsy Maggie", "Ashokan Farewell", "Wind That Shakes the Barley",
    "Foggy Dew", "Star of the County Down", "Old Joe Clark", "June Apple", "~ Set break"};
// The artists and keys are cycled with i % 6 and i % 7, so the divisors in the constructor must
// follow the lengths of these two arrays.
const char* kArtists[] = {"Kestrel Fields", "Mara Quell", "Oslo Bay", "The Lanterns", "Trad.", "Ivy Marsh"};
const char* kKeys[] = {"G", "D", "A", "Em", "C", "Bm", "F"};

// googletest builds a new fixture for each test, so the constructor stores the library afresh
// every time and no test sees what another one changed.
class ReportPages : public ReportWindowsTest {
protected:
    ReportPages()
    {
        gwtest::storeActs({"Blue Lanterns", "Alder Street Trio"});
        QList<QVariantMap> songs;
        const int count = int(std::size(kTitles));
        for (int i = 0; i < count; ++i) {
            // A leading tilde marks a placeholder, which gets no artist, album or key and has
            // place_flg set.
            const bool cue = QString::fromLatin1(kTitles[i]).startsWith('~');
            // Each column repeats at its own rhythm so that neighbouring rows differ and gaps
            // occur. For i = 20 this gives key 21, "Oslo Bay", "Album 7", year 1998 (1968 + 140 %
            // 55), length "02:20", key "F", Folk, Fast, active and act 0. Every ninth song from
            // the first has no year, and i % 8 == 5 makes seven of the sixty inactive.
            songs.append({{"pksongid", i + 1},
                          {"songtitle", QString::fromLatin1(kTitles[i])},
                          {"artist", cue ? QString() : QString::fromLatin1(kArtists[i % 6])},
                          {"album", cue ? QString() : QStringLiteral("Album %1").arg(1 + i % 7)},
                          {"releaseyr", i % 9 == 0 ? QString() : QString::number(1968 + (i * 7) % 55)},
                          {"songlength", QStringLiteral("%1:%2").arg(2 + i % 4, 2, 10, QChar('0')).arg((i * 13) % 60, 2, 10, QChar('0'))},
                          {"keyof", cue ? QString() : QString::fromLatin1(kKeys[i % 7])},
                          {"style", i % 3 ? QStringLiteral("Folk") : QStringLiteral("Celtic")},
                          {"tempo", i % 2 ? QStringLiteral("Medium") : QStringLiteral("Fast")},
                          {"isactive", i % 8 != 5},
                          {"act_fk", i % 5 == 0 ? 0 : 1 + i % 2},
                          {"place_flg", cue}});
        }
        gwtest::storeRows("tblSongs", songs);
        QList<QVariantMap> sets, entries;
        int entry = 1000;
        // The favourites come up often, the rest now and then, a few never.
        quint32 seed = 7;
        // Squaring the draw crowds the picks towards the low keys. r runs from 0 to 47: any r up
        // to 6 gives song 1, r = 7 gives song 2 and r = 47 gives song 47. Songs 48 to 60 are
        // therefore never picked. The fixed seed and the wrapping unsigned arithmetic give the
        // same sequence in every run.
        auto pick = [&seed, count] {
            seed = seed * 1103515245u + 12345u;
            const int r = int((seed >> 8) % 48u);
            return 1 + r * r / 48;
        };
        Q_UNUSED(count);
        for (int s = 0; s < 8; ++s) {
            // The eight sets lie 20 to 300 days back, 40 days apart, and alternate between the two
            // acts. The number closing each description, 1 to 8, is what the set list test
            // searches for.
            sets.append({{"pksetid", 100 + s},
                         {"setdesc", QStringLiteral("%1 - %2").arg(s % 2 ? "The Anchor Inn" : "Riverside Hall").arg(s + 1)},
                         {"dcreated", daysAgo(20 + 40 * s)},
                         {"act_fk", 1 + s % 2}});
            // The sets hold 12, 13, 14 and 15 songs in turn, twice over, so there are 108 entries
            // with keys 1001 to 1108. A song may come up more than once in the same set.
            for (int n = 1; n <= 12 + s % 4; ++n)
                entries.append({{"pksetsonid", ++entry}, {"fksetid", 100 + s}, {"fksongid", pick()},
                                {"norder", n}});
        }
        gwtest::storeRows("tblSetlists", sets);
        gwtest::storeRows("tblSetSongs", entries);
    }

    // The report as a PDF in the screenshots folder, and its pages as PNG pictures beside it.
    QString pages(frmreportbase& window, const QString& name)
    {
        const QString pdf = runToPdf(window, name);
        const QString out = QDir(gwtest::screenshotFolder()).filePath(name);
        // QFile::copy does not overwrite, so a PDF left by an earlier run has to go first or the
        // copy fails.
        QFile::remove(out + ".pdf");
        EXPECT_TRUE(QFile::copy(pdf, out + ".pdf"));
        const gwtest::ToolRun run = gwtest::runTool("pdftoppm", {"-png", "-r", "60", pdf, out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // pdftoppm pads the page number to the width of the last one, so the first picture ends in
        // -1 for a short report and in -01 once there are ten pages or more.
        EXPECT_TRUE(QFileInfo::exists(out + "-1.png") || QFileInfo::exists(out + "-01.png")) << out.toStdString();
        // Layout mode keeps the columns side by side as on the page, which the text checks of the
        // callers rely on.
        return gwtest::pdfText(pdf, true);
    }
};

TEST_F(ReportPages, SongsList)
{
    frmsongsrpt window;
    window.show();
    window.includelist()->setCurrentIndex(2);
    window.sortlist()->setCurrentIndex(2);
    const QString text = pages(window, "layout-rptSongslist");
    // The total takes in the seven inactive songs and the placeholder, so the choice made in the
    // include list must not filter out either.
    EXPECT_TRUE(text.contains("60 songs")) << text;
    EXPECT_TRUE(text.contains("Page 1 of 2")) << text;
    // A title too long for its column is cut, never run into the artist's column.
    EXPECT_FALSE(text.contains("Saturday Night")) << text;
}

TEST_F(ReportPages, PerformanceCountAndSongsNotPerformed)
{
    frmperfcount counts;
    counts.show();
    // The two reports are given different names, otherwise the second would replace the PDF and
    // pictures of the first.
    QString text = pages(counts, "layout-rptperfcount-count");
    EXPECT_TRUE(text.startsWith("Performance Count")) << text;
    EXPECT_TRUE(text.contains("performances")) << text;
    frmnoperf none;
    none.show();
    none.sortlist()->setCurrentIndex(1);
    text = pages(none, "layout-rptperfcount-notperformed");
    EXPECT_TRUE(text.startsWith("Songs Not Performed")) << text;
}

TEST_F(ReportPages, Setlists)
{
    frmsetsrpt window;
    window.show();
    const QString text = pages(window, "layout-setlists-report");
    // Each of the eight set lists starts a page of its own and ends with its total length.
    EXPECT_EQ(text.count("Total length"), 8) << text;
    // The blanks around the number make it match as a whole word at the end of the description,
    // with more text following on the same line.
    for (int s = 1; s <= 8; ++s)
        EXPECT_TRUE(text.contains(QStringLiteral(" - %1 ").arg(s))) << s;
}

} // namespace
