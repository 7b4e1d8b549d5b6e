#pragma once
// Building blocks of the BIFF8 record stream of an .xls workbook: record identifiers, little-endian
// appenders and the string encodings the records use.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <bit>

namespace gw::xls {

// A record holds at most this many bytes of data; longer contents go on in CONTINUE records.
constexpr int kMaxRecordData = 8224;
// A cell holds at most this many characters (UTF-16 code units).
constexpr int kMaxCellText = 32767;
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

enum Record : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kInterfaceHdr = 0x00E1,
    kMms = 0x00C1,
    kInterfaceEnd = 0x00E2,
    kCodePage = 0x0042,
    kDsf = 0x0161,
    kTabId = 0x013D,
    kWindowProtect = 0x0019,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kWindow1 = 0x003D,
    kBackup = 0x0040,
    kHideObj = 0x008D,
    kDateMode = 0x0022,
    kPrecision = 0x000E,
    kBookBool = 0x00DA,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kCountry = 0x008C,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kWsBool = 0x0081,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kPane = 0x0041,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kRk = 0x027E,
    kBoolErr = 0x0205,
};

inline void add8(QByteArray& b, quint8 v)
{
    b.append(char(v));
}

inline void add16(QByteArray& b, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 2);
}

inline void add32(QByteArray& b, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}

inline void addDouble(QByteArray& b, double v)
{
    const quint64 le = qToLittleEndian(std::bit_cast<quint64>(v));
    b.append(reinterpret_cast<const char*>(&le), 8);
}

inline void set16(QByteArray& b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

inline void set32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Appends a whole record; `data` must fit one record.
void addRecord(QByteArray& stream, quint16 id, const QByteArray& data);

// True when every character of the text is below 256, so that it can be stored one byte a character.
bool fitsOneByte(QStringView text);
// Appends `text` one byte a character (fitsOneByte) or as UTF-16LE.
void addChars(QByteArray& b, QStringView text, bool wide);
// Text with an 8-bit character count (sheet and font names, at most 255 characters).
QByteArray shortUnicodeString(const QString& text);
// Text with a 16-bit character count (number format codes).
QByteArray unicodeString(const QString& text);

} // namespace gw::xls
