// The preview window of a song list import: the staged rows in a read-only grid, what a screen
// reader is told, and its pictures at pixel ratios 1 and 2 in the light and a dark palette.

#include "songstest.h"

#include "libs/cmdbase.h"
#include "songs/frmimportpreview.h"
#include "songs/songlistpreviewmodel.h"
#include "songs/songlistroutines.h"

#include "support/screenshots.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>

using namespace gw;
using namespace songstest;

namespace {

// Builds ten staged rows whose positions the tests rely on: row 0 imitates the header line of a
// file, row 3 has a line break in its notes, row 5 is inactive and row 8 has letters outside
// ASCII. Moving a title or adding a row in between shifts the cells the tests look at.
std::vector<SongListRow> bandRows()
{
    const QStringList titles = {"Song ID", "Amazing Grace", "Shenandoah", "The Water Is Wide", "Danny Boy",
                                "Scarborough Fair", "Wayfaring Stranger", "Down to the River to Pray",
                                QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"), "Red River Valley"};
    std::vector<SongListRow> rows;
    for (int i = 0; i < titles.size(); ++i) {
        SongListRow r;
        // The header line has no number to read as an id, so it carries 0; the songs after it run
        // from 101 to 109.
        r.pksongid = i == 0 ? 0 : 100 + i;
        r.songtitle = titles.at(i);
        r.artist = i == 0 ? "Artist" : "Traditional";
        // Row 4 gives 3 + 1 minutes and 10 + 16 seconds, "04:26". With ten rows the seconds end at
        // 46, so each length stays a valid time; from row 13 on they would pass 59.
        r.songlength = QStringLiteral("0%1:%2").arg(3 + i % 3).arg(10 + i * 4);
        r.keyof = i % 2 ? "G" : "D";
        r.style = i % 3 ? "Folk" : "Gospel";
        r.tempo = i % 2 ? "Ballad" : "Medium";
        r.notes = i == 3 ? "Capo 2, start soft;\r\nbuild at the last verse" : "Count in 4";
        r.isactive = i != 5;
        r.album = "Old Songs, New Hands";
        r.releaseyr = "2021";
        r.soloist = i % 2 ? "Fiddle" : "";
        r.leadvox = "Maggie";
        rows.push_back(r);
    }
    return rows;
}

// The tests add no songs to the store: the window is fed straight from bandRows(), and the file
// name serves for the summary line.
class ImportPreview : public SongsTest {};

TEST_F(ImportPreview, ShowsEveryStagedFieldReadOnlyInFileOrder)
{
    frmimportpreview window(bandRows(), folder.file("band.csv"));
    gwtest::showActive(window);
    EXPECT_EQ(window.windowTitle(), "Import Preview");
    QAbstractItemModel* model = window.grid()->model();
    // Checked with ASSERT because the loop and the cell checks below use fixed column numbers.
    ASSERT_EQ(model->columnCount(), 13);
    QStringList headers;
    for (int c = 0; c < 13; ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"pksongid", "songtitle", "artist", "songlength", "keyof", "style", "tempo",
                                    "notes", "isactive", "album", "releaseyr", "soloist", "leadvox"}));
    ASSERT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->index(0, 1).data().toString(), "Song ID");  // the header line is a row like any other
    EXPECT_EQ(model->index(8, 1).data().toString(), QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"));
    // Column 8 is isactive, and row 5 is the one inactive song; the grid shows the flag as a
    // letter.
    EXPECT_EQ(model->index(5, 8).data().toString(), "F");
    // The carriage return and line feed in the notes become a single space, so the text stays on
    // one line of the grid.
    EXPECT_EQ(model->index(3, 7).data().toString(), "Capo 2, start soft; build at the last verse");
    EXPECT_EQ(window.summary()->text(), "10 songs read from band.csv");
    EXPECT_EQ(window.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(model->flags(model->index(1, 1)) & Qt::ItemIsEditable);
    // The summary drops the folder, uses the singular for one song and groups the digits of large
    // counts.
    EXPECT_EQ(importPreviewSummary(1, "/a/b.csv"), "1 song read from b.csv");
    EXPECT_EQ(importPreviewSummary(100000, "/a/b.csv"), "100,000 songs read from b.csv");
}

TEST_F(ImportPreview, EveryControlHasANameAndTheGridExposesItsRows)
{
    frmimportpreview window(bandRows(), folder.file("band.csv"));
    gwtest::showActive(window);
    EXPECT_EQ(accessibleName(window.grid()), "Songs to import");
    EXPECT_EQ(accessibleName(window.closeButton()), "Close");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window.grid());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 10);
    EXPECT_EQ(table->columnCount(), 13);
    // Row and column count from the data, not from the header cells, so (1, 1) is the title of the
    // second staged row.
    QAccessibleInterface* cell = table->cellAt(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Amazing Grace");
}

TEST_F(ImportPreview, ClosingTheWindowEndsThePreview)
{
    bool closed = false;
    // Set up before showImportPreview(), which waits for the window to close. If the handler never
    // ran, closed would stay false and the test would fail.
    whileModal([&](QWidget& modal) {
        EXPECT_EQ(modal.windowTitle(), "Import Preview");
        auto* close = modal.findChild<cmdbase*>("Cmdclose1");
        ASSERT_NE(close, nullptr);
        close->click();
        closed = !modal.isVisible();
    });
    showImportPreview(bandRows(), folder.file("band.csv"));
    EXPECT_TRUE(closed);
}

TEST_F(ImportPreview, PicturesInLightAndDarkAtPixelRatiosOneAndTwo)
{
    frmimportpreview window(bandRows(), folder.file("band.csv"));
    gwtest::showActive(window);
    gwtest::settle();
    // The palette belongs to the whole application, so the original is kept for putting back after
    // the pictures.
    const QPalette light = QApplication::palette();
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", gwtest::darkVariant(light)}}) {
        QApplication::setPalette(palette);
        // A selected row brings the highlight colours into both palettes. The scroll positions are
        // then reset, so that each picture starts at the top left corner of the grid.
        window.grid()->selectRow(2);
        window.grid()->scrollToTop();
        window.grid()->horizontalScrollBar()->setValue(0);
        // The new palette and scroll position have to take effect before the window is measured
        // and drawn.
        gwtest::settle();
        for (int ratio : {1, 2}) {
            gwtest::expectNothingClipped(window);
            gwtest::shoot(window, QStringLiteral("importpreview-%1").arg(QLatin1String(name)), ratio);
        }
    }
    // Restored before the width checks, and for the tests that run afterwards in the same process.
    QApplication::setPalette(light);
    // Every field name fits its column.
    for (int c = 0; c < 13; ++c)
        EXPECT_GE(window.grid()->columnWidth(c), window.grid()->horizontalHeader()->sectionSizeHint(c)) << c;
    // The titles fit their columns: nothing of a title in the first rows is cut.
    const int titleWidth = window.grid()->columnWidth(1);
    // Strictly less, because a cell needs some room around its text; a title exactly as wide as
    // the column would be cut.
    for (const SongListRow& r : bandRows())
        EXPECT_LT(window.grid()->fontMetrics().horizontalAdvance(r.songtitle), titleWidth) << r.songtitle.toStdString();
}

} // namespace
