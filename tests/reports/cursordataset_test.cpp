// A cursor of the data engine as report rows: visible rows only, in the cursor's order, with the
// buffered values and dates as dates.

#include "reports/cursordataset.h"
#include "reports/datasetxls.h"

#include "readback.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"
#include "support/workfolder.h"

#include <QDate>

#include <gtest/gtest.h>

using gw::rpt::CursorDataSet;

namespace {

gw::CursorField field(const char* name, gw::FieldType type, int width = 0)
{
    gw::CursorField f;
    f.name = name;
    f.type = type;
    f.width = width;
    return f;
}

// Reads one column top to bottom through the DataSet interface. rowCount() and value() are asked
// anew on each call, so a second call on the same data set shows what the cursor has become since.
QStringList column(const gw::rpt::DataSet& data, const QString& name)
{
    QStringList values;
    const int c = data.columnIndex(name);
    for (int r = 0; r < data.rowCount(); ++r)
        values << data.value(r, c).toString();
    return values;
}

} // namespace

// The rows are appended out of order, with norder 3, 1, 2, 2, so neither append order nor a
// leftover deleted row could give the expected First, Second, Third.
TEST(CursorDataSet, ShowsTheVisibleRowsInTheCursorsOrder)
{
    gw::Workspace ws("report");
    gw::Cursor* c = ws.createCursor("tmpPrint", {field("songtitle", gw::FieldType::Text, 50),
                                                 field("dcreated", gw::FieldType::Date),
                                                 field("norder", gw::FieldType::Integer),
                                                 field("place_flg", gw::FieldType::Flag)});
    ASSERT_NE(c, nullptr);
    c->append({{"songtitle", "Third"}, {"dcreated", QDate(2026, 3, 13)}, {"norder", 3}});
    c->append({{"songtitle", "First"}, {"norder", 1}, {"place_flg", true}});
    c->append({{"songtitle", "Dropped"}, {"norder", 2}});
    c->append({{"songtitle", "Second"}, {"dcreated", QDate(2025, 1, 2)}, {"norder", 2}});
    // go() takes a record number counted from 1, so this is "Dropped". It shares norder 2 with
    // "Second"; its absence below therefore comes from the deletion and not from its key.
    ASSERT_TRUE(c->go(3));
    ASSERT_TRUE(c->deleteRow());
    // The tag has to exist before setOrder() can name it.
    ASSERT_TRUE(c->addTag("norder", {"norder"}));
    ASSERT_TRUE(c->setOrder("norder"));

    // Built once and not rebuilt below, although the cursor is edited, reordered and filtered
    // afterwards.
    const CursorDataSet data(*c);
    EXPECT_EQ(data.columns(), (QStringList{"songtitle", "dcreated", "norder", "place_flg"}));
    ASSERT_EQ(data.rowCount(), 3);
    EXPECT_EQ(column(data, "songtitle"), (QStringList{"First", "Second", "Third"}));
    // Row 1 in cursor order is "Second". The type is checked as well as the value, because a date
    // turned into text could still convert back with toDate().
    EXPECT_EQ(data.value(1, 1).typeId(), QMetaType::QDate);
    EXPECT_EQ(data.value(1, 1).toDate(), QDate(2025, 1, 2));
    EXPECT_FALSE(data.value(0, 1).toDate().isValid()) << "an empty date";
    // Row 0 is "First", the one row appended with the flag set.
    EXPECT_EQ(data.value(0, 3), QVariant(true));
    EXPECT_FALSE(data.value(3, 0).isValid()) << "past the last row";
    EXPECT_FALSE(data.value(0, 4).isValid()) << "past the last column";
    EXPECT_FALSE(data.value(-1, 0).isValid());

    // The data set follows the cursor: an edit, another order and a filter show at once.
    ASSERT_TRUE(c->go(1));
    // Record 1 is "Third", though it stands last in the current order. The new title is not
    // committed, yet the data set must show it.
    c->setValue("songtitle", "Third, retitled");
    c->setOrder("norder", true);
    // Descending order gives 3, 2, 1 and the filter drops "First" for its flag, which leaves the
    // retitled row and "Second".
    c->setFilter([](const gw::RowRef& row) { return !row.value("place_flg").toBool(); });
    EXPECT_EQ(column(data, "songtitle"), (QStringList{"Third, retitled", "Second"}));
}

TEST(CursorDataSet, ReadsTheLongTextsOfATableAndExportsThem)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    QString error;
    // The database has to be open before ensureSchema() can provide the table that both workspaces
    // below open.
    ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
    ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
    {
        gw::Workspace ws("songs");
        gw::Cursor* songs = ws.openTable("tblSongs", {}, &error);
        ASSERT_NE(songs, nullptr) << error.toStdString();
        songs->setBufferMode(5);
        // The two verse lines take 20 characters with their line breaks, so the text is 5020 long,
        // the length checked again after the export.
        const QString lyrics = QStringLiteral("Verse one\nVerse two\n") + QString(5000, QChar(u'x'));
        // The keys run against the titles: by pksongid "Open Road Morning" would come first, by
        // songtitle "Harbour Lights" does.
        ASSERT_TRUE(songs->append({{"pksongid", 2}, {"songtitle", "Harbour Lights"}, {"lyrics_txt", lyrics}}));
        ASSERT_TRUE(songs->append({{"pksongid", 1}, {"songtitle", "Open Road Morning"}}));
        // The rows must be committed before this workspace ends, since the next block reads them
        // from the database.
        ASSERT_TRUE(songs->commit().ok);
    }
    {
        // A fresh workspace reads the rows back; the long texts come from the file on demand.
        gw::Workspace ws("report");
        gw::Cursor* songs = ws.openTable("tblSongs", {}, &error);
        ASSERT_NE(songs, nullptr) << error.toStdString();
        // No addTag() call comes first here, unlike for the created cursor above; the order has to
        // come with the table.
        ASSERT_TRUE(songs->setOrder("songtitle"));
        const CursorDataSet data(*songs);
        ASSERT_EQ(data.rowCount(), 2);
        EXPECT_EQ(column(data, "songtitle"), (QStringList{"Harbour Lights", "Open Road Morning"}));
        EXPECT_TRUE(data.value(0, data.columnIndex("lyrics_txt")).toString().startsWith("Verse one\nVerse two\nxxx"));

        ASSERT_TRUE(gw::rpt::writeDataSetXls(folder.file("songs.xls"), data, &error)) << error.toStdString();
        const gwtest::ReadBook book = gwtest::readWithXlrd(folder.file("songs.xls"));
        ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
        ASSERT_EQ(book.sheets.size(), 1);
        const auto& cells = book.sheets[0].rows;
        // One heading row and two data rows.
        ASSERT_EQ(cells.size(), 3);
        ASSERT_EQ(cells[0].size(), data.columns().size());
        // The sheet keeps the data set's column order, so an index found here also finds the cell.
        const int title = data.columnIndex("songtitle"), lyricsColumn = data.columnIndex("lyrics_txt");
        EXPECT_EQ(cells[1][title].value.toString(), "Harbour Lights");
        EXPECT_EQ(cells[1][lyricsColumn].value.toString().size(), 20 + 5000);
        EXPECT_EQ(cells[2][title].value.toString(), "Open Road Morning");
    }
    // Closed after both workspaces are gone, and before the work folder is destroyed at the end of
    // the test.
    gw::closeDatabase();
}
