/*
 * Turns field values into two byte forms: packed rows, which can be read back, and sort keys,
 * which are only compared. Values from outside pass through normalise() first, so one value has
 * one form whichever way it came in. Reading walks a row from its start, one kind byte at a time,
 * and yields slots that point into the row. A slot becomes a QVariant for the cursor or goes
 * straight into a key when its kind already fits the field type.
 */
#include "store/engine/rowcodec.h"

#include <QTextBoundaryFinder>

#include <QDate>

#include <cstring>
#include <string>

namespace gw::rowcodec {

namespace {

// These overloads give QByteArray and std::string one interface, so each packing template below
// serves both buffers.
void put(QByteArray& out, char c) { out.append(c); }
void put(std::string& out, char c) { out.push_back(c); }
void put(QByteArray& out, const char* p, size_t n) { out.append(p, qsizetype(n)); }
void put(std::string& out, const char* p, size_t n) { out.append(p, n); }

// Seven bits go into each byte, lowest first, and a set high bit says that another byte follows.
// 300 becomes AC 02; 0 still takes one byte, and the largest values take ten.
template <typename Out>
void appendVarint(Out& out, quint64 v)
{
    while (v >= 0x80) {
        put(out, char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    put(out, char(v));
}

// Needs p at the start of a number written by appendVarint(), since only a byte with a clear high
// bit ends the loop. Leaves p just past that byte.
quint64 readVarint(const char*& p)
{
    quint64 v = 0;
    int shift = 0;
    for (;;) {
        const quint8 b = quint8(*p++);
        v |= quint64(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

// Interleaves the signs so that small negative numbers stay short as varints: 0, -1, 1, -2 become
// 0, 1, 2, 3. Without it -1 would take ten bytes.
quint64 zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

// The low bit carries the sign: 3 gives 1 ^ -1, which is -2.
qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// The highest byte comes first, so comparing bytes from the left compares the numbers.
void appendBigEndian(QByteArray& key, quint64 v)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        key.append(char((v >> shift) & 0xff));
}

// The leading 1 places a value after the lone 0 byte of an empty date. Flipping the sign bit moves
// negative numbers below the others: -1 becomes 7F FF..., 0 becomes 80 00... and 1 becomes 80
// 00...01.
void appendIntKey(QByteArray& key, qint64 v)
{
    key.append('\x01');
    appendBigEndian(key, quint64(v) ^ (quint64(1) << 63));
}

void appendRealKey(QByteArray& key, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // Positive numbers: flip the sign bit; negative numbers: flip every bit.
    bits = (bits & (quint64(1) << 63)) ? ~bits : bits ^ (quint64(1) << 63);
    key.append('\x01');
    appendBigEndian(key, bits);
}

// The terminator sorts below every byte inside the text, so "ab" (61 62 00) comes before "abc" (61
// 62 63 00). A 0 byte is written as 01 01 and a 1 byte as 01 02, which keeps their order and stays
// below any byte from 2 up. Without the terminator the key is the beginning of every key whose
// text starts the same way.
void appendTextKey(QByteArray& key, const char* utf8, int bytes, bool prefix)
{
    key.append('\x01');
    // 0 ends the text and 1 escapes, so no text byte may stand for either.
    for (int i = 0; i < bytes; ++i) {
        const char c = utf8[i];
        if (c == '\0' || c == '\x01') {
            key.append('\x01');
            key.append(char(c + 1));
        } else {
            key.append(c);
        }
    }
    if (!prefix)
        key.append('\0');
}

QDate dateFromText(const char* text, int bytes)
{
    return QDate::fromString(QString::fromLatin1(text, bytes), Qt::ISODate);
}

template <typename Out>
void appendNullTo(Out& out)
{
    put(out, char(Null));
}

template <typename Out>
void appendIntTo(Out& out, qint64 value)
{
    put(out, char(Int));
    appendVarint(out, zigzag(value));
}

// The length counts UTF-8 bytes, not characters, because readers use it to step over the text.
template <typename Out>
void appendTextTo(Out& out, const char* utf8, int bytes)
{
    put(out, char(Text));
    appendVarint(out, quint64(bytes));
    put(out, utf8, size_t(bytes));
}

// The eight bytes are in the machine's own order, and readSlot() copies them back the same way;
// unlike a key, they do not sort.
template <typename Out>
void appendRealTo(Out& out, double value)
{
    put(out, char(Real));
    put(out, reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

void appendNull(QByteArray& out) { appendNullTo(out); }
void appendInt(QByteArray& out, qint64 value) { appendIntTo(out, value); }
void appendText(QByteArray& out, const char* utf8, int bytes) { appendTextTo(out, utf8, bytes); }
void appendReal(QByteArray& out, double value) { appendRealTo(out, value); }
void appendNull(std::string& out) { appendNullTo(out); }
void appendInt(std::string& out, qint64 value) { appendIntTo(out, value); }
void appendText(std::string& out, const char* utf8, int bytes) { appendTextTo(out, utf8, bytes); }
void appendReal(std::string& out, double value) { appendRealTo(out, value); }

// Since normalise() replaces null first, a null integer is packed as 0 and null text as a length
// of zero. Only an empty or invalid date is packed as Null.
void appendValue(QByteArray& out, FieldType type, const QVariant& value)
{
    const QVariant v = normalise(type, value);
    switch (type) {
    case FieldType::Text:
    case FieldType::LongText: {
        const QByteArray utf8 = v.toString().toUtf8();
        appendText(out, utf8.constData(), int(utf8.size()));
        return;
    }
    case FieldType::Integer: appendInt(out, v.toLongLong()); return;
    case FieldType::Flag: appendInt(out, v.toBool() ? 1 : 0); return;
    case FieldType::Date: {
        const QDate d = v.toDate();
        if (d.isValid())
            appendInt(out, d.toJulianDay());
        else
            appendNull(out);
        return;
    }
    case FieldType::Real: appendReal(out, v.toDouble()); return;
    }
}

namespace {

// Reads the value at p into s and moves p past it.
inline void readSlot(const char*& p, Slot& s)
{
    // Clears what an earlier read left, so fields that do not belong to this kind hold their
    // defaults.
    s = Slot{};
    s.kind = Kind(quint8(*p++));
    switch (s.kind) {
    case Null: break;
    case Int: s.i = unzigzag(readVarint(p)); break;
    case Text:
        s.bytes = int(readVarint(p));
        // The text is not copied: the slot is good only while the packed row stays alive and
        // unchanged.
        s.text = p;
        p += s.bytes;
        break;
    case Real:
        // A double may start at any offset in the row, so it is copied out instead of being read
        // through a cast pointer.
        std::memcpy(&s.r, p, sizeof s.r);
        p += sizeof s.r;
        break;
    }
}

// Moves p past the value at p without decoding it.
inline void skipSlot(const char*& p)
{
    switch (Kind(quint8(*p++))) {
    case Null: break;
    case Int: readVarint(p); break;
    case Text: {
        const qint64 bytes = qint64(readVarint(p));
        p += bytes;
        break;
    }
    case Real: p += sizeof(double); break;
    }
}

} // namespace

// Values have no offset table, so the cost grows with n. The row must hold more than n values, as
// its end is not checked.
Slot slot(const QByteArray& row, int n)
{
    const char* p = row.constData();
    for (int i = 0; i < n; ++i)
        skipSlot(p);
    Slot s;
    readSlot(p, s);
    return s;
}

// The packed kind can differ from the field type, so each pair has its own conversion. Null gives
// the same result as emptyValue(), text that is no number gives 0, and a real read as an integer
// loses its fraction. Text is handed out as packed, without trimming.
QVariant toVariant(const Slot& s, FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::LongText:
        switch (s.kind) {
        case Null: return QString();
        case Int: return QString::number(s.i);
        case Text: return QString::fromUtf8(s.text, s.bytes);
        case Real: return QString::number(s.r);
        }
        break;
    case FieldType::Integer:
        switch (s.kind) {
        case Null: return qlonglong(0);
        case Int: return qlonglong(s.i);
        case Text: return QString::fromUtf8(s.text, s.bytes).trimmed().toLongLong();
        case Real: return qlonglong(s.r);
        }
        break;
    case FieldType::Flag:
        switch (s.kind) {
        case Null: return false;
        case Int: return s.i != 0;
        // Goes through normalise() so that stored text and assigned text follow the same list of
        // false words.
        case Text: return normalise(FieldType::Flag, QString::fromUtf8(s.text, s.bytes));
        case Real: return s.r != 0;
        }
        break;
    case FieldType::Date:
        switch (s.kind) {
        case Null: return QDate();
        case Int: return QDate::fromJulianDay(s.i);
        case Text: return dateFromText(s.text, s.bytes);
        case Real: return QDate();
        }
        break;
    case FieldType::Real:
        switch (s.kind) {
        case Null: return 0.0;
        case Int: return double(s.i);
        case Text: return QString::fromUtf8(s.text, s.bytes).toDouble();
        case Real: return s.r;
        }
        break;
    }
    return {};
}

QVariant emptyValue(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::LongText: return QString();
    case FieldType::Integer: return qlonglong(0);
    case FieldType::Flag: return false;
    case FieldType::Date: return QDate();
    case FieldType::Real: return 0.0;
    }
    return {};
}

qsizetype cutPoint(const QString& text, int width)
{
    // The cut falls on the last boundary between whole characters at or before the width, never
    // inside a surrogate pair or a combining sequence (half a character is invalid UTF-8 in the
    // file, and a letter without its accent is another letter).
    if (text.size() <= width)
        return text.size();
    // In an "e" followed by a combining accent and an "x", width 1 falls between letter and
    // accent, so the cut moves back to 0 and the result is empty rather than a bare "e".
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(width);
    if (finder.isAtBoundary())
        return width;
    const qsizetype before = finder.toPreviousBoundary();
    return before < 0 ? 0 : before;
}

QVariant normalise(FieldType type, const QVariant& value, int width)
{
    if (!value.isValid() || value.isNull()) {
        // A null QString or QDate still carries its type; every null becomes the empty value.
        return emptyValue(type);
    }
    switch (type) {
    case FieldType::Text: {
        QString s = value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString();
        // Cutting comes before trimming, so spaces the cut leaves at the end go as well: "ab  cd"
        // at width 4 becomes "ab  " and then "ab".
        qsizetype end = width > 0 ? cutPoint(s, width) : s.size();
        while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
            --end;
        s.truncate(end);
        return s;
    }
    case FieldType::LongText: return value.toString();
    case FieldType::Integer: {
        // Spaces around the digits are accepted; text that is not a whole number gives 0.
        if (value.typeId() == QMetaType::QString)
            return value.toString().trimmed().toLongLong();
        return value.toLongLong();
    }
    case FieldType::Flag: {
        if (value.typeId() == QMetaType::QString) {
            // Any text outside this list counts as true, so "f" and " n " are false while "Y",
            // ".T." and "2" are true.
            const QString s = value.toString().trimmed().toUpper();
            return !(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("F") || s == QLatin1String("FALSE")
                     || s == QLatin1String("N") || s == QLatin1String(".F."));
        }
        return value.toBool();
    }
    case FieldType::Date: {
        switch (value.typeId()) {
        case QMetaType::QDate: return value.toDate();
        case QMetaType::QDateTime: return value.toDateTime().date();
        case QMetaType::QString: return QDate::fromString(value.toString().trimmed(), Qt::ISODate);
        default: return QDate();
        }
    }
    case FieldType::Real: return value.toDouble();
    }
    return value;
}

// Each finished value marks its own end, so keys of several fields can be appended one after
// another and sort by the first field, then the next. The prefix setting affects text only and
// belongs on the last field, since nothing would separate it from a value after it.
void appendKey(QByteArray& key, FieldType type, const QVariant& value, bool prefix)
{
    const QVariant v = normalise(type, value);
    switch (type) {
    case FieldType::Text:
    case FieldType::LongText: {
        const QByteArray utf8 = v.toString().toUtf8();
        appendTextKey(key, utf8.constData(), int(utf8.size()), prefix);
        return;
    }
    case FieldType::Integer: appendIntKey(key, v.toLongLong()); return;
    case FieldType::Flag: appendIntKey(key, v.toBool() ? 1 : 0); return;
    case FieldType::Date: {
        const QDate d = v.toDate();
        if (d.isValid())
            appendIntKey(key, d.toJulianDay());
        else
            key.append('\0');
        return;
    }
    case FieldType::Real: appendRealKey(key, v.toDouble()); return;
    }
}

// Skips the QVariant when the slot's kind fits the type; other pairs take the last line, so a null
// integer gets the key of 0. Text is keyed as packed: it equals the key made from a QVariant only
// if trailing spaces were removed before packing, as appendValue() does for Text.
void appendKey(QByteArray& key, const Slot& s, FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::LongText:
        if (s.kind == Text) {
            appendTextKey(key, s.text, s.bytes, false);
            return;
        }
        break;
    case FieldType::Integer:
    case FieldType::Flag:
        if (s.kind == Int) {
            // Every nonzero flag gets the key of 1, as the conversion through bool gives in the
            // other overload.
            appendIntKey(key, type == FieldType::Flag ? (s.i != 0) : s.i);
            return;
        }
        break;
    case FieldType::Date:
        if (s.kind == Null) {
            key.append('\0');
            return;
        }
        if (s.kind == Int) {
            appendIntKey(key, s.i);
            return;
        }
        break;
    case FieldType::Real:
        if (s.kind == Real) {
            appendRealKey(key, s.r);
            return;
        }
        break;
    }
    appendKey(key, type, toVariant(s, type));
}

} // namespace gw::rowcodec
