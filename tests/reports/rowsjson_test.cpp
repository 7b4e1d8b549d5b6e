// Rows read from JSON whose rows name differing columns: memory in proportion to the file, and
// every value where it belongs.

#include "reports/rowsjson.h"

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace gw::rpt;

namespace {

// Rows that each hold a common column and two of their own.
QByteArray rowsOfTheirOwn(int rows)
{
    QByteArray json = "[\n";
    for (int r = 0; r < rows; ++r) {
        json += QStringLiteral("{\"songtitle\": \"Song %1\", \"own%1a\": %1, \"Own%1b\": \"b%1\"}%2\n")
                    .arg(r)
                    .arg(r + 1 < rows ? "," : "")
                    .toUtf8();
    }
    return json + "]\n";
}

#ifdef __GLIBC__
size_t heapInUse()
{
    return mallinfo2().uordblks;
}
#endif

} // namespace

TEST(RowsJson, RowsWithColumnsOfTheirOwnKeepOnlyTheirValues)
{
    const int n = 1000;
    const QByteArray json = rowsOfTheirOwn(n);
    TableDataSet rows;
    QString error;
    ASSERT_TRUE(parseRowsJson(json, "rows.json", nullptr, &rows, &error)) << error.toStdString();
    ASSERT_EQ(rows.rowCount(), n);
    ASSERT_EQ(rows.columns().size(), 1 + 2 * n);
    // Three values per row (at most twice that where a row is kept in full), not one per
    // column of the whole file.
    EXPECT_LE(rows.storedValueCount(), 2 * 3 * n);
    for (int r : {0, 1, 499, 999}) {
        EXPECT_EQ(rows.value(r, rows.columnIndex("songtitle")).toString(), QStringLiteral("Song %1").arg(r));
        EXPECT_EQ(rows.value(r, rows.columnIndex(QStringLiteral("OWN%1A").arg(r))).toLongLong(), r);
        EXPECT_EQ(rows.value(r, rows.columnIndex(QStringLiteral("own%1b").arg(r))).toString(), QStringLiteral("b%1").arg(r));
        EXPECT_TRUE(rows.value(r, rows.columnIndex(QStringLiteral("own%1a").arg((r + 1) % n))).isNull());
    }
    rows.setValue(5, rows.columnIndex("own7a"), 70);
    EXPECT_EQ(rows.value(5, rows.columnIndex("own7a")).toInt(), 70);
    EXPECT_EQ(rows.value(5, rows.columnIndex("own5a")).toInt(), 5);
}

#ifdef __GLIBC__
// What the loaded rows take from the heap, measured by the allocator itself.
TEST(RowsJson, MemoryGrowsWithTheFileNotWithRowsTimesColumns)
{
    const int n = 1000;
    const QByteArray json = rowsOfTheirOwn(n);
    const size_t before = heapInUse();
    {
        TableDataSet rows;
        QString error;
        ASSERT_TRUE(parseRowsJson(json, "rows.json", nullptr, &rows, &error)) << error.toStdString();
        const size_t used = heapInUse() - before;
        // 1000 rows of 2001 columns would take more than 60 MB; what they hold takes well below
        // 40 bytes of memory per byte of JSON.
        EXPECT_LT(used, 40 * size_t(json.size())) << used << " bytes for " << json.size() << " bytes of JSON";
    }
}
#endif

TEST(RowsJson, ARowNamingAColumnTwiceIsFoundInALongRow)
{
    QByteArray row = "[{";
    for (int c = 0; c < 5000; ++c)
        row += "\"col" + QByteArray::number(c) + "\": 1, ";
    TableDataSet rows;
    QString error;
    EXPECT_TRUE(parseRowsJson(row + "\"last\": 2}]", "rows.json", nullptr, &rows, &error)) << error.toStdString();
    EXPECT_EQ(rows.columns().size(), 5001);
    EXPECT_EQ(rows.value(0, rows.columnIndex("last")).toInt(), 2);
    EXPECT_FALSE(parseRowsJson(row + "\"COL4321\": 2}]", "rows.json", nullptr, &rows, &error));
    EXPECT_EQ(error, "rows.json line 1: row 1 names column \"COL4321\" twice");
}
