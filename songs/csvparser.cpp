/*
 * Turns the bytes of a song list into text and splits that text into records, one for each call of
 * next. CsvReader keeps its place in m_pos and its line in m_line between calls, so a caller loops
 * until next returns false and then asks problem() whether that was the end or a fault. A fault is
 * final: fail moves the place to the end and later calls return false.
 */
#include "songs/csvparser.h"

#include <QStringDecoder>

namespace gw {

namespace {

// Windows-1252 at 0x80..0x9F; 0 marks the five bytes the code page leaves undefined, which are
// kept as the control characters Latin-1 gives them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

QString fromWindows1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* dst = out.data();
    for (const char c : bytes) {
        // char may be signed, so the byte is made unsigned before it is compared or used as an
        // index. 0x80 becomes U+20AC, 0x81 has a 0 in the table and stays U+0081, and 0xE9 is
        // U+00E9 as in Latin-1.
        const auto b = static_cast<unsigned char>(c);
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            u = kCp1252High[b - 0x80];
        *dst++ = QChar(u);
    }
    return out;
}

QString decodeSongListText(const QByteArray& bytes, QString* encoding)
{
    QByteArrayView body(bytes);
    const bool bom = body.startsWith("\xEF\xBB\xBF");
    if (bom)
        body = body.sliced(3);
    // Stateless, so a sequence cut off at the end of the bytes counts as an error instead of being
    // held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding happens on this assignment, so hasError may only be asked after it. One invalid
    // byte, such as a lone 0xE9 before a comma, sends the whole text to Windows-1252.
    QString text = utf8.decode(body);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    if (encoding)
        *encoding = QStringLiteral("Windows-1252");
    return fromWindows1252(bytes);
}

CsvReader::CsvReader(const QString& text) : m_text(text) {}

// Returns false so that next can leave with it in one statement.
bool CsvReader::fail(Problem problem, int line)
{
    m_problem = problem;
    m_problemLine = line;
    m_pos = m_text.size();
    return false;
}

bool CsvReader::next(CsvRecord* record)
{
    if (m_problem != Problem::None)
        return false;
    const QChar* s = m_text.constData();
    const qsizetype n = m_text.size();
    // Blank lines hold no song.
    while (m_pos < n && (s[m_pos] == u'\r' || s[m_pos] == u'\n')) {
        // A CR followed by LF is not counted here, its LF is; so CR LF counts as one line and a
        // lone CR or LF as one too.
        if (s[m_pos] == u'\n' || m_pos + 1 >= n || s[m_pos + 1] != u'\n')
            ++m_line;
        ++m_pos;
    }
    if (m_pos >= n)
        return false;

    // Reached only when a record follows: at the end of the text the caller's record is left as it
    // was. After a problem it may hold the values read so far.
    record->values.clear();
    record->line = m_line;
    QString value;
    bool endOfRecord = false;
    while (!endOfRecord) {
        value.clear();
        // A quote opens a quoted value only as its first character; in 5" nail it is an ordinary
        // character. The text "a ""b"", c",d gives two values: a "b", c and d.
        if (m_pos < n && s[m_pos] == u'"') {
            const int startLine = m_line;
            ++m_pos;
            for (;;) {
                if (m_pos >= n)
                    return fail(Problem::UnterminatedQuote, startLine);
                const QChar c = s[m_pos];
                if (c == u'"') {
                    if (m_pos + 1 < n && s[m_pos + 1] == u'"') {
                        value.append(u'"');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                if (c.unicode() == 0)
                    return fail(Problem::NulCharacter, m_line);
                // Line breaks inside quotes stay in the value unchanged, but are counted so that
                // later records report the right line.
                if (c == u'\n' || (c == u'\r' && (m_pos + 1 >= n || s[m_pos + 1] != u'\n')))
                    ++m_line;
                value.append(c);
                ++m_pos;
                // Tested while reading, so an unclosed quote stops soon after the limit instead of
                // copying the rest of a large file.
                if (value.size() > kCsvMaxValueLength)
                    return fail(Problem::ValueTooLong, startLine);
            }
            // Anything between the closing quote and the next comma is kept, as spreadsheets do.
        }
        // Reads an unquoted value, or what follows a closing quote: "ab"cd gives abcd.
        const qsizetype start = m_pos;
        while (m_pos < n && s[m_pos] != u',' && s[m_pos] != u'\r' && s[m_pos] != u'\n') {
            if (s[m_pos].unicode() == 0)
                return fail(Problem::NulCharacter, m_line);
            ++m_pos;
        }
        if (m_pos > start)
            value.append(QStringView(s + start, m_pos - start));
        if (value.size() > kCsvMaxValueLength)
            return fail(Problem::ValueTooLong, m_line);
        record->values.append(value);
        // Each pass adds one value, and a comma always leads to another pass, so a text ending in
        // "a," gives two values, the second empty.
        if (m_pos >= n) {
            endOfRecord = true;
        } else if (s[m_pos] == u',') {
            ++m_pos;
        } else {
            // CR LF, LF or CR ends the record.
            if (s[m_pos] == u'\r' && m_pos + 1 < n && s[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
            endOfRecord = true;
        }
    }
    return true;
}

QString csvProblemText(CsvReader::Problem problem)
{
    switch (problem) {
    case CsvReader::Problem::UnterminatedQuote:
        return QStringLiteral("a value in double quotes that starts there is never closed");
    case CsvReader::Problem::NulCharacter:
        return QStringLiteral("it holds a NUL character, so the file is not a text file");
    case CsvReader::Problem::ValueTooLong:
        return QStringLiteral("it holds a value longer than 1,048,576 characters");
    case CsvReader::Problem::None:
        break;
    }
    return {};
}

// The quotes are put on even where the value does not need them: an empty value gives "", and say
// "hi" gives "say ""hi""". CsvReader reads the result back as the same value, unless it holds a
// NUL or exceeds the length limit.
QString csvQuoted(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out.append(u'"');
    for (const QChar c : value) {
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

} // namespace gw
