// Text as a reader of the PDF finds it: words without ligatures, paragraphs wider than text
// shaping can measure at once, scripts in real fonts, and a word in the log for characters no
// installed font has.

#include "reportstest.h"

#include "reports/layout.h"
#include "reports/reportrenderer.h"
#include "reports/textmeasure.h"

#include "support/workfolder.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace gw::rpt;

namespace {

constexpr double kReferencePixelsPerPoint = 1200.0 / 72.0;
constexpr double kShapingLimit = 33554432.0;  // 2^25 pixels: beyond it a paragraph's advance overflows

ReportRenderer shippedRenderer(const QString& name)
{
    ReportRenderer renderer;
    renderer.setLayout(gwtest::shippedLayout(name));
    return renderer;
}

// Words w000001 w000002 ... as one paragraph.
QString numberedWords(int count)
{
    QString text;
    text.reserve(count * 8);
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += QLatin1Char(' ');
        text += QStringLiteral("w%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    return text;
}

// The paragraph's width at the measuring resolution, added up word by word.
double referenceWidth(const QFont& font, const QString& text)
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(int(1200 / 0.0254 + 0.5));
    device.setDotsPerMeterY(int(1200 / 0.0254 + 0.5));
    const QFontMetricsF fm(font, &device);
    double width = 0;
    for (const QString& word : text.split(QLatin1Char(' ')))
        width += fm.horizontalAdvance(word + QLatin1Char(' '));
    return width;
}

// The pdffonts table: the font names, one per row.
QStringList pdfFontNames(const QString& pdf)
{
    const QString out = gwtest::runTool("pdffonts", {pdf}).out;
    QStringList names;
    for (const QString& row : out.split('\n', Qt::SkipEmptyParts).mid(2))
        names << row.section(' ', 0, 0);
    return names;
}

// Collects what the program writes to its log while it lives.
class LogCapture {
public:
    LogCapture()
    {
        QMutexLocker lock(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList warnings() const
    {
        QMutexLocker lock(&mutex());
        return m_warnings;
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QMutexLocker lock(&mutex());
        if (current() && type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("gigwright.reports"))
            current()->m_warnings.append(message);
    }
    QtMessageHandler m_previous = nullptr;
    QStringList m_warnings;
};

} // namespace

TEST(PdfText, WordsWithLetterPairsReadBackWithoutLigatures)
{
    gwtest::WorkFolder folder;
    const QStringList titles = {"Shuffle", "Office Affair", "Fifty Flights", "Waffle Iron Blues"};
    QString error;
    ASSERT_TRUE(shippedRenderer("rptSetlist").renderPdf(gwtest::setlistRows(titles), folder.file("set.pdf"), &error))
        << error.toStdString();
    const QString text = gwtest::pdfText(folder.file("set.pdf"));
    for (const QString& title : titles)
        EXPECT_TRUE(text.contains(title)) << title.toStdString() << " is not found in:\n" << text.toStdString();
    for (const QChar ligature : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04)})
        EXPECT_FALSE(text.contains(ligature)) << text.toStdString();
}

TEST(PdfText, AParagraphWiderThanShapingCanMeasureWrapsAndKeepsEveryWord)
{
    const QString paragraph = numberedWords(40000);
    FontSpec face;
    face.family = QStringLiteral("DejaVu Sans Mono");
    face.size = 12;
    const QFont font = makeFont(face);
    ASSERT_GT(referenceWidth(font, paragraph), kShapingLimit);

    // Measured: every word on some line, in order, and no line wider than the box.
    const MeasuredText measured = measureText(font, paragraph, 500, true);
    QStringList lines;
    for (const MeasuredLine& line : measured.lines) {
        EXPECT_LE(line.width, 500.01) << line.text.toStdString();
        lines << line.text;
    }
    EXPECT_GT(lines.size(), 1000);
    EXPECT_EQ(lines.join(' '), paragraph);

    // Without wrapping the one line is cut with "…" within its width.
    const MeasuredText cut = measureText(font, paragraph, 500, false);
    ASSERT_EQ(cut.lines.size(), 1);
    EXPECT_TRUE(cut.lines[0].text.startsWith("w000001 w000002"));
    EXPECT_TRUE(cut.lines[0].text.endsWith(QChar(0x2026)));
    EXPECT_LE(cut.lines[0].width, 500.01);

    // Printed as a song text: a reader finds every word, in order.
    gwtest::WorkFolder folder;
    TableDataSet data({"songtitle", "lyrics_txt"});
    data.addRow({"The Longest Song", paragraph});
    QString error;
    ASSERT_TRUE(shippedRenderer("rptlyrics").renderPdf(data, folder.file("long.pdf"), &error)) << error.toStdString();
    const QStringList words = gwtest::pdfText(folder.file("long.pdf")).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    QStringList found;
    for (const QString& w : words)
        if (w.size() == 7 && w.startsWith('w'))
            found << w;
    EXPECT_EQ(found.size(), 40000);
    EXPECT_EQ(found.join(' '), paragraph);
}

TEST(PdfText, ThaiAndDevanagariPrintInFontsThatHaveThem)
{
    gwtest::WorkFolder folder;
    auto fontsOf = [&](const QString& title) {
        const QString pdf = folder.file(QStringLiteral("set%1.pdf").arg(qHash(title)));
        QString error;
        EXPECT_TRUE(shippedRenderer("rptSetlist").renderPdf(gwtest::setlistRows({title}), pdf, &error))
            << error.toStdString();
        return pdfFontNames(pdf);
    };
    // What a set list in Latin letters only embeds; a script of its own needs a font beyond these.
    const QStringList latin = fontsOf("Harbour Lights");
    ASSERT_FALSE(latin.isEmpty());
    const QString thai = QString::fromUtf8("สวัสดีตอนเช้า");
    const QString devanagari = QString::fromUtf8("नमस्ते दुनिया");
    LogCapture log;
    for (const QString& title : {thai, devanagari}) {
        QStringList extra = fontsOf(title);
        for (const QString& f : latin)
            extra.removeAll(f);
        EXPECT_FALSE(extra.isEmpty()) << title.toStdString() << " printed in " << fontsOf(title).join(", ").toStdString();
    }
    const QString pdf = folder.file(QStringLiteral("set%1.pdf").arg(qHash(thai)));
    EXPECT_TRUE(gwtest::pdfText(pdf).contains(thai)) << gwtest::pdfText(pdf).toStdString();
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join('\n').toStdString();
}

TEST(PdfText, ACharacterNoFontHasIsNamedInTheLog)
{
    // U+0378 is not assigned to any character; U+10FFFD is private to whoever uses it.
    const QString title = QString::fromUtf8("Song ") + QChar(0x0378) + QStringLiteral(" and ") + QString::fromUcs4(U"\U0010FFFD");
    LogCapture log;
    const RenderedReport report = gwtest::paginate(gwtest::shippedLayout("rptSetlist"),
                                                   gwtest::setlistRows({title, title, "Harbour Lights"}));
    ASSERT_EQ(report.pageCount(), 1);
    const QStringList warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();  // once per character, not per row
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("no installed font can print the character U+0378 of \"") + title
                                     + "\" (font DejaVu Sans); it prints as a box or not at all"))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("rptSetlist.gwr line ")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains("U+10FFFD")) << warnings[1].toStdString();

    EXPECT_EQ(missingCharacters(makeFont(FontSpec()), QStringLiteral("Plain words, \t tabs\u00a0and\u200d joiners")),
              QList<char32_t>());
}

// Emoji print in outlines a PDF can hold; one that only a font of colour bitmaps has would print
// as nothing, so the log names it.
TEST(PdfText, EmojiPrintInOutlinesAndOnesThatCannotAreNamedInTheLog)
{
    gwtest::WorkFolder folder;
    const QString party = QStringLiteral("Party Time ") + QString::fromUcs4(U"\U0001F389");
    const QString melting = QStringLiteral("Heat Wave ") + QString::fromUcs4(U"\U0001FAE0");
    LogCapture log;
    QString error;
    ASSERT_TRUE(shippedRenderer("rptSetlist").renderPdf(gwtest::setlistRows({party}), folder.file("party.pdf"), &error))
        << error.toStdString();
    EXPECT_TRUE(pdfFontNames(folder.file("party.pdf")).contains("Symbola"))
        << pdfFontNames(folder.file("party.pdf")).join(", ").toStdString();
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join('\n').toStdString();

    ASSERT_TRUE(shippedRenderer("rptSetlist").renderPdf(gwtest::setlistRows({melting}), folder.file("heat.pdf"), &error))
        << error.toStdString();
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join('\n').toStdString();
    EXPECT_TRUE(log.warnings()[0].contains("no installed font can print the character U+1FAE0 of \"" + melting + "\""))
        << log.warnings()[0].toStdString();
}

// Measurements are kept for the later passes of a layout; a kept one must answer only for the
// same font, text, width and wrapping. Each case is measured twice in a row, in both orders.
TEST(PdfText, AKeptMeasurementAnswersOnlyForItsOwnFontTextAndBox)
{
    FontSpec plain;
    plain.size = 10;
    FontSpec bold = plain;
    bold.bold = true;
    FontSpec larger = plain;
    larger.size = 14;
    const QString text = QStringLiteral("Harbour Lights and the Midnight Special");
    struct Case {
        QFont font;
        double width;
        bool wrap;
    };
    const Case cases[] = {
        {makeFont(plain), 400, true}, {makeFont(bold), 400, true},  {makeFont(larger), 400, true},
        {makeFont(plain), 60, true},  {makeFont(plain), 60, false}, {makeFont(larger), 60, true},
    };
    QList<MeasuredText> first;
    for (const Case& c : cases)
        first.append(measureText(c.font, text, c.width, c.wrap));
    // Every case measures differently from the others, so a mixed-up answer would show.
    for (int i = 0; i < first.size(); ++i)
        for (int j = i + 1; j < first.size(); ++j) {
            const bool same = first[i].lines.size() == first[j].lines.size()
                              && first[i].lines[0].width == first[j].lines[0].width
                              && first[i].lines[0].text == first[j].lines[0].text
                              && first[i].lineHeight == first[j].lineHeight;
            EXPECT_FALSE(same) << "cases " << i << " and " << j;
        }
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < int(std::size(cases)); ++k) {
            const int i = round == 0 ? k : int(std::size(cases)) - 1 - k;
            const MeasuredText again = measureText(cases[i].font, text, cases[i].width, cases[i].wrap);
            ASSERT_EQ(again.lines.size(), first[i].lines.size()) << "case " << i;
            for (int l = 0; l < again.lines.size(); ++l) {
                EXPECT_EQ(again.lines[l].text, first[i].lines[l].text) << "case " << i;
                EXPECT_DOUBLE_EQ(again.lines[l].width, first[i].lines[l].width) << "case " << i;
            }
            EXPECT_DOUBLE_EQ(again.lineHeight, first[i].lineHeight) << "case " << i;
        }
}
