// Song sheets: a chord sheet typed into the fixed-pitch editor comes back byte for byte after a
// save and a reload, and its chords stand over the same letters in the PDF made through
// rptlyrics (read back with pdftotext -layout); the sheet prints the text as last stored; a
// song never stored prints nothing but the no-records message.

#include "songdetailstest.h"

#include "core/globals.h"
#include "libs/cmdbase.h"
#include "libs/gigkit.h"
#include "libs/messages.h"
#include "reports/reportrenderer.h"
#include "support/screenshots.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace songstest;

namespace {

// Chords over lyrics, lined up by blanks; a tab line; trailing blanks and a blank line inside.
const QString kSheet = QStringLiteral(
    "Intro:  G   D/F#  Em7   Cadd9\n"
    "\n"
    "G            D/F#          Em7\n"
    "  Well I walked along the river   \n"
    "        C          G/B     Am7  D\n"
    "Till the morning found me standing\n"
    "\n"
    "e|-----0---2---3---|\n"
    "B|---3---3---3-----|\n");

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The line of the text that contains the piece.
QString lineWith(const QString& text, const QString& piece)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(piece))
            return line;
    return {};
}

// A word as pdftotext -bbox finds it on the page.
struct PrintedWord {
    double x0 = 0, x1 = 0, y = 0;
    QString text;
    double width() const { return x1 - x0; }
};
struct PrintedLine {
    QList<PrintedWord> words;
    QStringList texts() const
    {
        QStringList out;
        for (const PrintedWord& w : words)
            out << w.text;
        return out;
    }
};

// The words of the PDF with their positions, gathered into lines (same top), left to right.
QList<PrintedLine> printedLines(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re"));
    QList<PrintedLine> lines;
    double lastY = -1;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        PrintedWord w{m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(), m.captured(4)};
        if (lines.isEmpty() || qAbs(w.y - lastY) > 0.5)
            lines.append(PrintedLine{});
        lines.last().words.append(w);
        lastY = w.y;
    }
    for (PrintedLine& l : lines)
        std::sort(l.words.begin(), l.words.end(), [](const PrintedWord& a, const PrintedWord& b) { return a.x0 < b.x0; });
    return lines;
}

// The words of a line of the sheet with the column each starts in.
struct SheetWord {
    QString text;
    int column = 0;
};
QList<SheetWord> sheetWordsOf(const QString& line)
{
    QList<SheetWord> out;
    for (int i = 0; i < line.size();) {
        if (line[i] == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        int j = i;
        while (j < line.size() && line[j] != QLatin1Char(' '))
            ++j;
        out.append({line.mid(i, j - i), i});
        i = j;
    }
    return out;
}

class SongPrint : public SongDetailsTest {
protected:
    void SetUp() override
    {
        SongDetailsTest::SetUp();
        addSongs({{"River Song"}});
    }
    QPlainTextEdit* typeSheet(gw::frmsongdetails& w, gw::SongText text, const QString& sheet)
    {
        w.pageframe()->setCurrentIndex(text == gw::SongText::Tab ? 3 : text == gw::SongText::Lyrics ? 2 : 1);
        auto* e = reinterpret_cast<QPlainTextEdit*>(w.editor(text));
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        // Typed line by line, as a user types: blanks, the line breaks with Enter.
        const QStringList lines = sheet.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QTest::keyClicks(e, lines[i]);
            if (i + 1 < lines.size())
                QTest::keyClick(e, Qt::Key_Return);
        }
        return e;
    }
};

} // namespace

TEST_F(SongPrint, AChordSheetRoundTripsByteExactThroughSaveAndReload)
{
    {
        DetailsCaller caller;
        ASSERT_TRUE(caller.position(1));
        auto w = openDetails(caller);
        QPlainTextEdit* e = typeSheet(*w, gw::SongText::Tab, kSheet);
        EXPECT_EQ(e->toPlainText(), kSheet);
        EXPECT_TRUE(QFontInfo(e->font()).fixedPitch());
        w->cmdSave()->click();
        EXPECT_TRUE(w->plChangesMade());
        w->close();
    }
    const QStringList stored = column("SELECT tab_txt FROM tblSongs WHERE pksongid = 1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toUtf8(), kSheet.toUtf8());

    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    EXPECT_EQ(w->editor(gw::SongText::Tab)->toPlainText().toUtf8(), kSheet.toUtf8());
    EXPECT_FALSE(caller.songs()->hasPendingChanges());
    w->close();
}

TEST_F(SongPrint, TheChordSheetPrintsAlignedInThePdfOfRptlyrics)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    typeSheet(*w, gw::SongText::Tab, kSheet);
    w->cmdSave()->click();
    const QString pdf = folder.file("sheet.pdf");
    dialogs->answerFile(pdf);
    w->pageframe()->widget(3)->findChild<gw::cmdbase*>("cmdPDF")->click();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(opened, QStringList{pdf});  // opened in the default viewer

    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("River Song"));
    // For a reviewer: the sheet and what pdftotext read from it.
    QFile::remove(gwtest::screenshotFolder() + "/songsheet-chords.pdf");
    QFile::copy(pdf, gwtest::screenshotFolder() + "/songsheet-chords.pdf");
    gwtest::writeAll(gwtest::screenshotFolder() + "/songsheet-chords.txt", text.toUtf8());
    // The page as text: the chords stand over the words they stood over in the editor.
    const QString chords = lineWith(text, "D/F#          Em7");
    const QString words = lineWith(text, "Well I walked along the river");
    ASSERT_FALSE(chords.isEmpty()) << text;
    ASSERT_FALSE(words.isEmpty()) << text;
    const QString sheetChords = lineWith(kSheet, "D/F#          Em7");
    const QString sheetWords = lineWith(kSheet, "Well I walked");
    const int shift = int(chords.indexOf(QLatin1Char('G'))) - int(sheetChords.indexOf(QLatin1Char('G')));
    for (const char* chord : {"D/F#", "Em7"})
        EXPECT_EQ(chords.indexOf(QLatin1String(chord)), sheetChords.indexOf(QLatin1String(chord)) + shift) << chord;
    for (const char* word : {"Well", "walked", "river"})
        EXPECT_EQ(words.indexOf(QLatin1String(word)), sheetWords.indexOf(QLatin1String(word)) + shift) << word;
    EXPECT_EQ(lineWith(text, "e|-----0").indexOf(QLatin1String("e|")), shift);
    EXPECT_EQ(lineWith(text, "B|---3").indexOf(QLatin1String("B|")), shift);

    // Exactly: the text as text guesses its columns from the gaps, so every word of the sheet is
    // also found by its printed position, which must be its column in the editor times the width
    // of one character of the fixed-pitch font.
    const QList<PrintedLine> lines = printedLines(pdf);
    const PrintedLine* first = nullptr;
    for (const PrintedLine& l : lines)
        if (l.texts() == QStringList{"G", "D/F#", "Em7"})
            first = &l;
    ASSERT_NE(first, nullptr);
    const double left = first->words[0].x0;
    const double cell = first->words[1].width() / 4;  // D/F#
    ASSERT_GT(cell, 1.0);
    for (const QString& sheetLine : kSheet.split(QLatin1Char('\n'))) {
        const QList<SheetWord> expected = sheetWordsOf(sheetLine);
        if (expected.isEmpty())
            continue;
        SCOPED_TRACE(sheetLine.toStdString());
        QStringList texts;
        for (const SheetWord& e : expected)
            texts << e.text;
        const PrintedLine* printed = nullptr;
        for (const PrintedLine& l : lines)
            if (l.texts() == texts)
                printed = &l;
        ASSERT_NE(printed, nullptr);
        for (int i = 0; i < expected.size(); ++i) {
            const double column = (printed->words[i].x0 - left) / cell;
            EXPECT_NEAR(column, expected[i].column, 0.05) << expected[i].text.toStdString();
        }
    }
    w->close();
}

TEST_F(SongPrint, EachPagePrintsItsOwnTextAsLastStored)
{
    sql("UPDATE tblSongs SET notes = 'Stored notes', lyrics_txt = 'Stored lyrics', tab_txt = 'Stored tab' "
        "WHERE pksongid = 1");
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    // An edit not yet saved is not printed.
    typeSheet(*w, gw::SongText::Lyrics, "Unsaved lyrics");
    struct Case {
        int page;
        const char* expected;
    };
    for (const Case& c : {Case{1, "Stored notes"}, Case{2, "Stored lyrics"}, Case{3, "Stored tab"}}) {
        SCOPED_TRACE(c.expected);
        const QString pdf = folder.file(QStringLiteral("page%1.pdf").arg(c.page));
        dialogs->answerFile(pdf);
        w->pageframe()->widget(c.page)->findChild<gw::cmdbase*>("cmdPDF")->click();
        ASSERT_TRUE(QFileInfo::exists(pdf));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text;
        EXPECT_FALSE(text.contains("Unsaved")) << text;
    }
    EXPECT_FALSE(caller.ws().isOpen("tmpPrint"));
    caller.songs()->revertAll();
    w->close();
}

TEST_F(SongPrint, ASongNeverStoredPrintsNoRecordsMessage)
{
    sql("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 1)");
    DetailsCaller caller;
    caller.add();
    caller.songs()->setValue("songtitle", "Not stored");
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(2);
    w->pageframe()->widget(2)->findChild<gw::cmdbase*>("cmdPrint")->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    gwtest::expectMessage(dialogs->messages()[0], "No matching records found.", "No Matching Records",
                          gw::MsgIcon::Information, gw::MsgButtons::Ok);
    EXPECT_TRUE(caller.songs()->isAdded());
    caller.songs()->revertAll();
    w->close();
}

namespace {

// Takes the preview's pages instead of showing them.
class RecordingPresenter : public gw::rpt::ReportPresenter {
public:
    explicit RecordingPresenter(QList<gw::rpt::RenderedReport>* shown) : m_shown(shown) {}
    bool preview(const gw::rpt::RenderedReport& report, QString*) override
    {
        m_shown->append(report);
        return true;
    }
    bool print(const gw::rpt::RenderedReport&, QString*, bool*) override { return false; }

private:
    QList<gw::rpt::RenderedReport>* m_shown;
};

} // namespace

TEST_F(SongPrint, PrintShowsTheStoredSheetInThePreviewWithItsLinesAsTyped)
{
    QList<gw::rpt::RenderedReport> shown;
    auto previous = gw::rpt::setReportPresenter(std::make_unique<RecordingPresenter>(&shown));
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    typeSheet(*w, gw::SongText::Tab, kSheet);
    w->cmdSave()->click();
    w->pageframe()->widget(3)->findChild<gw::cmdbase*>("cmdPrint")->click();
    gw::rpt::setReportPresenter(std::move(previous));
    ASSERT_EQ(shown.size(), 1);
    ASSERT_EQ(shown[0].pageCount(), 1);
    const QStringList lines = shown[0].pages[0].lines();
    // Each line of the sheet is laid out as it stands, leading blanks and all.
    for (const QString& line : kSheet.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        bool found = false;
        const QString words = line.trimmed();
        for (const QString& printed : lines)
            found = found || (printed.trimmed() == words && printed.indexOf(words) == line.indexOf(words));
        EXPECT_TRUE(found) << line.toStdString() << "\n" << lines.join("\n").toStdString();
    }
    EXPECT_TRUE(lines.contains("River Song"));
    EXPECT_TRUE(dialogs->messages().empty());
    w->close();
}
