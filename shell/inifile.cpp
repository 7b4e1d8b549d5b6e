#include "shell/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace gw::ini {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Line {
    QString text;
    QString end;  // the line's own terminator ("\r\n", "\n", "\r" or "" for a last line without one)
};

std::vector<Line> splitLines(const QString& text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            ++i;
        Line line{text.mid(start, i - start), {}};
        if (i < n) {
            const qsizetype endLength = (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? 2 : 1;
            line.end = text.mid(i, endLength);
            i += endLength;
        }
        lines.push_back(line);
        start = i;
    }
    return lines;
}

QString joinLines(const std::vector<Line>& lines)
{
    QString out;
    for (const auto& line : lines)
        out += line.text + line.end;
    return out;
}

// Blanks, and the byte order mark an editor may put in front of the first line.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0xFEFF);
}

// Only ASCII blanks: bytes such as 0xA0 are data in a single-byte file, not white space.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The section a line opens, or a null string when it is no section line.
QString sectionOf(const QString& lineText)
{
    const QString t = trimBlanks(lineText);
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    const QString name = trimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return name.isNull() ? QStringLiteral("") : name;
}

// The key of a key line, or a null string for anything else (blank lines, comments, text).
QString keyOf(const QString& lineText)
{
    const QString t = trimBlanks(lineText);
    if (t.startsWith(QLatin1Char(';')))
        return {};
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    return trimBlanks(t.left(eq));
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first line of the section, or -1.
qsizetype findSection(const std::vector<Line>& lines, const QString& section)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines[i].text);
        if (!s.isNull() && sameName(s, section))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

// One past the last line of the section that starts at index start.
qsizetype sectionEnd(const std::vector<Line>& lines, qsizetype start)
{
    qsizetype i = start + 1;
    while (i < static_cast<qsizetype>(lines.size()) && sectionOf(lines[i].text).isNull())
        ++i;
    return i;
}

QString stripQuotes(const QString& v)
{
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

} // namespace

QString readValue(const QString& text, const QString& section, const QString& key)
{
    const auto lines = splitLines(text);
    const qsizetype start = findSection(lines, section);
    if (start < 0)
        return {};
    const qsizetype end = sectionEnd(lines, start);
    for (qsizetype i = start + 1; i < end; ++i) {
        const QString k = keyOf(lines[i].text);
        if (!k.isNull() && sameName(k, key)) {
            const QString& t = lines[i].text;
            const QString value = stripQuotes(trimBlanks(t.mid(t.indexOf(QLatin1Char('=')) + 1)));
            return value.isNull() ? QStringLiteral("") : value;
        }
    }
    return {};
}

QString writeValue(const QString& text, const QString& section, const QString& key, const QString& value)
{
    auto lines = splitLines(text);
    const QString keyLine = key + QLatin1Char('=') + value;
    const qsizetype start = findSection(lines, section);
    if (start < 0) {
        if (!lines.empty() && lines.back().end.isEmpty())
            lines.back().end = kCrLf;
        lines.push_back({QLatin1Char('[') + section + QLatin1Char(']'), kCrLf});
        lines.push_back({keyLine, kCrLf});
        return joinLines(lines);
    }
    const qsizetype end = sectionEnd(lines, start);
    qsizetype lastFilled = start;
    for (qsizetype i = start + 1; i < end; ++i) {
        const QString k = keyOf(lines[i].text);
        if (!k.isNull() && sameName(k, key)) {
            lines[i].text = keyLine;
            return joinLines(lines);
        }
        if (!trimBlanks(lines[i].text).isEmpty())
            lastFilled = i;
    }
    if (lines[lastFilled].end.isEmpty())
        lines[lastFilled].end = kCrLf;
    lines.insert(lines.begin() + lastFilled + 1, Line{keyLine, kCrLf});
    return joinLines(lines);
}

QString findOnDisk(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QDir dir = info.dir();
    const QString name = info.fileName();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (sameName(entry, name))
            return dir.filePath(entry);
    return {};
}

bool readText(const QString& path, QString* text, Charset* charset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // Invalid sequences would come back as replacement characters: then the bytes are not UTF-8.
    const QString utf8 = QString::fromUtf8(bytes);
    if (utf8.toUtf8() == bytes) {
        *text = utf8;
        *charset = Charset::Utf8;
    } else {
        *text = QString::fromLatin1(bytes);
        *charset = Charset::Latin1;
    }
    return true;
}

bool writeText(const QString& path, const QString& text, Charset charset)
{
    if (charset == Charset::Latin1)
        for (const QChar c : text)
            if (c.unicode() > 0xFF)
                return false;
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        return false;
    QSaveFile file(path);
    // A folder that allows no new files still lets an existing writable file be rewritten.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(charset == Charset::Utf8 ? text.toUtf8() : text.toLatin1()) < 0) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool createText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.close();
        file.remove();
        return false;
    }
    return true;
}

} // namespace gw::ini
