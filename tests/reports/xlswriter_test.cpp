/*
 * Checks gw::writeXls by writing workbooks and comparing what other programs read from them with
 * the data that went in. The usual path is a list of rows, then writeAndRead, which writes the
 * file and returns xlrd's view of it as a ReadBook; two tests take LibreOffice's view instead and
 * are skipped where it is not installed. Tests of refused writes call writeXls directly and look
 * at the error text and at what is left on disk. Row 0 of a worksheet holds the column names, so
 * the first record on a sheet is at row 1. Each test has its own WorkFolder, so no files pass
 * between them.
 */
#include "reports/xlswriter.h"

#include "readback.h"
#include "support/workfolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using gwtest::ReadBook;
using gwtest::ReadCell;
using gwtest::WorkFolder;

namespace {

// Decodes the bytes as UTF-8 explicitly, so the Greek, Japanese and emoji samples need a source
// file that is stored and compiled as UTF-8.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// Writes the workbook and reads it back with xlrd; fails the test when either step fails.
ReadBook writeAndRead(const QString& path, const QStringList& columns, const QList<QVariantList>& rows,
                      QStringList* notes = nullptr)
{
    // EXPECT and not ASSERT, because the fatal macros work only in functions that return void. A
    // failed write therefore still goes on to the read, and callers must check the number of
    // sheets and rows before they index into the result.
    QString error;
    EXPECT_TRUE(gw::writeXls(path, columns, rows, &error, notes)) << error.toStdString();
    ReadBook book = gwtest::readWithXlrd(path);
    EXPECT_EQ(book.error, QString());
    EXPECT_EQ(book.problems, QStringList());
    return book;
}

// Reads a little-endian 32-bit number from the 512-byte header of the compound file that wraps the
// workbook. The offset may be at most 508. A file shorter than a header gives 0, so a check for
// "greater than 0" also fails when the file is missing or cut short.
quint32 headerField(const QString& path, int offset)
{
    const QByteArray bytes = gwtest::readAll(path);
    return bytes.size() >= 512 ? qFromLittleEndian<quint32>(bytes.constData() + offset) : 0;
}

// One input value and how it should read back. The expected value is JSON, which has a single
// number type, so the int 42 is listed as 42.0. The table fills the fields by position, so their
// order here must match the order in cellCases().
struct CellCase {
    const char* name;
    QVariant value;
    const char* kind;
    QJsonValue expected;
    const char* format;
};

// The format strings expected back from the reader: a QDate gets the date format, a QDateTime the
// longer one, and everything else, errors and booleans included, stays General.
const char* kGeneral = "General";
const char* kDate = "mm/dd/yyyy";
const char* kDateTime = "mm/dd/yyyy hh:mm:ss AM/PM";

// The integer cases sit on both sides of the range of a signed 30-bit number, -536870912 to
// 536870911, which the compact RK form of a cell can hold; one step beyond needs another form. RK
// can also hold a number times 100, so 12.34 fits as 1234, and 5368709.11 becomes 536870911, the
// last that fits. Whatever form is chosen, the exact double must come back.
QList<CellCase> cellCases()
{
    // A number cell cannot hold these two, so the table expects the error value #NUM! for them;
    // infinity is tried with a minus sign.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Excel counts 1 January 1900 as day 1, so 28 February is 31 + 28 = 59. It also counts a 29
    // February 1900 that never existed as day 60, which makes 1 March day 61. 31 December 1899 has
    // no day number of its own and is expected as text in the same month/day/year order.
    return {
        {"plain text", u8("Hello"), "text", u8("Hello"), kGeneral},
        {"Latin-1 text", u8("Café déjà vu"), "text", u8("Café déjà vu"), kGeneral},
        {"Greek", u8("Καλημέρα κόσμε"), "text", u8("Καλημέρα κόσμε"), kGeneral},
        {"Cyrillic", u8("Подмосковные вечера"), "text", u8("Подмосковные вечера"), kGeneral},
        {"Japanese", u8("上を向いて歩こう"), "text", u8("上を向いて歩こう"), kGeneral},
        {"emoji", u8("🎸 Encore 🎤"), "text", u8("🎸 Encore 🎤"), kGeneral},
        {"line break", u8("Verse 1\nChorus"), "text", u8("Verse 1\nChorus"), kGeneral},
        {"outer spaces kept", u8("  intro  "), "text", u8("  intro  "), kGeneral},
        {"digits stay text", u8("00123"), "text", u8("00123"), kGeneral},
        {"bytes as UTF-8 text", QByteArray("R\xc3\xa9"), "text", u8("Ré"), kGeneral},
        {"empty text", QString(""), "empty", u8(""), kGeneral},
        {"null", QVariant(), "empty", u8(""), kGeneral},
        {"invalid date", QDate(), "empty", u8(""), kGeneral},
        {"zero", 0, "number", 0.0, kGeneral},
        {"int", 42, "number", 42.0, kGeneral},
        {"negative int", -17, "number", -17.0, kGeneral},
        {"largest 30-bit int", 536870911, "number", 536870911.0, kGeneral},
        {"past 30-bit int", 536870912, "number", 536870912.0, kGeneral},
        {"smallest 30-bit int", -536870912, "number", -536870912.0, kGeneral},
        {"below 30-bit int", -536870913, "number", -536870913.0, kGeneral},
        {"64-bit int", qint64(1234567890123), "number", 1234567890123.0, kGeneral},
        {"unsigned int", 4000000000u, "number", 4000000000.0, kGeneral},
        {"quarter", 3.25, "number", 3.25, kGeneral},
        {"tenth", 0.1, "number", 0.1, kGeneral},
        {"hundredths", 12.34, "number", 12.34, kGeneral},
        // Times 100 this is a whole number, but that number divided by 100 is 0.1, not this.
        {"just below a tenth", 0.09999999999999999, "number", 0.09999999999999999, kGeneral},
        {"hundredths of a large number", 5368709.11, "number", 5368709.11, kGeneral},
        {"negative half", -0.5, "number", -0.5, kGeneral},
        {"tiny", 1e-300, "number", 1e-300, kGeneral},
        {"largest double", 1.7976931348623157e308, "number", 1.7976931348623157e308, kGeneral},
        {"negative fraction", -123456.789, "number", -123456.789, kGeneral},
        {"float", 2.5f, "number", 2.5, kGeneral},
        {"not a number", nan, "error", u8("#NUM!"), kGeneral},
        {"infinity", -inf, "error", u8("#NUM!"), kGeneral},
        {"true", true, "bool", true, kGeneral},
        {"false", false, "bool", false, kGeneral},
        {"leap day", QDate(2024, 2, 29), "date", u8("2024-02-29"), kDate},
        {"end of century", QDate(1999, 12, 31), "date", u8("1999-12-31"), kDate},
        {"1 March 1900", QDate(1900, 3, 1), "date", u8("1900-03-01"), kDate},
        // Before March 1900 the day numbers are ambiguous to readers, which give the number itself.
        {"1 January 1900", QDate(1900, 1, 1), "date", 1.0, kDate},
        {"28 February 1900", QDate(1900, 2, 28), "date", 59.0, kDate},
        {"last day", QDate(9999, 12, 31), "date", u8("9999-12-31"), kDate},
        {"date and time", QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)), "date", u8("2024-01-02 13:04:05"),
         kDateTime},
        {"before 1900 as text", QDate(1899, 12, 31), "text", u8("12/31/1899"), kGeneral},
    };
}

} // namespace

TEST(XlsWriter, EveryKindOfCellReadsBackWithItsType)
{
    WorkFolder wf;
    const QList<CellCase> cases = cellCases();
    QList<QVariantList> rows;
    // The case's name goes in the first column, next to its value, so the loop below can prove
    // that it compares the right row.
    for (const CellCase& c : cases)
        rows.append({QString::fromUtf8(c.name), c.value});
    const ReadBook book = writeAndRead(wf.file("kinds.xls"), {"case", "value"}, rows);
    ASSERT_EQ(book.sheets.size(), 1);
    const auto& sheet = book.sheets.at(0);
    EXPECT_EQ(sheet.name, "Sheet1");
    // One row more than there are cases, for the column names. This has to be fatal, since the
    // loop below indexes rows up to cases.size().
    ASSERT_EQ(sheet.rows.size(), cases.size() + 1);

    // The column names: bold text in the frozen first row.
    ASSERT_EQ(sheet.rows.at(0).size(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(sheet.rows.at(0).at(c).kind, "text");
        EXPECT_TRUE(sheet.rows.at(0).at(c).bold);
    }
    EXPECT_EQ(sheet.rows.at(0).at(0).value.toString(), "case");
    EXPECT_EQ(sheet.frozenRows, 1);
    // The first record is plain, so the bold of the names has not spread to the data.
    EXPECT_FALSE(sheet.rows.at(1).at(1).bold);

    for (qsizetype i = 0; i < cases.size(); ++i) {
        const CellCase& c = cases.at(i);
        SCOPED_TRACE(c.name);
        // Skips the row of names: case 0 is at row 1, the last case at row cases.size().
        const ReadCell& cell = sheet.rows.at(i + 1).at(1);
        EXPECT_EQ(sheet.rows.at(i + 1).at(0).value.toString(), QString::fromUtf8(c.name));
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.value, c.expected) << cell.value.toVariant().toString().toStdString();
        // The format is compared only where there is content; an empty cell is judged by its kind
        // and its value "".
        if (cell.kind != "empty") {
            EXPECT_EQ(cell.format, c.format);
        }
    }
}

// The data of one BIFF record ends at 8224 bytes, and longer strings go on in CONTINUE records. A
// text with only Latin-1 characters can be stored with one byte per character, others take two, so
// the samples cover both widths as well as a mixture.
TEST(XlsWriter, LongTextsCrossRecordBoundariesIntact)
{
    WorkFolder wf;
    QString note;
    // Each sentence carries the length reached so far, so no two are alike and a piece lost,
    // doubled or moved at a boundary would show in the comparison.
    while (note.size() < 3000)
        note += QStringLiteral("Watch the drummer for the break, then %1 bars. ").arg(note.size());
    note.truncate(3000);
    QString japanese;
    while (japanese.size() < 9000)
        japanese += u8("夜明けのスキャット、");
    // In UTF-16 units these are 3000, 10000, 9000, 4501 and 12000 long. At two bytes a unit the
    // Japanese text takes 18000 bytes and so needs at least three records. All stay below the cell
    // limit of 32767, so nothing is cut.
    const QStringList texts = {note, QString(10000, u'x'), japanese, u8("Ω").repeated(4500) + u8("é"),
                               u8("ab🎸").repeated(3000)};
    // The iterator pair turns the five texts into a single record of five cells.
    const ReadBook book =
        writeAndRead(wf.file("long.xls"), {"note", "latin", "japanese", "greek", "mixed"},
                     {QVariantList(texts.begin(), texts.end())});
    ASSERT_EQ(book.sheets.size(), 1);
    ASSERT_EQ(book.sheets.at(0).rows.size(), 2);
    for (qsizetype c = 0; c < texts.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(book.sheets.at(0).rows.at(1).at(c).value.toString(), texts.at(c));
    }
}

// A run of emoji is split over records where the record fills; the column name in front of it
// moves that point by one byte at a time, so both halves of a pair meet the boundary.
TEST(XlsWriter, SurrogatePairsAreNeverSplitAcrossRecords)
{
    WorkFolder wf;
    // Two UTF-16 units each, so 10000 units or 20000 bytes: the run passes the end of a record
    // more than once.
    const QString emoji = u8("🎤").repeated(5000);
    // One emoji takes four bytes, so four name lengths in a row bring every byte position within
    // an emoji to the record's end.
    for (int nameLength = 1; nameLength <= 4; ++nameLength) {
        SCOPED_TRACE(nameLength);
        const ReadBook book = writeAndRead(wf.file(QStringLiteral("emoji%1.xls").arg(nameLength)),
                                           {QString(nameLength, u'n')}, {{emoji}});
        ASSERT_EQ(book.sheets.size(), 1);
        ASSERT_EQ(book.sheets.at(0).rows.size(), 2);
        EXPECT_EQ(book.sheets.at(0).rows.at(1).at(0).value.toString(), emoji);
    }
}

// The limit is 32767 UTF-16 units. Cutting is not a failure: writeXls still returns true, and the
// loss is reported in the notes, which writeAndRead passes through.
TEST(XlsWriter, TextsOverTheCellLimitAreCutAndNoted)
{
    WorkFolder wf;
    const QString longText(40000, u'x');
    // Cutting at the limit would leave the first half of the emoji.
    const QString endsInEmoji = QString(32766, u'a') + u8("🎸");
    QStringList notes;
    // The short first record shows that the notes count records from 1 and leave out the row of
    // names: the long texts are in record 2, at sheet row 2.
    const ReadBook book = writeAndRead(wf.file("cut.xls"), {"lyrics_txt", "tab_txt"},
                                       {{QString("short"), QString("short")}, {longText, endsInEmoji}}, &notes);
    ASSERT_EQ(book.sheets.size(), 1);
    ASSERT_EQ(book.sheets.at(0).rows.size(), 3);
    EXPECT_EQ(book.sheets.at(0).rows.at(2).at(0).value.toString(), longText.left(32767));
    EXPECT_EQ(book.sheets.at(0).rows.at(2).at(1).value.toString(), endsInEmoji.left(32766));
    EXPECT_EQ(notes, QStringList({
                         "Record 2, column \"lyrics_txt\": the text was cut from 40000 to 32767 characters.",
                         "Record 2, column \"tab_txt\": the text was cut from 32768 to 32766 characters.",
                     }));
}

// Strings of every length and character width, many repeated, so that string headers and
// characters meet the record boundaries at every offset and the string index spans many buckets.
TEST(XlsWriter, ManySharedStringsReadBack)
{
    WorkFolder wf;
    // The fixed seed makes the same texts on each run, so a failure at some index can be repeated.
    QRandomGenerator random(20240517);
    // The first two alphabets fit in one byte per character, the next two need two bytes, and the
    // last mixes plain letters with surrogate pairs.
    const QStringList alphabets = {
        u8("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        u8("àáâãäåæçèéêëìíîïñòóôõöøùúûüýÿ"),
        u8("αβγδεζηθικλμνξοπρστυφχψω"),
        u8("あいうえおかきくけこ日本語の歌"),
        u8("a🎸b🎤c🥁"),
    };
    QList<QVariantList> rows;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        QString text;
        // From the twelfth record on, about one in five repeats an earlier text, which must come
        // back the same although the strings are shared. Waiting for a few records also ensures
        // that there is something to pick from.
        if (i > 10 && random.bounded(5) == 0) {
            text = expected.at(random.bounded(i));
        } else {
            const QString& alphabet = alphabets.at(random.bounded(int(alphabets.size())));
            // Lengths run from 1 to 700; a text may end up at 701 when its last addition is a
            // pair.
            const int length = 1 + random.bounded(700);
            while (text.size() < length) {
                const int at = random.bounded(int(alphabet.size()));
                // A random index can land on either half of a pair, so the whole pair is taken. In
                // "a🎸b", index 1 is the high half and index 2 the low one, and both give the two
                // units from index 1.
                if (alphabet.at(at).isSurrogate())
                    text += alphabet.mid(alphabet.at(at).isHighSurrogate() ? at : at - 1, 2);
                else
                    text += alphabet.at(at);
            }
        }
        expected.append(text);
        rows.append({text, i});
    }
    const ReadBook book = writeAndRead(wf.file("strings.xls"), {"text", "n"}, rows);
    ASSERT_EQ(book.sheets.size(), 1);
    ASSERT_EQ(book.sheets.at(0).rows.size(), 3001);
    // Fatal checks stop at the first wrong record, where EXPECT could report thousands after a
    // single shift.
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(book.sheets.at(0).rows.at(i + 1).at(0).value.toString(), expected.at(i));
        ASSERT_EQ(book.sheets.at(0).rows.at(i + 1).at(1).value.toDouble(), i);
    }
}

// 70,000 records: more than a worksheet's rows, and a stream large enough that the allocation
// table needs DIFAT sectors.
TEST(XlsWriter, ManyRecordsContinueOnFurtherWorksheets)
{
    WorkFolder wf;
    // A worksheet has 65536 rows and one goes to the column names, so the first sheet takes 65535
    // records and the second the other 4465.
    const int count = 70000;
    QList<QVariantList> rows;
    rows.reserve(count);
    const QDate first(2020, 1, 1);
    // The titles are all different, so sharing strings saves nothing, and 70000 of them at 100
    // characters come to 7 million bytes before any cells. The file header lists 109 allocation
    // sectors, each covering 128 sectors of 512 bytes, about 7.1 million bytes in all; only beyond
    // that are DIFAT sectors used.
    for (int i = 0; i < count; ++i)
        rows.append({i + 1, QStringLiteral("Song title number %1, ").arg(i).leftJustified(100, u'.'),
                     first.addDays(i % 3000)});
    const QString path = wf.file("many.xls");
    QStringList notes;
    const ReadBook book = writeAndRead(path, {"norder", "title", "setdate"}, rows, &notes);
    // Offset 72 of the header holds the number of DIFAT sectors. Without this check a smaller file
    // could pass the test and leave that path untried.
    EXPECT_GT(headerField(path, 72), 0u) << "the file should need DIFAT sectors";
    EXPECT_EQ(notes, QStringList({"Records 1 to 65535 are on the worksheet \"Sheet1\".",
                                  "Records 65536 to 70000 are on the worksheet \"Sheet2\"."}));
    ASSERT_EQ(book.sheets.size(), 2);
    EXPECT_EQ(book.sheets.at(0).name, "Sheet1");
    EXPECT_EQ(book.sheets.at(1).name, "Sheet2");
    ASSERT_EQ(book.sheets.at(0).rows.size(), 65536);
    ASSERT_EQ(book.sheets.at(1).rows.size(), 1 + count - 65535);
    // Runs on across both sheets, while the row index starts again at 1 on each, so a record lost
    // or repeated at the change of sheet shifts all that follow.
    int record = 0;
    for (const auto& sheet : book.sheets) {
        EXPECT_EQ(sheet.rows.at(0).at(2).value.toString(), "setdate");
        EXPECT_EQ(sheet.frozenRows, 1);
        for (qsizetype r = 1; r < sheet.rows.size(); ++r, ++record) {
            const auto& row = sheet.rows.at(r);
            ASSERT_EQ(row.size(), 3) << record;
            ASSERT_EQ(row.at(0).value.toDouble(), record + 1);
            ASSERT_EQ(row.at(1).value.toString(), rows.at(record).at(1).toString());
            ASSERT_EQ(row.at(2).value.toString(), first.addDays(record % 3000).toString(Qt::ISODate));
        }
    }
    EXPECT_EQ(record, count);
}

// The edges of what a table can look like, each in its own block so that a failing one is named by
// its trace.
TEST(XlsWriter, ShapesOfDataSets)
{
    WorkFolder wf;
    {
        SCOPED_TRACE("column names only");
        // Without records there is still a worksheet, with the names as its only row.
        const ReadBook book = writeAndRead(wf.file("names.xls"), {"a", "b"}, {});
        ASSERT_EQ(book.sheets.size(), 1);
        ASSERT_EQ(book.sheets.at(0).rows.size(), 1);
        EXPECT_EQ(book.sheets.at(0).rows.at(0).at(1).value.toString(), "b");
    }
    {
        SCOPED_TRACE("nothing at all");
        // With no names either, the sheet is there but has no rows, not even a blank one for the
        // names.
        const ReadBook book = writeAndRead(wf.file("nothing.xls"), {}, {});
        ASSERT_EQ(book.sheets.size(), 1);
        EXPECT_EQ(book.sheets.at(0).rows.size(), 0);
    }
    {
        SCOPED_TRACE("rows longer and shorter than the column names");
        // The widest row sets the width, here 3. The cells that the short record and the row of
        // names lack must read as empty and not shift anything.
        const ReadBook book = writeAndRead(wf.file("ragged.xls"), {"a", "b"}, {{1}, {1, 2, 3}});
        ASSERT_EQ(book.sheets.size(), 1);
        ASSERT_EQ(book.sheets.at(0).rows.size(), 3);
        ASSERT_EQ(book.sheets.at(0).rows.at(2).size(), 3);
        EXPECT_EQ(book.sheets.at(0).rows.at(1).at(1).kind, "empty");
        EXPECT_EQ(book.sheets.at(0).rows.at(2).at(2).value.toDouble(), 3.0);
        EXPECT_EQ(book.sheets.at(0).rows.at(0).at(2).kind, "empty");
    }
    {
        SCOPED_TRACE("the widest worksheet");
        QStringList names;
        QVariantList values;
        // 256 columns is the most a worksheet holds; the test for 257 below checks the other side
        // of the limit.
        for (int c = 0; c < 256; ++c) {
            names.append(QStringLiteral("c%1").arg(c));
            values.append(c);
        }
        const ReadBook book = writeAndRead(wf.file("wide.xls"), names, {values});
        ASSERT_EQ(book.sheets.size(), 1);
        ASSERT_EQ(book.sheets.at(0).rows.size(), 2);
        ASSERT_EQ(book.sheets.at(0).rows.at(1).size(), 256);
        EXPECT_EQ(book.sheets.at(0).rows.at(1).at(255).value.toDouble(), 255.0);
        EXPECT_EQ(book.sheets.at(0).rows.at(0).at(255).value.toString(), "c255");
    }
}

// Widths are counted in 1/256 of a character, so 8 * 256 stands for eight characters. The middle
// name has 25 characters over one-digit values, so there the name must decide; in the last column
// the text of 200 characters must run into an upper bound.
TEST(XlsWriter, ColumnsAreWideEnoughForWhatTheyShow)
{
    WorkFolder wf;
    const ReadBook book = writeAndRead(wf.file("widths.xls"), {"n", "a rather long column name", "title"},
                                       {{1, 2, QString(30, u't')}, {2, 3, QString(200, u't')}});
    ASSERT_EQ(book.sheets.size(), 1);
    const QList<int> widths = book.sheets.at(0).colWidths;
    ASSERT_EQ(widths.size(), 3);
    EXPECT_GE(widths.at(0), 8 * 256);                   // at least the usual width
    EXPECT_GE(widths.at(1), 25 * 256);                  // the column name
    EXPECT_GE(widths.at(2), 50 * 256);                  // long text: a wide column ...
    EXPECT_LE(widths.at(2), 60 * 256);                  // ... but not 200 characters
}

TEST(XlsWriter, ReplacesAnExistingFile)
{
    WorkFolder wf;
    const QString path = wf.file("old.xls");
    // The old bytes are not a workbook, so if they stayed in place the read with xlrd would fail.
    gwtest::writeAll(path, "an older file, longer than nothing");
    const ReadBook book = writeAndRead(path, {"title"}, {{QString("Tequila")}});
    ASSERT_EQ(book.sheets.size(), 1);
    EXPECT_EQ(book.sheets.at(0).rows.at(1).at(0).value.toString(), "Tequila");
}

// The limit counts names and cells alike: first 257 names without any record, then one name with a
// record of 300 cells. In both cases the message gives the width that was too large.
TEST(XlsWriter, TooManyColumnsIsRefusedAndTheOldFileKept)
{
    WorkFolder wf;
    const QString path = wf.file("wide.xls");
    gwtest::writeAll(path, "keep me");
    QStringList names;
    for (int c = 0; c < 257; ++c)
        names.append(QStringLiteral("c%1").arg(c));
    QString error;
    EXPECT_FALSE(gw::writeXls(path, names, {}, &error));
    EXPECT_EQ(error, "A worksheet holds at most 256 columns; the data has 257.");
    // The refusal must come without harm to the file that was there.
    EXPECT_EQ(gwtest::readAll(path), "keep me");
    // The same error variable is used again; the new number, 300, shows that the text was set
    // anew.
    EXPECT_FALSE(gw::writeXls(path, {"a"}, {QVariantList(300, 1)}, &error));
    EXPECT_EQ(error, "A worksheet holds at most 256 columns; the data has 300.");
}

TEST(XlsWriter, UnwritablePathGivesAnError)
{
    WorkFolder wf;
    gwtest::writeAll(wf.file("plain.txt"), "a file, not a folder");
    QDir(wf.path()).mkdir("afolder");
    // Three ways for a path to fail: its parent is a file, its parent does not exist, or the path
    // itself is a folder.
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"inside a file", wf.file("plain.txt/out.xls")},
        {"missing folder", wf.file("no/such/folder/out.xls")},
        {"a folder", wf.file("afolder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(gw::writeXls(c.path, {"title"}, {{QString("x")}}, &error));
        // The reason after this prefix depends on the system, so only its presence is checked, by
        // asking for a text longer than the prefix.
        const QString start = QStringLiteral("Cannot write \"%1\": ").arg(c.path);
        EXPECT_TRUE(error.startsWith(start)) << error.toStdString();
        EXPECT_GT(error.size(), start.size()) << "the reason is missing";
    }
    // A failed write must leave no partial file and must not create the missing folders. The
    // entries come sorted by name, which fixes the order of the expected list.
    EXPECT_EQ(QDir(wf.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"afolder", "plain.txt"}));
    EXPECT_TRUE(QDir(wf.file("afolder")).isEmpty());
}

// Compares the text LibreOffice shows, and so covers the number formats as a user sees them, not
// just the stored values.
TEST(XlsWriter, SetListAsLibreOfficeShowsIt)
{
    if (gwtest::libreOfficeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    WorkFolder wf;
    QString note;
    while (note.size() < 3000)
        note += QStringLiteral("Segue straight into the next song, bar %1. ").arg(note.size());
    note.truncate(3000);
    const QStringList columns = {"norder", "title", "songkey", "songlen", "setdate", "pagebr_flg", "tempo", "notes"};
    // The song lengths are strings and must not turn into times; the null and the empty string
    // should both show as nothing. One text has quotes and another a line break, which the
    // exported table must carry through intact.
    const QList<QVariantList> rows = {
        {1, u8("Подмосковные вечера"), "Am", "03:45", QDate(2024, 5, 17), false, 96.5, QVariant()},
        {2, u8("上を向いて歩こう"), "C", "03:05", QDate(2024, 5, 17), true, 120, note},
        {3, u8("Σιγά σιγά, \"live\" 🎸"), QString(), "10:00", QDate(2024, 12, 31), false, -1.25, u8("two\nlines")},
    };
    const QString path = wf.file("setlist.xls");
    QString error;
    ASSERT_TRUE(gw::writeXls(path, columns, rows, &error)) << error.toStdString();
    const auto sheets = gwtest::readWithLibreOffice(path, wf.path(), &error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(sheets.keys(), QStringList({"Sheet1"}));
    const QList<QStringList>& csv = sheets.first();
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv.at(0), columns);
    // LibreOffice takes TRUE and FALSE cells in as the formulas =TRUE() and =FALSE() and shows
    // their stored results, 1 and 0, until it recalculates; it does the same with its own files.
    const auto flag = [](const QString& shown, bool value) {
        return shown == (value ? "TRUE" : "FALSE") || shown == (value ? "1" : "0");
    };
    // The sixth column is left blank here because its flags have two accepted spellings and go
    // through the flag helper instead.
    const QList<QStringList> expected = {
        {"1", u8("Подмосковные вечера"), "Am", "03:45", "05/17/2024", "", "96.5", ""},
        {"2", u8("上を向いて歩こう"), "C", "03:05", "05/17/2024", "", "120", note},
        {"3", u8("Σιγά σιγά, \"live\" 🎸"), "", "10:00", "12/31/2024", "", "-1.25", u8("two\nlines")},
    };
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        // Fatal, as the loop below reads a cell for each column name.
        ASSERT_EQ(csv.at(r + 1).size(), columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const QString& shown = csv.at(r + 1).at(c);
            if (c == 5)
                EXPECT_TRUE(flag(shown, rows.at(r).at(c).toBool())) << shown.toStdString();
            else
                EXPECT_EQ(shown, expected.at(r).at(c)) << columns.at(c).toStdString();
        }
    }
}

// LibreOffice reads the allocation table (with its DIFAT sectors) and the worksheets on its own.
TEST(XlsWriter, LargeWorkbookAsLibreOfficeShowsIt)
{
    if (gwtest::libreOfficeProgram().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    WorkFolder wf;
    const int count = 70000;
    QList<QVariantList> rows;
    rows.reserve(count);
    // Padding with a character outside Latin-1 makes each title take two bytes per character: 60
    // of them are 120 bytes, or 8.4 million for all records, which is past the point where DIFAT
    // sectors are needed.
    for (int i = 0; i < count; ++i)
        rows.append({i + 1, QStringLiteral("Song %1 ").arg(i).leftJustified(60, QChar(0x266A)),
                     QDate(2020, 1, 1).addDays(i % 3000)});
    const QString path = wf.file("large.xls");
    QString error;
    ASSERT_TRUE(gw::writeXls(path, {"norder", "title", "setdate"}, rows, &error)) << error.toStdString();
    // Fatal here, since reading the file with LibreOffice would prove nothing about those sectors
    // if there were none.
    ASSERT_GT(headerField(path, 72), 0u) << "the file should need DIFAT sectors";
    const auto sheets = gwtest::readWithLibreOffice(path, wf.path(), &error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(sheets.keys(), QStringList({"Sheet1", "Sheet2"}));
    ASSERT_EQ(sheets.value("Sheet1").size(), 65536);
    ASSERT_EQ(sheets.value("Sheet2").size(), 1 + count - 65535);
    int record = 0;
    // The sheets are taken in the order of the records, because the count runs on from the first
    // to the second.
    for (const char* name : {"Sheet1", "Sheet2"}) {
        const QList<QStringList>& csv = sheets.value(name);
        EXPECT_EQ(csv.at(0), QStringList({"norder", "title", "setdate"}));
        for (qsizetype r = 1; r < csv.size(); ++r, ++record) {
            // Every cell arrives as displayed text, so the number and the date are turned into the
            // text their formats should give.
            const QStringList expected = {QString::number(record + 1), rows.at(record).at(1).toString(),
                                          rows.at(record).at(2).toDate().toString("MM/dd/yyyy")};
            ASSERT_EQ(csv.at(r), expected) << record;
        }
    }
    EXPECT_EQ(record, count);
}
