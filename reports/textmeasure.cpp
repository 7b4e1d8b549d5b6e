#include "reports/textmeasure.h"

#include "reports/layout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace gw::rpt {

namespace {

constexpr double kReferenceDpi = 1200;
constexpr double kScale = kReferenceDpi / 72.0;  // reference pixels per point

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

} // namespace

QFont makeFont(const FontSpec& style)
{
    QFont font(style.family);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // Unhinted outlines measure alike at every resolution: what fits on the preview fits on paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

MeasuredLine elideLine(const QFont& font, const QString& text, double width)
{
    const QFontMetricsF fm(font, referenceDevice());
    MeasuredLine line;
    line.text = fm.elidedText(text, Qt::ElideRight, width * kScale);
    line.width = fm.horizontalAdvance(line.text) / kScale;
    return line;
}

MeasuredText measureText(const QFont& font, const QString& text, double width, bool wrap)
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
        if (!wrap) {
            const double w = fm.horizontalAdvance(para);
            if (w <= pixelWidth)
                out.lines.append({para, w / kScale});
            else
                out.lines.append(elideLine(font, para, width));
            continue;
        }
        // Most texts fit their box on one line; only longer ones need breaking.
        const double natural = fm.horizontalAdvance(para);
        if (natural <= pixelWidth) {
            const QString piece = withoutTrailingSpace(para);
            out.lines.append({piece, (piece.size() == para.size() ? natural : fm.horizontalAdvance(piece)) / kScale});
            continue;
        }
        QTextLayout layout(para, font, referenceDevice());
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
            const QString piece = withoutTrailingSpace(para.mid(line.textStart(), line.textLength()));
            out.lines.append({piece, fm.horizontalAdvance(piece) / kScale});
        }
        layout.endLayout();
    }
    return out;
}

} // namespace gw::rpt
