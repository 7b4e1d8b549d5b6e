#include "reports/xlswriter.h"

#include "core/datetext.h"
#include "core/varianttypes.h"
#include "reports/compoundfile.h"
#include "reports/inputfile.h"
#include "reports/xlsbiff.h"
#include "reports/xlsstrings.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace gw {

namespace {

using namespace xls;

// Cell formats (XF indexes): 0-14 are the style formats every workbook has, 15 the default cell.
constexpr quint16 kXfGeneral = 15;
constexpr quint16 kXfHeader = 16;
constexpr quint16 kXfDate = 17;
constexpr quint16 kXfDateTime = 18;
// Number formats of our own begin at 164, after the built-in ones.
constexpr quint16 kFmtDate = 164;
constexpr quint16 kFmtDateTime = 165;
constexpr quint16 kFontBold = 5; // font index 4 does not exist: the fifth FONT record is index 5

constexpr quint8 kErrNum = 0x24; // #NUM!
constexpr int kRecordsPerSheet = kMaxRows - 1; // the first row holds the column names
// Excel keeps the Workbook stream at least this long, so that it never lives in the mini stream.
constexpr qsizetype kMinStreamSize = 4096;

QByteArray bof(quint16 type)
{
    QByteArray b;
    add16(b, 0x0600); // BIFF8
    add16(b, type);
    add16(b, 0x0DBB); // build
    add16(b, 0x07CC); // build year
    add32(b, 0x00000041);
    add32(b, 0x00000006); // lowest version that reads all records: BIFF8
    return b;
}

QByteArray u16Data(quint16 v)
{
    QByteArray b;
    add16(b, v);
    return b;
}

QByteArray font(quint16 weight)
{
    QByteArray b;
    add16(b, 200);    // 10 points, in twentieths
    add16(b, weight >= 700 ? 1 : 0); // the old bold flag, which older readers go by
    add16(b, 0x7FFF); // automatic colour
    add16(b, weight);
    add16(b, 0); // no super- or subscript
    add8(b, 0);  // not underlined
    add8(b, 2);  // family: sans serif
    add8(b, 0);  // character set: ANSI (the text itself is Unicode)
    add8(b, 0);
    b.append(shortUnicodeString(QStringLiteral("Arial")));
    return b;
}

QByteArray format(quint16 index, const QString& code)
{
    QByteArray b;
    add16(b, index);
    b.append(unicodeString(code));
    return b;
}

// `own` marks the attribute groups a cell format sets itself rather than taking from its style
// (for a style format: the groups it leaves alone): 0x04 number format, 0x08 font, 0x10 alignment,
// 0x20 borders, 0x40 pattern, 0x80 protection.
QByteArray xf(quint16 fontIndex, quint16 formatIndex, bool style, quint8 own)
{
    QByteArray b;
    add16(b, fontIndex);
    add16(b, formatIndex);
    add16(b, style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell has style 0
    add8(b, 0x20);                     // general, bottom aligned
    add8(b, 0);                        // no rotation
    add8(b, 0);                        // no indent
    add8(b, own);
    add32(b, 0);      // no borders
    add32(b, 0);      // no diagonal, no pattern
    add16(b, 0x20C0); // pattern colours: window text on window background
    return b;
}

QByteArray window1()
{
    QByteArray b;
    add16(b, 0x0168); // position and size of the window, in twips
    add16(b, 0x001E);
    add16(b, 0x3A5C);
    add16(b, 0x23BE);
    add16(b, 0x0038); // horizontal and vertical scroll bars, sheet tabs
    add16(b, 0);      // active sheet
    add16(b, 0);      // first visible tab
    add16(b, 1);      // selected sheets
    add16(b, 600);    // tab bar width, per mille
    return b;
}

QByteArray boundSheet(const QString& name)
{
    QByteArray b;
    add32(b, 0); // stream position of the sheet's BOF, filled in once known
    add8(b, 0);  // visible
    add8(b, 0);  // worksheet
    b.append(shortUnicodeString(name));
    return b;
}

// Appends the workbook globals; returns the positions of the BOUNDSHEET stream offsets to fill in.
QList<qsizetype> writeGlobals(QByteArray& s, const QStringList& sheetNames, const StringTable& strings)
{
    addRecord(s, kBof, bof(0x0005));
    addRecord(s, kInterfaceHdr, u16Data(1200));
    addRecord(s, kMms, u16Data(0));
    addRecord(s, kInterfaceEnd, {});
    addRecord(s, kCodePage, u16Data(1200)); // UTF-16
    addRecord(s, kDsf, u16Data(0));
    QByteArray tabs;
    for (int i = 0; i < sheetNames.size(); ++i)
        add16(tabs, quint16(i + 1));
    addRecord(s, kTabId, tabs);
    addRecord(s, kWindowProtect, u16Data(0));
    addRecord(s, kProtect, u16Data(0));
    addRecord(s, kPassword, u16Data(0));
    addRecord(s, kWindow1, window1());
    addRecord(s, kBackup, u16Data(0));
    addRecord(s, kHideObj, u16Data(0));
    addRecord(s, kDateMode, u16Data(0)); // dates count from 1900
    addRecord(s, kPrecision, u16Data(1));
    addRecord(s, kBookBool, u16Data(0));
    for (int i = 0; i < 4; ++i)
        addRecord(s, kFont, font(400));
    addRecord(s, kFont, font(700)); // index 5: the column names
    addRecord(s, kFormat, format(kFmtDate, QStringLiteral("mm/dd/yyyy")));
    addRecord(s, kFormat, format(kFmtDateTime, QStringLiteral("mm/dd/yyyy hh:mm:ss AM/PM")));
    addRecord(s, kXf, xf(0, 0, true, 0));
    for (quint16 i = 1; i < 15; ++i)
        addRecord(s, kXf, xf(i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0xF4));
    addRecord(s, kXf, xf(0, 0, false, 0));                   // 15: general
    addRecord(s, kXf, xf(kFontBold, 0, false, 0x08));        // 16: column names
    addRecord(s, kXf, xf(0, kFmtDate, false, 0x04));         // 17: date
    addRecord(s, kXf, xf(0, kFmtDateTime, false, 0x04));     // 18: date and time
    QByteArray normal;
    add16(normal, 0x8000); // built-in style on XF 0
    add8(normal, 0);       // "Normal"
    add8(normal, 0xFF);
    addRecord(s, kStyle, normal);
    QList<qsizetype> offsets;
    for (const QString& name : sheetNames) {
        offsets.append(s.size() + 4);
        addRecord(s, kBoundSheet, boundSheet(name));
    }
    QByteArray country;
    add16(country, 1);
    add16(country, 1);
    addRecord(s, kCountry, country);
    strings.write(s);
    addRecord(s, kEof, {});
    return offsets;
}

// Appends a cell record: its header, the cell's place and format, then `size` bytes of value.
// Built in one piece, since a workbook is mostly these few bytes repeated.
void addCellRecord(QByteArray& s, quint16 id, quint16 row, quint16 col, quint16 xfIndex,
                   const void* value, int size)
{
    char b[4 + 6 + 8];
    qToLittleEndian(id, b);
    qToLittleEndian(quint16(6 + size), b + 2);
    qToLittleEndian(row, b + 4);
    qToLittleEndian(col, b + 6);
    qToLittleEndian(xfIndex, b + 8);
    memcpy(b + 10, value, size);
    s.append(b, 10 + size);
}

// The 30-bit RK form of a number when it holds the value exactly: an integer, the top 30 bits of
// the double, or either of them divided by 100.
std::optional<quint32> rkValue(double v)
{
    constexpr double lo = -536870912.0, hi = 536870911.0;
    if (v == std::floor(v) && v >= lo && v <= hi)
        return (quint32(qint32(v)) << 2) | 2;
    const quint64 bits = std::bit_cast<quint64>(v);
    if ((bits & 0x3FFFFFFFFULL) == 0)
        return quint32(bits >> 32);
    const double h = v * 100.0;
    if (h == std::floor(h) && h >= lo && h <= hi && double(qint32(h)) / 100.0 == v)
        return (quint32(qint32(h)) << 2) | 3;
    return std::nullopt;
}

void addNumber(QByteArray& s, quint16 row, quint16 col, quint16 xfIndex, double v)
{
    if (const auto rk = rkValue(v)) {
        const quint32 le = qToLittleEndian(*rk);
        addCellRecord(s, kRk, row, col, xfIndex, &le, 4);
    } else {
        const quint64 le = qToLittleEndian(std::bit_cast<quint64>(v));
        addCellRecord(s, kNumber, row, col, xfIndex, &le, 8);
    }
}

void addBoolErr(QByteArray& s, quint16 row, quint16 col, quint8 value, bool isError)
{
    const quint8 b[2] = {value, quint8(isError ? 1 : 0)};
    addCellRecord(s, kBoolErr, row, col, kXfGeneral, b, 2);
}

// Day number of a date counted from 1900, the way the format counts: day 1 is 1 January 1900, and
// a 29 February 1900 that never was sits at day 60. None before 1900 or after 9999.
std::optional<double> dateSerial(const QDate& d)
{
    if (d.year() < 1900 || d.year() > 9999)
        return std::nullopt;
    qint64 days = QDate(1899, 12, 30).daysTo(d);
    if (days < 61)
        --days;
    return double(days);
}

// Writes the cells of one worksheet: the column names and a run of records.
class SheetWriter {
public:
    SheetWriter(QByteArray& out, StringTable& strings, QStringList* notes)
        : m_out(out), m_strings(strings), m_notes(notes)
    {
    }

    void write(const QStringList& columns, const QList<QVariantList>& rows, qsizetype first,
               qsizetype count, int columnCount, bool active)
    {
        addRecord(m_out, kBof, bof(0x0010));
        addRecord(m_out, kWsBool, u16Data(0x04C1));
        addRecord(m_out, kDefColWidth, u16Data(8));
        writeColumnWidths(columns, rows, first, count, columnCount);
        QByteArray dim;
        add32(dim, 0);
        add32(dim, columnCount ? quint32(count + 1) : 0); // one past the last row
        add16(dim, 0);
        add16(dim, quint16(columnCount)); // one past the last column
        add16(dim, 0);
        addRecord(m_out, kDimensions, dim);

        m_columns = &columns;
        for (int c = 0; c < columns.size(); ++c)
            addText(0, c, columns.at(c), kXfHeader, -1);
        for (qsizetype r = 0; r < count; ++r) {
            const QVariantList& values = rows.at(first + r);
            for (int c = 0; c < values.size(); ++c)
                addCell(quint16(r + 1), c, values.at(c), first + r);
        }

        QByteArray w2;
        // Grid, headings, zeros, default grid colour and outline symbols shown; the first row
        // frozen; the first sheet selected and on display.
        add16(w2, active ? 0x07BE : 0x01BE);
        add16(w2, 0); // top row
        add16(w2, 0); // left column
        add32(w2, 64); // grid colour: automatic
        add16(w2, 0);
        add16(w2, 0);
        add32(w2, 0);
        addRecord(m_out, kWindow2, w2);
        QByteArray pane;
        add16(pane, 0); // no columns frozen
        add16(pane, 1); // one row frozen
        add16(pane, 1); // first row shown below the split
        add16(pane, 0);
        add8(pane, 2);  // the active pane is the lower one
        add8(pane, 0);
        addRecord(m_out, kPane, pane);
        addRecord(m_out, kEof, {});
    }

private:
    // Column widths from the lengths of what the column shows, between 8 and 50 characters.
    void writeColumnWidths(const QStringList& columns, const QList<QVariantList>& rows, qsizetype first,
                           qsizetype count, int columnCount)
    {
        QList<int> chars(columnCount, 8);
        for (int c = 0; c < columns.size(); ++c)
            chars[c] = std::max<int>(chars[c], int(columns.at(c).size()) + 2); // bold
        for (qsizetype r = first; r < first + count; ++r) {
            const QVariantList& values = rows.at(r);
            for (int c = 0; c < values.size(); ++c) {
                const QVariant& v = values.at(c);
                const int type = v.typeId();
                int len = 0;
                if (type == QMetaType::QDate)
                    len = 10;
                else if (type == QMetaType::QDateTime)
                    len = 22;
                else if (type == QMetaType::QString)
                    len = int(std::min<qsizetype>(v.toString().size(), 50));
                chars[c] = std::max(chars[c], len);
            }
        }
        for (int c = 0; c < columnCount; ++c) {
            QByteArray b;
            add16(b, quint16(c));
            add16(b, quint16(c));
            add16(b, quint16(std::min(chars[c], 50) * 256 + 256)); // 1/256 of a character
            add16(b, kXfGeneral);
            add16(b, 0x0002); // width set by the user, so it is kept
            add16(b, 0);
            addRecord(m_out, kColInfo, b);
        }
    }

    void addText(quint16 row, int col, const QString& text, quint16 xfIndex, qsizetype record)
    {
        if (text.isEmpty())
            return;
        QString stored = text;
        if (stored.size() > kMaxCellText) {
            qsizetype keep = kMaxCellText;
            if (stored.at(keep - 1).isHighSurrogate())
                --keep; // do not leave half a character
            stored.truncate(keep);
            if (m_notes)
                m_notes->append(record < 0
                                    ? QStringLiteral("The name of column %1 was cut to %2 characters.")
                                          .arg(col + 1).arg(keep)
                                    : QStringLiteral("Record %1, column \"%2\": the text was cut from %3 to %4 characters.")
                                          .arg(record + 1).arg(columnName(col)).arg(text.size()).arg(keep));
        }
        const quint32 le = qToLittleEndian(m_strings.add(stored));
        addCellRecord(m_out, kLabelSst, row, quint16(col), xfIndex, &le, 4);
    }

    QString columnName(int col) const
    {
        return col < m_columns->size() ? m_columns->at(col) : QString::number(col + 1);
    }

    void addCell(quint16 row, int col, const QVariant& v, qsizetype record)
    {
        if (v.isNull())
            return;
        const int type = v.typeId();
        const quint16 c = quint16(col);
        if (type == QMetaType::Bool) {
            addBoolErr(m_out, row, c, v.toBool() ? 1 : 0, false);
        } else if (type == QMetaType::Double || type == QMetaType::Float) {
            const double d = v.toDouble();
            if (std::isfinite(d))
                addNumber(m_out, row, c, kXfGeneral, d);
            else
                addBoolErr(m_out, row, c, kErrNum, true);
        } else if (isIntegerType(type)) {
            addNumber(m_out, row, c, kXfGeneral,
                      type == QMetaType::ULongLong || type == QMetaType::ULong ? double(v.toULongLong())
                                                                                : double(v.toLongLong()));
        } else if (type == QMetaType::QDate) {
            const QDate d = v.toDate();
            if (!d.isValid())
                return;
            if (const auto serial = dateSerial(d))
                addNumber(m_out, row, c, kXfDate, *serial);
            else
                addText(row, col, dateText(d), kXfGeneral, record);
        } else if (type == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                return;
            if (const auto serial = dateSerial(dt.date()))
                addNumber(m_out, row, c, kXfDateTime,
                          *serial + dt.time().msecsSinceStartOfDay() / 86400000.0);
            else
                addText(row, col, dateTimeText(dt), kXfGeneral, record);
        } else {
            addText(row, col, v.toString(), kXfGeneral, record);
        }
    }

    QByteArray& m_out;
    StringTable& m_strings;
    QStringList* m_notes;
    const QStringList* m_columns = nullptr;
};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The Workbook stream: the globals, then one worksheet per 65,535 records.
bool workbookStream(const QStringList& columns, const QList<QVariantList>& rows, QByteArray* out,
                    QString* error, QStringList* notes)
{
    qsizetype columnCount = columns.size();
    for (const QVariantList& r : rows)
        columnCount = std::max(columnCount, r.size());
    if (columnCount > kMaxColumns)
        return fail(error, QStringLiteral("A worksheet holds at most %1 columns; the data has %2.")
                               .arg(kMaxColumns).arg(columnCount));

    const qsizetype sheetCount =
        std::max<qsizetype>(1, (rows.size() + kRecordsPerSheet - 1) / kRecordsPerSheet);
    QStringList sheetNames;
    QList<qsizetype> sheetStarts;
    StringTable strings;
    QByteArray sheets;
    sheets.reserve(qsizetype(rows.size()) * columnCount * 12 + 4096); // about a cell record each
    SheetWriter writer(sheets, strings, notes);
    for (qsizetype i = 0; i < sheetCount; ++i) {
        const qsizetype first = i * kRecordsPerSheet;
        const qsizetype count = std::min<qsizetype>(kRecordsPerSheet, rows.size() - first);
        sheetNames.append(QStringLiteral("Sheet%1").arg(i + 1));
        sheetStarts.append(sheets.size());
        writer.write(columns, rows, first, count, int(columnCount), i == 0);
        if (notes && sheetCount > 1)
            notes->append(QStringLiteral("Records %1 to %2 are on the worksheet \"%3\".")
                              .arg(first + 1).arg(first + count).arg(sheetNames.last()));
    }

    QByteArray stream;
    stream.reserve(sheets.size() + 64 * 1024 + strings.uniqueCount() * 16);
    const QList<qsizetype> offsetFields = writeGlobals(stream, sheetNames, strings);
    for (qsizetype i = 0; i < sheetCount; ++i)
        set32(stream, offsetFields.at(i), quint32(stream.size() + sheetStarts.at(i)));
    stream.append(sheets);
    if (stream.size() < kMinStreamSize)
        stream.append(QByteArray(kMinStreamSize - stream.size(), '\0'));
    if (stream.size() > 0x7FFFFFFFLL)
        return fail(error, QStringLiteral("The data is too large for a workbook."));
    *out = std::move(stream);
    return true;
}

} // namespace

bool writeXls(const QString& path, const QStringList& columns, const QList<QVariantList>& rows,
              QString* error, QStringList* notes)
{
    QByteArray stream;
    if (!workbookStream(columns, rows, &stream, error, notes))
        return false;
    QString why;
    if (!rpt::outputPathAllowed(path, &why))
        return fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    if (!writeCompoundFile(file, QStringLiteral("Workbook"), stream, &why)) {
        file.cancelWriting();
        return fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
    }
    if (!file.commit())
        return fail(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    return true;
}

} // namespace gw
