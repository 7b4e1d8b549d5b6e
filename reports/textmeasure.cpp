#include "reports/textmeasure.h"

#include "reports/layout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <optional>

namespace gw::rpt {

namespace {

constexpr double kReferenceDpi = 1200;
constexpr double kScale = kReferenceDpi / 72.0;  // reference pixels per point
// Characters measured at once: at the largest size even the widest glyphs stay far below the
// 2^25 reference pixels that text shaping can hold.
constexpr qsizetype kPieceLength = 256;

QPaintDevice* referenceDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dpm = int(kReferenceDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

QString expandTabs(const QString& paragraph)
{
    if (!paragraph.contains(QLatin1Char('\t')))
        return paragraph;
    QString out;
    for (const QChar c : paragraph) {
        if (c == QLatin1Char('\t')) {
            do
                out += QLatin1Char(' ');
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

QStringList paragraphs(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

QString withoutTrailingSpace(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    s.truncate(n);
    return s;
}

// The lines of one text as breaking gives them, each as laid out (trailing blanks included).
QList<QString> breakIntoLines(const QFont& font, const QString& text, double pixelWidth)
{
    QList<QString> lines;
    QTextLayout layout(text, font, referenceDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(pixelWidth);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

// Where the next piece of a long paragraph ends: after a blank in its second half if it has
// one, never between the two halves of a surrogate pair.
qsizetype pieceEnd(const QString& para, qsizetype from)
{
    qsizetype end = from + kPieceLength;
    if (end >= para.size())
        return para.size();
    for (qsizetype i = end; i > from + kPieceLength / 2; --i) {
        if (para.at(i - 1).isSpace())
            return i;
    }
    if (para.at(end - 1).isHighSurrogate())
        --end;
    return end;
}

// Breaks a paragraph into lines piece by piece. Text shaping keeps a whole paragraph's width in
// a 32-bit fixed-point number, which a paragraph wider than 2^25 reference pixels overflows:
// each piece stays far below that. The last line of a piece may go on in the next one, so it is
// laid out again at the start of the next piece; the result is the same as breaking the whole.
void wrapParagraph(const QFont& font, const QFontMetricsF& fm, const QString& para, double pixelWidth,
                   QList<MeasuredLine>* out)
{
    QString carried;
    qsizetype pos = 0;
    while (pos < para.size()) {
        const qsizetype end = pieceEnd(para, pos);
        const QString piece = carried + para.mid(pos, end - pos);
        pos = end;
        QList<QString> lines = breakIntoLines(font, piece, pixelWidth);
        if (lines.isEmpty())
            lines.append(piece);  // never lose text, whatever the layout made of it
        carried.clear();
        if (pos < para.size())
            carried = lines.takeLast();
        for (const QString& l : std::as_const(lines)) {
            const QString text = withoutTrailingSpace(l);
            out->append({text, fm.horizontalAdvance(text) / kScale});
        }
    }
}

// Whether a character the font itself lacks prints through a fallback font: it must reach a
// real glyph (not the empty box) with an outline. A font of colour bitmaps only, as emoji fonts
// often are, has no outline, and a PDF shows nothing of it. Answers are kept per font and
// character, since the same few characters come again and again.
bool printableByFallback(const QFont& font, char32_t c)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString key = font.key() + QLatin1Char('|') + QString::number(uint(c));
    {
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return it.value();
    }
    const char32_t chars[] = {c};
    QTextLayout layout(QString::fromUcs4(chars, 1), font, referenceDevice());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    bool printable = false;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph != 0 && !raw.pathForGlyph(glyph).isEmpty())
                printable = true;
    }
    QMutexLocker lock(&mutex);
    known.insert(key, printable);
    return printable;
}

} // namespace

QFont makeFont(const FontSpec& style)
{
    QFont font(style.family);
    // Characters the font lacks come from the system's fallback fonts, except emoji: the usual
    // fallback for them has colour bitmaps only, which a PDF cannot hold (they would print as
    // nothing), so a font that draws them in outlines comes first.
    font.setFamilies({style.family, QStringLiteral("Symbola")});
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // Unhinted outlines measure alike at every resolution: what fits on the preview fits on paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    // A spacing of exactly 100 % changes no advance but makes the shaper leave out ligatures
    // ("ffl" stays three letters), so that a reader searching the PDF's text finds the words.
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    // Resolved for the measuring resolution, so that measuring it again and again reuses the
    // font engine this font found the first time (a font made for another resolution makes a
    // copy of itself for each measurement, and looks its engine up anew each time). Painting
    // resolves it for the device it paints on, by its point size, as before.
    return QFont(font, referenceDevice());
}

MeasuredLine elideLine(const QFont& font, const QString& text, double width)
{
    const QFontMetricsF fm(font, referenceDevice());
    // Only the start of a long text can show; measuring all of it at once could overflow the
    // advance, so it is measured piece by piece up to where it is wide enough to be cut.
    const double pixelWidth = width * kScale;
    QString shown = text;
    if (text.size() > kPieceLength) {
        double reached = 0;
        qsizetype end = 0;
        while (end < text.size() && reached <= pixelWidth) {
            const qsizetype from = end;
            end = qMin(text.size(), end + kPieceLength);
            if (end < text.size() && text.at(end - 1).isHighSurrogate())
                --end;
            reached += fm.horizontalAdvance(text.mid(from, end - from));
        }
        if (end < text.size())
            shown = text.left(end) + QStringLiteral("\u2026");
    }
    MeasuredLine line;
    line.text = fm.elidedText(shown, Qt::ElideRight, pixelWidth);
    line.width = fm.horizontalAdvance(line.text) / kScale;
    return line;
}

namespace {

MeasuredText measureAnew(const QFont& font, const QString& text, double width, bool wrap)
{
    const QFontMetricsF fm(font, referenceDevice());
    MeasuredText out;
    out.lineHeight = qMax(0.1, fm.lineSpacing() / kScale);
    out.ascent = fm.ascent() / kScale;
    const double pixelWidth = qMax(1.0, width * kScale);
    for (const QString& raw : paragraphs(text)) {
        const QString para = expandTabs(raw);
        if (para.isEmpty()) {
            out.lines.append(MeasuredLine());
            continue;
        }
        const bool isShort = para.size() <= kPieceLength;
        if (!wrap) {
            const double w = isShort ? fm.horizontalAdvance(para) : pixelWidth + 1;
            if (w <= pixelWidth)
                out.lines.append({para, w / kScale});
            else
                out.lines.append(elideLine(font, para, width));
            continue;
        }
        // Most texts fit their box on one line; only longer ones need breaking.
        if (isShort) {
            const double natural = fm.horizontalAdvance(para);
            if (natural <= pixelWidth) {
                const QString piece = withoutTrailingSpace(para);
                out.lines.append({piece, (piece.size() == para.size() ? natural : fm.horizontalAdvance(piece)) / kScale});
                continue;
            }
        }
        wrapParagraph(font, fm, para, pixelWidth, &out.lines);
    }
    return out;
}

QList<char32_t> missingAnew(const QFont& font, const QString& text)
{
    QList<char32_t> missing;
    std::optional<QRawFont> primary;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x21 || c == 0x7F)
            continue;  // blanks and controls show nothing
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            continue;
        default:
            break;
        }
        if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF))
            continue;  // variation selectors only choose between forms of the character before
        // The font as the measuring resolution resolves it: the same font engine that measures
        // the text answers here, where the font as created would load one more for the screen's
        // resolution (which characters a font holds does not depend on the size).
        if (!primary)
            primary.emplace(QRawFont::fromFont(QFont(font, referenceDevice())));
        if (primary->supportsCharacter(c) || missing.contains(c))
            continue;
        if (!printableByFallback(font, c))
            missing.append(c);
    }
    return missing;
}

// A report that prints its page count is laid out twice or more, with the same texts in the same
// boxes each time: the later passes find the measurements and the missing-glyph answers of the
// first one here instead of shaping every text again. The answers depend only on the key, so a
// kept one is the one that measuring again would give. Kept per thread, and emptied when full so
// that a report of many thousand rows does not keep all of its texts.
constexpr qsizetype kCacheLimit = 8192;

struct MeasureKey {
    QFont font;
    QString text;
    double width;
    bool wrap;
    bool operator==(const MeasureKey& o) const
    {
        return width == o.width && wrap == o.wrap && text == o.text && font == o.font;
    }
};

size_t qHash(const MeasureKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text, k.width, k.wrap);
}

template <typename Key, typename Value, typename Make>
const Value& kept(QHash<Key, Value>& cache, const Key& key, Make make)
{
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        if (cache.size() >= kCacheLimit)
            cache.clear();
        it = cache.insert(key, make());
    }
    return it.value();
}

} // namespace

MeasuredText measureText(const QFont& font, const QString& text, double width, bool wrap)
{
    thread_local QHash<MeasureKey, MeasuredText> cache;
    return kept(cache, MeasureKey{font, text, width, wrap}, [&] { return measureAnew(font, text, width, wrap); });
}

QList<char32_t> missingCharacters(const QFont& font, const QString& text)
{
    thread_local QHash<MeasureKey, QList<char32_t>> cache;
    return kept(cache, MeasureKey{font, text, 0, false}, [&] { return missingAnew(font, text); });
}

} // namespace gw::rpt
