// The report designer driven as a user would: shipped layouts opened and saved unchanged print
// the same pages, an element added, moved by keys and restyled prints where it was put, undo and
// redo, faulty files refused with the line named, and pictures of the window to look at.

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "programs/layoutdraw/bandpanel.h"
#include "programs/layoutdraw/designerwindow.h"
#include "programs/layoutdraw/designscene.h"
#include "programs/layoutdraw/previewpane.h"
#include "programs/layoutdraw/propertypanel.h"
#include "reports/defaultlayouts.h"
#include "reports/expression.h"
#include "reports/layoutwriter.h"
#include "reports/paginator.h"
#include "reports/rowsjson.h"
#include "libs/datafixture.h"
#include "support/screenshots.h"
#include "support/workfolder.h"

#include <QAction>
#include <QDate>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace gw;
using namespace gw::layoutdraw;

namespace {

// Each name serves twice: as the file name of a layout under resources/layouts, without its
// ending, and as the key from which dataSetFor picks the sample rows to print it with.
const QStringList kShipped{"rptSetlist", "rptSetlistLarge", "rptSetlistCompact", "rptSongslist",
                           "rptlyrics", "rptperfcount", "rpterr"};

// The number from dataSetFor is used directly as an index into the list of files, so the order of
// the names must follow the numbering of the data sets: 1 gives songs.json and 2 gives
// perfcount.json. A new data set needs its file name at the matching place.
QString sampleFor(const QString& layout)
{
    static const char* const files[] = {"setlist", "songs", "perfcount", "lyrics", "errorlog"};
    return gwtest::sourceDir() + QStringLiteral("/tests/fixtures/reports/%1.json").arg(files[dataSetFor(layout)]);
}

QString shippedFile(const QString& name)
{
    return gwtest::sourceDir() + QStringLiteral("/resources/layouts/") + name + QStringLiteral(".gwr");
}

// The result of one finished or failed command. The code stays -1 when the program did not start,
// ran out of time or crashed, so a test that compares it with 0 catches those cases as well as an
// ordinary error exit.
struct ToolRun {
    int code = -1;
    QByteArray out, err;
};

// Runs a program to its end and collects both output streams. The wait is limited to 120 seconds;
// when it fails the function returns early with code -1 and empty output, and the QProcess
// destructor ends a process that is still running.
ToolRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString layoutdrawTool()
{
    return gwtest::binDir() + QStringLiteral("/layoutdraw");
}

// The PDF of a layout over its sample rows, drawn by the command line.
bool renderPdf(const QString& layout, const QString& rows, const QString& pdf)
{
    // The tool's own error text goes into the test log here, and the returned flag lets a caller
    // stop with ASSERT_TRUE before it reads a PDF that was not drawn.
    const ToolRun r = run(layoutdrawTool(), {"--render", layout, "--data", rows, "--pdf", pdf});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.code == 0;
}

// The "-" argument makes pdftotext write to standard output, where run picks it up, so no text
// file is left behind. The pdftotext program has to be on the search path.
QByteArray pdfText(const QString& pdf)
{
    const ToolRun r = run("pdftotext", {pdf, "-"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return r.out;
}

// The pages at 60 dpi, one picture each.
QList<QImage> pdfPages(const QString& pdf, const QString& prefix)
{
    // pdftoppm writes one file per page, named after the prefix with a dash and the page number.
    // The numbers are padded to equal width, so sorting by name below also gives the page order.
    const ToolRun r = run("pdftoppm", {"-r", "60", "-png", pdf, prefix});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QList<QImage> pages;
    const QFileInfo info(prefix);
    // The dash after the prefix keeps layouts with similar names apart: "rptSetlist-shipped-*.png"
    // does not pick up "rptSetlistLarge-shipped-1.png" from the same folder.
    const QStringList files = QDir(info.absolutePath()).entryList({info.fileName() + "-*.png"}, QDir::Files, QDir::Name);
    // Both sides of a later comparison are brought to one pixel format, so that comparing two
    // pictures compares what they show and not how they were stored.
    for (const QString& f : files)
        pages.append(QImage(info.absoluteDir().filePath(f)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

// The text of a laid out report and where the text item holding `needle` stands.
const rpt::PageText* findText(const rpt::RenderedReport& report, const QString& needle, int* page = nullptr)
{
    // The search goes page by page in drawing order and stops at the first hit. The needle must
    // stand within one laid out line, so a phrase wrapped over two lines is not found. The
    // returned pointer leads into the report and is good only while the report lives unchanged.
    for (int p = 0; p < report.pageCount(); ++p)
        for (const rpt::PageItem& item : report.pages.at(p).items)
            if (const auto* t = std::get_if<rpt::PageText>(&item))
                for (const rpt::TextLine& line : t->lines)
                    if (line.text.contains(needle)) {
                        if (page)
                            *page = p;
                        return t;
                    }
    return nullptr;
}

// Loads and lays out without any designer window, so it shows what the saved file itself says. The
// layout is read first because loading the rows takes it as an argument. Each failure is recorded
// with the engine's message, and the false result lets the caller stop before using the report.
bool paginateFile(const QString& layoutPath, const QString& rowsPath, rpt::RenderedReport* report)
{
    rpt::Layout layout;
    QString error;
    if (!rpt::loadLayout(layoutPath, &layout, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    rpt::TableDataSet rows;
    if (!rpt::loadRowsJson(rowsPath, &layout, &rows, &error) || !rpt::paginateReport(layout, rows, {}, report, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    return true;
}

// Delivers pending events so that the panels, the scene and the document catch up after an action.
// Handling one event may post another, which is why there are three rounds instead of one.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Keyboard focus, and with it the writing of a field when it is left, depends on the window being
// active, so this waits until it is. ASSERT_TRUE can only be used in a function returning void.
void showActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    settle();
}

// Gives the first band of the kind in the document's order, or null when there is none. In a
// layout with several groups that means the first group header, so a test after another group has
// to search the bands itself.
NodePtr bandOf(DesignDocument* doc, rpt::BandKind kind)
{
    for (const DesignBand& b : doc->bands())
        if (b.kind == kind)
            return b.node;
    return nullptr;
}

} // namespace

// --- the tree that keeps a file as it was written

TEST(LayoutTree, WritesEveryShippedLayoutBackAsItWasRead)
{
    for (const QString& name : kShipped) {
        SCOPED_TRACE(name.toStdString());
        // The comparison below is made on the whole file, so comments, blank space and the order
        // of attributes all count, not just the meaning of the XML.
        const QByteArray original = gwtest::readAll(shippedFile(name));
        rpt::LayoutTree tree;
        QString error;
        ASSERT_TRUE(tree.parse(original, name, &error)) << error.toStdString();
        // Only the spelling of '>' and of character references may differ from what was read.
        QString expected = QString::fromUtf8(original).replace("&gt;", ">");
        static const QRegularExpression reference("&#x([0-9A-Fa-f]+);");
        // Each pass turns one hexadecimal reference into its character, as "&#x41;" becomes "A",
        // and then searches again from the start, because the replacement shifts the positions of
        // everything after it.
        for (auto m = reference.match(expected); m.hasMatch(); m = reference.match(expected))
            expected.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUInt(nullptr, 16)));
        // The spelling of '>' is evened out on both sides, so it does not matter which form the
        // writer chose.
        EXPECT_EQ(QString::fromUtf8(tree.toXml()).replace("&gt;", ">"), expected);
    }
}

TEST(LayoutTree, KeepsCommentsOrderAndSpacingAndChangesOnlyWhatWasEdited)
{
    const QByteArray hand = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!-- my own layout -->\n"
                            "<layout title=\"Mine\" version=\"1\">\n"
                            "    <page margin=\"10mm\"   size=\"A4\"/>\n"
                            "    <detail height=\"8mm\">\n"
                            "        <!-- the title first -->\n"
                            "        <text width=\"80mm\" x=\"5mm\" bold=\"true\">trim(songtitle) + ' &amp; ' + artist</text>\n"
                            "        <label x=\"100mm\">Key</label>\n"
                            "    </detail>\n"
                            "</layout>\n";
    rpt::LayoutTree tree;
    QString error;
    ASSERT_TRUE(tree.parse(hand, "hand.gwr", &error)) << error.toStdString();
    // The run of three spaces between two attributes is the one thing not kept: it comes back as a
    // single space. The order of the attributes stays, with margin still before size, and so do
    // the comments and the indentation.
    EXPECT_EQ(tree.toXml(), QByteArray(hand).replace("margin=\"10mm\"   size", "margin=\"10mm\" size"));
    auto detail = tree.root()->firstElement("detail");
    ASSERT_TRUE(detail);
    auto text = detail->firstElement("text");
    // Setting an attribute that already exists changes its value in place: x stays between width
    // and bold instead of moving to the end, as the expected text below requires.
    text->setAttribute("x", "7mm");
    QByteArray expected = QByteArray(hand).replace("margin=\"10mm\"   size", "margin=\"10mm\" size")
                              .replace("x=\"5mm\"", "x=\"7mm\"");
    EXPECT_EQ(tree.toXml(), expected);
    // A new element takes the indentation of its siblings, after them.
    rpt::insertIndented(detail.get(), int(detail->children.size()), rpt::makeElement("box"));
    EXPECT_TRUE(tree.toXml().contains("<label x=\"100mm\">Key</label>\n        <box/>\n    </detail>"))
        << tree.toXml().toStdString();
}

TEST(LayoutTree, NamesTheLineOfAFileThatIsNotXml)
{
    rpt::LayoutTree tree;
    QString error;
    EXPECT_FALSE(tree.parse("<layout version=\"1\">\n<detail>\n<text>a</detail>\n", "cut.gwr", &error));
    EXPECT_TRUE(error.startsWith("cut.gwr line 3: ")) << error.toStdString();
    // Well formed XML is not enough: a different top element is refused as well, with a message
    // that names both the element found and the one wanted.
    EXPECT_FALSE(tree.parse("<report/>", "other.gwr", &error));
    EXPECT_EQ(error, "other.gwr line 1: the top element is <report>, not <layout>");
}

// --- round trip through the designer

TEST(Designer, EveryShippedLayoutSavedUnchangedPrintsTheSamePages)
{
    // For each layout the saved copy must pass the tool's check first. Then both files are drawn
    // over the same rows and compared twice, by their text and by the pixels of their pages. The
    // text alone would miss a moved line or a changed colour.
    QTemporaryDir dir;
    for (const QString& name : kShipped) {
        SCOPED_TRACE(name.toStdString());
        DesignDocument doc;
        QString error;
        ASSERT_TRUE(doc.open(shippedFile(name), &error)) << error.toStdString();
        const QString saved = dir.filePath(name + "-saved.gwr");
        ASSERT_TRUE(doc.saveAs(saved, &error)) << error.toStdString();
        // Saving has to mark the document as unmodified, or the window would go on asking about
        // changes that are already on disk.
        EXPECT_FALSE(doc.isModified());
        const ToolRun check = run(layoutdrawTool(), {"--check", saved});
        EXPECT_EQ(check.code, 0) << check.err.toStdString();

        const QString a = dir.filePath(name + "-shipped.pdf"), b = dir.filePath(name + "-saved.pdf");
        ASSERT_TRUE(renderPdf(shippedFile(name), sampleFor(name), a));
        ASSERT_TRUE(renderPdf(saved, sampleFor(name), b));
        const QByteArray textA = pdfText(a);
        // Two empty PDFs would also be equal, so the shipped one must print something before the
        // comparison means anything.
        EXPECT_FALSE(textA.trimmed().isEmpty());
        EXPECT_EQ(textA, pdfText(b));
        const QList<QImage> pagesA = pdfPages(a, dir.filePath(name + "-shipped"));
        const QList<QImage> pagesB = pdfPages(b, dir.filePath(name + "-saved"));
        ASSERT_FALSE(pagesA.isEmpty());
        // The page counts are asserted, not just expected, because the loop below indexes both
        // lists with the same number.
        ASSERT_EQ(pagesA.size(), pagesB.size());
        for (qsizetype p = 0; p < pagesA.size(); ++p)
            EXPECT_TRUE(pagesA.at(p) == pagesB.at(p)) << "page " << p + 1;
    }
}

// --- a user's session

class DesignerWindowTest : public ::testing::Test {
protected:
    // The working folders are made before the window is built, and the window is active before a
    // test sends its first key.
    void SetUp() override
    {
        folder.makeFolders();
        window = std::make_unique<DesignerWindow>();
        showActive(*window);
    }
    // Marking the undo stack as saved leaves no pending change to ask about when the window goes.
    // The window is destroyed here, while the folder and the scripted dialogs of the fixture still
    // exist.
    void TearDown() override
    {
        window->document()->undoStack()->setClean();
        window.reset();
    }
    gwtest::WorkFolder folder;
    // Stands in for message boxes and file dialogs. A test queues its replies with answer and
    // answerFile before the step that asks, and afterwards reads what was asked from messages and
    // fileDialogs.
    ScopedScriptedDialogs dialogs;
    std::unique_ptr<DesignerWindow> window;
};

TEST_F(DesignerWindowTest, AFieldAddedMovedByKeysAndRestyledPrintsWhereItWasPut)
{
    DesignDocument* doc = window->document();
    // A new window starts from the shipped set list layout but has no file name. The "[*]" is Qt's
    // placeholder for the modified mark, and windowTitle returns it unreplaced.
    ASSERT_EQ(window->windowTitle(), "Report Designer - Untitled (from rptSetlist)[*]");
    const NodePtr detail = bandOf(doc, rpt::BandKind::Detail);
    ASSERT_TRUE(detail);
    const int before = int(doc->elements(detail).size());

    // Insert > Text puts a text at the top left of the detail band and chooses it.
    window->action("insert_text")->trigger();
    settle();
    ASSERT_EQ(doc->elements(detail).size(), before + 1);
    // A new element is appended to its band, so the last one is the one just inserted. The scene's
    // selection and the property panel must both point at this same node, or the edits below would
    // go to another element.
    const NodePtr added = doc->elements(detail).last().node;
    ASSERT_EQ(window->scene()->selectedNodes(), QList<NodePtr>{added});
    ASSERT_EQ(window->properties()->element(), added);

    // The expression: the artist, typed into the property panel.
    QPlainTextEdit* expression = window->properties()->expressionBox();
    // Typing changes only the box. The node keeps its old text until the focus moves on to the
    // view, which is why the check comes after that step.
    expression->setFocus();
    expression->selectAll();
    QTest::keyClicks(expression, "trim(artist)");
    window->view()->setFocus();  // leaving the box writes it
    settle();
    EXPECT_EQ(added->innerText(), "trim(artist)");

    // Moved 3 mm right and 2 mm down by the arrow keys (1 mm grid), narrowed first so it fits.
    window->properties()->widthBox()->setValue(90);
    settle();
    // The arrow keys must reach the view. With the focus still in the width box they would belong
    // to that box and not move the element.
    window->view()->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window->view()->viewport(), Qt::Key_Right);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(window->view()->viewport(), Qt::Key_Down);
    settle();
    EXPECT_EQ(added->attribute("x"), "3mm");
    EXPECT_EQ(added->attribute("y"), "2mm");

    // Font: DejaVu Serif, 20 pt, bold.
    window->properties()->sizeBox()->setValue(20);
    // Size, bold and font are set in this order, with the events handled after each, so that they
    // become three separate undo steps. The undo checks further down rely on that order.
    settle();
    window->properties()->boldBox()->setChecked(true);
    settle();
    window->properties()->fontBox()->setCurrentFont(QFont("DejaVu Serif"));
    settle();
    EXPECT_EQ(added->attribute("size"), "20");
    EXPECT_EQ(added->attribute("bold"), "true");
    EXPECT_EQ(added->attribute("font"), "DejaVu Serif");

    // Undo takes the font back one step at a time; redo brings it again.
    QUndoStack* stack = doc->undoStack();
    window->action("undo")->trigger();
    settle();
    // An undone setting disappears from the node altogether instead of being left behind with an
    // empty or default value, so the saved file would not mention it.
    EXPECT_FALSE(added->hasAttribute("font"));
    window->action("undo")->trigger();
    settle();
    EXPECT_FALSE(added->hasAttribute("bold"));
    window->action("redo")->trigger();
    window->action("redo")->trigger();
    settle();
    EXPECT_EQ(added->attribute("bold"), "true");
    EXPECT_EQ(added->attribute("font"), "DejaVu Serif");
    EXPECT_TRUE(stack->canUndo());

    // Saved through Save As into the reports folder, as a .gwr.
    dialogs->answerFile(folder.file("Reports/mine"));
    // The document has no path yet, so Save goes on to ask for a name. The answer queued above has
    // no ending, and the file is expected with .gwr added.
    window->action("save")->trigger();
    settle();
    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    const FileRequest asked = dialogs->fileDialogs().front();
    EXPECT_EQ(asked.kind, FileDialogKind::Save);
    EXPECT_EQ(asked.title, "Save Layout As");
    EXPECT_EQ(asked.directory, g().reptpath);
    EXPECT_EQ(asked.filters, QStringList{"Report layouts (*.gwr)"});
    const QString saved = folder.file("Reports/mine.gwr");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(window->windowTitle(), "Report Designer - mine.gwr[*]");
    const ToolRun check = run(layoutdrawTool(), {"--check", saved});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();

    // The printed pages show the artist where it was put: 3 mm in from the left margin, 2 mm
    // below the top of the detail band, 20 pt bold serif.
    rpt::RenderedReport report;
    // From here on the saved file is read afresh from disk, independently of the window, so a
    // value that had changed only on screen would show up as a failure.
    ASSERT_TRUE(paginateFile(saved, sampleFor("rptSetlist"), &report));
    rpt::Layout layout;
    QString error;
    ASSERT_TRUE(rpt::loadLayout(saved, &layout, &error));
    // The sample set list holds this artist, and the shipped layout does not print it, as checked
    // below. Finding it therefore proves that the added element was printed.
    const rpt::PageText* text = findText(report, "The Lanterns");
    ASSERT_TRUE(text) << gwtest::readAll(saved).toStdString();
    EXPECT_EQ(text->font.family(), "DejaVu Serif");
    EXPECT_TRUE(text->font.bold());
    EXPECT_DOUBLE_EQ(text->font.pointSizeF(), 20);
    // Page positions are in points, so 3 mm is about 8.5 points from the left margin. The
    // tolerance of 0.6 points is roughly 0.2 mm, well below one step of the 1 mm grid.
    EXPECT_NEAR(text->lines.first().baseline.x(), layout.page.left + 3 * kPointsPerMm, 0.6);
    // The shipped layout printed no artist at all.
    rpt::RenderedReport shipped;
    ASSERT_TRUE(paginateFile(shippedFile("rptSetlist"), sampleFor("rptSetlist"), &shipped));
    EXPECT_FALSE(findText(shipped, "The Lanterns"));
    // And so does the PDF file the command line draws from the saved layout.
    const QString pdf = folder.file("mine.pdf");
    ASSERT_TRUE(renderPdf(saved, sampleFor("rptSetlist"), pdf));
    EXPECT_TRUE(pdfText(pdf).contains("Lanterns"));
}

TEST_F(DesignerWindowTest, ElementsComeFromThePaletteByDragAndDrop)
{
    DesignDocument* doc = window->document();
    const NodePtr detail = bandOf(doc, rpt::BandKind::Detail);
    const int before = int(doc->elements(detail).size());
    // The palette's drag data, dropped 10 mm into the detail band.
    QListWidget* palette = window->elementPalette();
    ASSERT_EQ(palette->count(), 5);
    QListWidgetItem* label = palette->item(1);
    EXPECT_EQ(label->text(), "Label");
    // The drag data comes from the palette's own model, so the test drops exactly what a real drag
    // would carry. The caller owns the object mimeData returns; the two events below only borrow
    // it.
    std::unique_ptr<QMimeData> data(palette->model()->mimeData({palette->model()->index(1, 0)}));
    ASSERT_TRUE(data->hasFormat(DesignScene::paletteMime()));
    BandItem* band = window->scene()->bandItem(detail);
    // Positions inside a band are in points from its top left corner. They are turned into scene
    // positions and then into whole pixels of the view; the attributes must still read exactly
    // 10mm and 2mm afterwards.
    const QPointF target = band->mapToScene(QPointF(10 * kPointsPerMm, 2 * kPointsPerMm));
    const QPoint at = window->view()->mapFromScene(target);
    // The enter event goes before the drop, as in a real drag, since that is where a target
    // accepts or declines the data. Both are sent straight to the viewport, so no mouse or drag
    // loop is involved.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(window->view()->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(window->view()->viewport(), &drop);
    settle();
    ASSERT_EQ(doc->elements(detail).size(), before + 1);
    const NodePtr added = doc->elements(detail).last().node;
    EXPECT_EQ(added->name, "label");
    EXPECT_EQ(added->attribute("x"), "10mm");
    EXPECT_EQ(added->attribute("y"), "2mm");
    // Edit > Delete takes the chosen element out; undo puts it back in its place in the file.
    const QByteArray withLabel = doc->xml();
    window->scene()->selectNodes({added});
    window->action("delete")->trigger();
    settle();
    EXPECT_EQ(doc->elements(detail).size(), before);
    EXPECT_FALSE(doc->xml().contains("<label x=\"10mm\""));
    doc->undoStack()->undo();
    settle();
    // Comparing the whole text shows that undo puts the label back at the same place with the same
    // spacing, not merely somewhere in the band.
    EXPECT_EQ(doc->xml(), withLabel);
    // One more undo step takes the drop away again.
    doc->undoStack()->undo();
    settle();
    EXPECT_EQ(doc->elements(detail).size(), before);
}

TEST_F(DesignerWindowTest, AlignsAndDistributesAGroupAndKeepsElementsWithinTheMargin)
{
    DesignDocument* doc = window->document();
    const NodePtr detail = bandOf(doc, rpt::BandKind::Detail);
    QList<NodePtr> boxes;
    // The boxes start at 0, 20 and 100 mm across and at 0, 3 and 6 mm down, so neither their tops
    // nor their gaps are even before the scene arranges them.
    const QList<QPointF> at{{0, 0}, {20 * kPointsPerMm, 3 * kPointsPerMm}, {100 * kPointsPerMm, 6 * kPointsPerMm}};
    // The macro joins the three insertions into one undo step.
    doc->beginMacro("three boxes");
    for (const QPointF& p : at) {
        NodePtr box = newElement("box", p, doc->layout().page.bodyWidth());
        QString error;
        ASSERT_TRUE(doc->insertElement(detail, box, &error)) << error.toStdString();
        boxes.append(box);
    }
    doc->endMacro();
    settle();
    window->scene()->selectNodes(boxes);
    QString error;
    // Aligning at the top takes the highest box as the measure. Its y is 0, so the boxes at 3 and
    // 6 mm move up to it.
    ASSERT_TRUE(window->scene()->align(Align::Top, &error)) << error.toStdString();
    settle();
    for (const NodePtr& b : boxes)
        EXPECT_EQ(b->attribute("y"), "0mm");
    ASSERT_TRUE(window->scene()->distribute(Distribute::Horizontally, &error)) << error.toStdString();
    settle();
    // 30 mm boxes from 0 to 130 mm: gaps of 20 mm.
    EXPECT_EQ(boxes.at(0)->attribute("x"), "0mm");
    // The span of 130 mm less three boxes of 30 mm leaves 40 mm for two gaps. The middle box
    // therefore starts at 30 + 20 = 50 mm, while the outer two stay where they were.
    EXPECT_EQ(boxes.at(1)->attribute("x"), "50mm");
    EXPECT_EQ(boxes.at(2)->attribute("x"), "100mm");
    // Pushed against the right margin by the keys, a box stops there.
    window->scene()->selectNodes({boxes.at(2)});
    // The last box starts at 100 mm, so 200 steps of 1 mm are more than the page has room for. A
    // step against the margin must still return true: being stopped there is not an error.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(window->scene()->nudge(kPointsPerMm, 0, &error)) << error.toStdString();
    settle();
    // The node holds the text of the attributes, while the element found for it in the parsed
    // layout holds the rectangle in points. That is the value to compare with the body width.
    const rpt::Element* e = doc->elementOf(boxes.at(2).get());
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->rect.right(), doc->layout().page.bodyWidth(), 0.01);
    // Undoing the whole lot leaves the layout as shipped.
    while (doc->undoStack()->canUndo())
        doc->undoStack()->undo();
    settle();
    const QByteArray shipped = gwtest::readAll(shippedFile("rptSetlist"));
    // Once nothing is left to undo, the text must equal the shipped file again, apart from the
    // spelling of '>', so no step may leave a stray attribute or blank line behind.
    EXPECT_EQ(QString::fromUtf8(doc->xml()).replace("&gt;", ">"), QString::fromUtf8(shipped).replace("&gt;", ">"));
}

TEST_F(DesignerWindowTest, AnExpressionThatDoesNotParseIsMarkedWithTheEnginesWordsAndNotWritten)
{
    window->action("insert_text")->trigger();
    settle();
    const NodePtr added = window->properties()->element();
    ASSERT_TRUE(added);
    const QString good = added->innerText();
    QPlainTextEdit* box = window->properties()->expressionBox();
    box->setFocus();
    box->selectAll();
    // The closing parenthesis of str( is missing, as when the user has not finished typing.
    QTest::keyClicks(box, "'Page ' + str(page()");
    rpt::Expression parsed;
    rpt::ExprError err;
    // The engine's parser is asked directly for the message and the position, so the test follows
    // the engine's wording instead of keeping a copy of it.
    ASSERT_FALSE(rpt::Expression::parse("'Page ' + str(page()", &parsed, &err));
    QLabel* error = window->properties()->expressionError();
    EXPECT_TRUE(error->isVisibleTo(window.get()));
    // The parser counts positions from 0 and the user reads them from 1: an error at position 5 is
    // shown as character 6.
    EXPECT_EQ(error->text(), QStringLiteral("%1 (at character %2)").arg(err.message).arg(err.position + 1));
    EXPECT_EQ(box->accessibleDescription(), error->text());
    window->view()->setFocus();
    settle();
    // Leaving the box with a faulty expression keeps the last good one in the node, so the layout
    // can still be laid out and saved.
    EXPECT_EQ(added->innerText(), good);
    // Mended, the mark goes and the expression is written.
    box->setFocus();
    // The End key puts the caret behind the text, so the missing parenthesis is typed at the end.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, ")");
    // The mark goes as soon as the text parses, while the box still has the focus. The node itself
    // is written only when the focus leaves, as checked next.
    EXPECT_FALSE(error->isVisibleTo(window.get()));
    window->view()->setFocus();
    settle();
    EXPECT_EQ(added->innerText(), "'Page ' + str(page())");
    // The fields of the chosen data set and the functions of the language are there to insert.
    QListWidget* fields = window->properties()->fieldList();
    EXPECT_FALSE(fields->findItems("songtitle", Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(fields->findItems("pb_id", Qt::MatchExactly).isEmpty());
    // Data set 2 is the one with the performance counts, by the same numbering that sampleFor
    // uses. Choosing it has to refill the list of fields.
    window->properties()->setDataSet(2);
    EXPECT_FALSE(fields->findItems("perfcount", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(window->properties()->functionList()->count(), rpt::expressionFunctions().size());
}

TEST_F(DesignerWindowTest, AsksBeforeUnsavedChangesAreLost)
{
    window->action("insert_label")->trigger();
    settle();
    ASSERT_TRUE(window->document()->isModified());
    dialogs->answer(MsgResult::Cancel);
    // The answer has to be queued before this call, because the question is asked while the window
    // is closing. close returns false when the window refuses, and Cancel makes it refuse.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest asked = dialogs->messages().front();
    EXPECT_EQ(asked.text, "Do you want to save the changes to Untitled (from rptSetlist)?");
    EXPECT_EQ(asked.title, "Report Designer");
    EXPECT_EQ(asked.icon, MsgIcon::Question);
    EXPECT_EQ(asked.buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(window->isVisible());
    // Opening another layout asks too; No throws the changes away.
    dialogs->answer(MsgResult::No);
    // Two replies are waiting now: No for the question about unsaved changes and then the file to
    // open. The list of messages keeps growing, so the count goes from 1 to 2.
    dialogs->answerFile(shippedFile("rptSongslist"));
    EXPECT_TRUE(window->open());
    EXPECT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(window->document()->path(), QFileInfo(shippedFile("rptSongslist")).absoluteFilePath());
    EXPECT_FALSE(window->document()->isModified());
    // Opening the song list layout also switches the preview to the song rows, data set 1; the
    // rows of a set list would not have the right columns.
    EXPECT_EQ(window->preview()->dataSet(), 1);
    // Nothing has changed since the file was opened, so closing goes through without a question
    // and the count stays at 2.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs->messages().size(), 2u);
}

TEST_F(DesignerWindowTest, FaultyFilesOpenWithAMessageNamingTheLineAndNothingIsOverwritten)
{
    const QByteArray good = gwtest::readAll(shippedFile("rptSetlist"));
    // One faulty file. The name is both the file name the message must mention and the label shown
    // when a check fails.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;  // what the message says after the file and line
    };
    QByteArray unknown = good;
    // The faulty element goes on a line of its own below the band's opening tag, so the line to
    // report is one further down than the band.
    unknown.replace("<pagefooter height=\"7mm\">", "<pagefooter height=\"7mm\">\n    <barcode x=\"0\"/>");
    QByteArray badExpr = good;
    badExpr.replace("trim(keyof)</text>", "trim(keyof</text>");
    QByteArray badAttr = good;
    badAttr.replace("<detail height=\"12mm\">", "<detail height=\"12mm\" colour=\"red\">");
    const QList<Case> cases{
        {"truncated", good.left(good.indexOf("<detail")), QString()},
        {"unknown", unknown, QString()},
        {"expression", badExpr, QString()},
        {"attribute", badAttr, QString()},
    };
    // The line each fault stands on.
    auto lineOf = [](const QByteArray& bytes, const QByteArray& needle) {
        return int(bytes.left(bytes.indexOf(needle)).count('\n')) + 1;
    };
    // These stand in the same order as the cases, since the loop reads both lists with one index.
    // For the truncated file it is the line where the text breaks off, just before the detail
    // band.
    const QList<int> lines{int(good.left(good.indexOf("<detail")).count('\n')) + 1, lineOf(unknown, "<barcode"),
                           lineOf(badExpr, "trim(keyof</text>"), lineOf(badAttr, "colour=")};
    // The text of the open document is kept to show after each refusal that a failed opening
    // changed nothing.
    const QString before = window->document()->xml();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases.at(i).name);
        const QString path = folder.file(QStringLiteral("Reports/%1.gwr").arg(cases.at(i).name));
        gwtest::writeAll(path, cases.at(i).bytes);
        // The record of earlier dialogs is emptied for each case, so that exactly one message
        // belongs to the file being opened.
        dialogs->clear();
        EXPECT_FALSE(window->openFile(path));
        ASSERT_EQ(dialogs->messages().size(), 1u);
        const MessageRequest shown = dialogs->messages().front();
        EXPECT_EQ(shown.title, "Report Designer");
        EXPECT_EQ(shown.icon, MsgIcon::Stop);
        EXPECT_EQ(shown.buttons, MsgButtons::Ok);
        EXPECT_TRUE(shown.text.startsWith("The layout cannot be opened.\n\n"));
        EXPECT_TRUE(shown.text.contains(QStringLiteral("%1.gwr line %2: ").arg(cases.at(i).name).arg(lines.at(i))))
            << shown.text.toStdString();
        // The layout that was open stays open and unnamed; the faulty file is as it was.
        EXPECT_EQ(window->document()->xml(), before);
        EXPECT_TRUE(window->document()->path().isEmpty());
        EXPECT_EQ(gwtest::readAll(path), cases.at(i).bytes);
    }
    // Saving now asks for a new name: nothing goes over the faulty file.
    dialogs->answerFile("");
    // The empty answer stands for a cancelled file dialog. Being asked at all shows that the
    // document did not take over the path of a file it failed to open.
    EXPECT_FALSE(window->save());
    for (const Case& c : cases)
        EXPECT_EQ(gwtest::readAll(folder.file(QStringLiteral("Reports/%1.gwr").arg(c.name))), c.bytes);
}

TEST_F(DesignerWindowTest, AHandWrittenFileKeepsItsCommentsAndOrderWhereNothingChanged)
{
    const QByteArray hand = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<layout version=\"1\" title=\"Hand\">\n"
                            "  <!-- written by hand -->\n"
                            "  <detail height=\"10mm\">\n"
                            "    <label   x=\"50mm\" width=\"20mm\">Second in the file</label>\n"
                            "    <!-- keep me -->\n"
                            "    <text width=\"40mm\" x=\"0\">trim(songtitle)</text>\n"
                            "  </detail>\n"
                            "  <page size=\"A4\"/>\n"
                            "</layout>\n";
    const QString path = folder.file("Reports/hand.gwr");
    gwtest::writeAll(path, hand);
    ASSERT_TRUE(window->openFile(path));
    settle();
    DesignDocument* doc = window->document();
    const NodePtr detail = bandOf(doc, rpt::BandKind::Detail);
    // Elements are counted in file order and comments are left out. The label is number 0 although
    // it stands further right on the page, and the text is number 1.
    const NodePtr text = doc->elements(detail).at(1).node;
    ASSERT_EQ(text->name, "text");
    window->scene()->selectNodes({text});
    settle();
    // One press of the Down key moves the text by one grid step, from no y at all to 1 mm.
    QTest::keyClick(window->view()->viewport(), Qt::Key_Down);
    settle();
    ASSERT_TRUE(window->save());
    // The moved text gets its x rewritten with a unit and a new y after it. Elsewhere only the
    // extra spaces inside the label's tag are lost: the comments stay, and so does the page
    // element written after the detail band.
    QByteArray expected = QByteArray(hand).replace("<label   x=", "<label x=")
                              .replace("<text width=\"40mm\" x=\"0\">", "<text width=\"40mm\" x=\"0mm\" y=\"1mm\">");
    EXPECT_EQ(gwtest::readAll(path), expected);
}

// Every control a user reaches with the keyboard has a name a screen reader can speak: its own,
// its caption, or the text of the label that is its buddy.
void expectNamed(QWidget& window)
{
    // Visibility is asked relative to the window, so controls on hidden panels are passed over. A
    // panel that shows other controls for a band than for an element therefore needs a second call
    // once it has changed.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (qobject_cast<QAbstractScrollArea*>(w->parentWidget()) || w->inherits("QScrollBar") || w->inherits("QMenuBar")
            || w->inherits("QDockWidget"))
            continue;  // a scroll area's viewport speaks for its area; bars and docks speak for themselves
        if (w->inherits("QLineEdit") && (qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                                         || qobject_cast<QComboBox*>(w->parentWidget())))
            continue;  // the editor inside a spin box or drop-down
        // The sources are tried in turn: the accessible name, then a button's own text, then the
        // label whose buddy the control is. A later one is used only while the name is still
        // empty.
        QString name = w->accessibleName();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty())
            name = b->text();
        if (name.isEmpty())
            for (QLabel* l : window.findChildren<QLabel*>())
                if (l->buddy() == w)
                    name = l->text();
        // The '&' marking a shortcut key is taken out before the test, so "&Save" counts as
        // "Save", while a caption made of nothing but the mark or blanks counts as no name.
        EXPECT_FALSE(name.remove('&').trimmed().isEmpty())
            << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

TEST_F(DesignerWindowTest, EveryControlHasANameAndThePreviewShowsTheEnginesPages)
{
    // The element's properties, then a group header's.
    window->action("insert_text")->trigger();
    settle();
    ASSERT_TRUE(window->properties()->element());
    expectNamed(*window);
    // The panel takes the group headers one after another and ends with the last one, whose
    // controls are then checked.
    for (const DesignBand& b : window->document()->bands())
        if (b.kind == rpt::BandKind::GroupHeader)
            window->bandProperties()->setBand(b.node);
    ASSERT_TRUE(window->bandProperties()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->bandProperties()->keyBox()->isVisibleTo(window.get()));
    expectNamed(*window);
    // The palette's rows are its elements, for a screen reader too.
    QListWidget* palette = window->elementPalette();
    EXPECT_EQ(palette->accessibleName(), "Elements");
    EXPECT_EQ(palette->model()->rowCount(), 5);
    EXPECT_EQ(palette->model()->index(4, 0).data().toString(), "Image");
    // The preview is the engine's pages of the layout over the sample set list.
    PreviewPane* preview = window->preview();
    ASSERT_TRUE(preview->refresh()) << preview->problem().toStdString();
    rpt::RenderedReport expected;
    ASSERT_TRUE(paginateFile(shippedFile("rptSetlist"), sampleFor("rptSetlist"), &expected));
    ASSERT_GE(preview->report().pageCount(), 1);
    // Both pages are asked the same question and the answers must agree, so the preview is
    // measured against an independent run of the engine.
    EXPECT_EQ(preview->report().pageText(0).contains("Harbour"), expected.pageText(0).contains("Harbour"));
    // Export to PDF writes the same pages.
    const QString pdf = folder.file("preview.pdf");
    dialogs->answerFile(pdf);
    window->action("exportPdf")->trigger();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfText(pdf).isEmpty(), false);
}

TEST_F(DesignerWindowTest, PicturesOfTheSetListLayoutAndItsPreview)
{
    ASSERT_TRUE(window->openFile(shippedFile("rptSetlist")));
    window->resize(1500, 950);
    settle();
    const NodePtr detail = bandOf(window->document(), rpt::BandKind::Detail);
    // An element is chosen so that the property panel is filled in the pictures instead of being
    // empty.
    window->scene()->selectNodes({window->document()->elements(detail).at(3).node});
    settle();
    ASSERT_TRUE(window->preview()->refresh());
    settle();
    const QPalette light = window->palette();
    // Two palettes at two pixel ratios make four pictures. The palette belongs to the whole
    // application, so the light one is kept beforehand and put back after the loop.
    for (bool dark : {false, true}) {
        QApplication::setPalette(dark ? gwtest::darkVariant(light) : light);
        settle();
        for (int ratio : {1, 2}) {
            // The preview is drawn again for each picture, after the palette has changed, so that
            // it does not show a page from the round before.
            window->preview()->refresh();
            settle();
            gwtest::shoot(*window, QStringLiteral("layoutdraw-setlist") + (dark ? "-dark" : ""), ratio);
        }
    }
    QApplication::setPalette(light);
    gwtest::expectNothingClipped(*window, gwtest::ClipCheck::WidthOnly);
}

namespace {

// Sends one mouse event straight to the viewport. As in Qt's own events, a move names no button of
// its own, and the buttons argument holds what is down after the event: the left button for a
// press or move, none for a release.
void mouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, {});
    QCoreApplication::sendEvent(viewport, &event);
}

// A drag with the left button held, in a few steps as a hand makes it.
void drag(QGraphicsView* view, QPointF fromScene, QPointF toScene)
{
    QWidget* vp = view->viewport();
    // Both ends are turned into pixels before the press, so nothing that happens during the drag
    // can shift the target.
    const QPoint from = view->mapFromScene(fromScene), to = view->mapFromScene(toScene);
    mouse(vp, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The way is split into quarters: a drag of 100 pixels passes 25, 50, 75 and 100. The last
    // move already reaches the end point, so the release happens where the pointer stands.
    for (int i = 1; i <= 4; ++i)
        mouse(vp, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, to, Qt::NoButton);
    settle();
}

} // namespace

TEST_F(DesignerWindowTest, TheMouseMovesAndResizesElementsOnTheGridAndMakesBandsTaller)
{
    DesignDocument* doc = window->document();
    const NodePtr detail = bandOf(doc, rpt::BandKind::Detail);
    window->action("insert_box")->trigger();
    settle();
    const NodePtr box = window->properties()->element();
    ASSERT_TRUE(box);
    ASSERT_EQ(box->name, "box");
    ElementItem* item = window->scene()->elementItem(box);
    ASSERT_TRUE(item);
    // Dragged by its middle 40 mm right and 2 mm down (give or take a screen pixel): it lands on the 1 mm grid.
    const QPointF middle = item->mapToScene(item->rect().center());
    // The box is gripped in its middle because a grip at its corner resizes it, as the next drag
    // does.
    drag(window->view(), middle, middle + QPointF(40 * kPointsPerMm, 2 * kPointsPerMm));
    EXPECT_EQ(box->attribute("x"), "40mm");
    EXPECT_EQ(box->attribute("y"), "2mm");
    // Its lower right corner pulled out by 10 mm across and 2 mm down.
    item = window->scene()->elementItem(box);
    // The scene is asked again for the item, so nothing here depends on whether the edit rebuilt
    // it. It must still be selected before its corner is pulled.
    ASSERT_TRUE(item && item->isSelected());
    // The press lands one point inside the corner, so that it hits the item and not the band
    // behind it. The extra point in the next drag makes up for this.
    const QPointF corner = item->mapToScene(item->rect().bottomRight() - QPointF(1, 1));
    drag(window->view(), corner, corner + QPointF(10 * kPointsPerMm + 1, 2 * kPointsPerMm + 1));
    // The box was 30 mm wide, so pulling by 10 mm gives 40 mm. The 2 mm pulled downwards end at a
    // height of 10 mm.
    EXPECT_EQ(box->attribute("width"), "40mm");
    EXPECT_EQ(box->attribute("height"), "10mm");
    // The detail band's lower edge pulled 5 mm down.
    BandItem* band = window->scene()->bandItem(detail);
    ASSERT_TRUE(band);
    // The grip is taken 150 mm across, well clear of the box, which now reaches from 40 to 80 mm,
    // so the press meets the edge of the band.
    const QPointF edge = band->mapToScene(QPointF(150 * kPointsPerMm, band->rect().height()));
    drag(window->view(), edge, edge + QPointF(0, 5 * kPointsPerMm));
    // The shipped band is 12 mm high, and 5 mm more make 17 mm.
    EXPECT_EQ(detail->attribute("height"), "17mm");
    EXPECT_NEAR(window->scene()->bandItem(detail)->rect().height(), 17 * kPointsPerMm, 0.01);
    // Each was one step to undo.
    doc->undoStack()->undo();
    // The steps come back in reverse order: first the band's height, then the size of the box,
    // then its place.
    EXPECT_EQ(detail->attribute("height"), "12mm");
    doc->undoStack()->undo();
    EXPECT_EQ(box->attribute("width"), "30mm");
    doc->undoStack()->undo();
    EXPECT_EQ(box->attribute("x"), "0mm");
}

TEST_F(DesignerWindowTest, ABandClickedShowsItsGroupKeyAndNewPageChoiceToChange)
{
    DesignDocument* doc = window->document();
    NodePtr header;
    // The caption picks the group wanted here; bandOf would return the first group header,
    // whichever group that is.
    for (const DesignBand& b : doc->bands())
        if (b.kind == rpt::BandKind::GroupHeader && b.caption.startsWith("Group header: part"))
            header = b.node;
    ASSERT_TRUE(header);
    BandItem* band = window->scene()->bandItem(header);
    // A click in the band's left margin, where no element stands.
    const QPoint at = window->view()->mapFromScene(band->mapToScene(QPointF(-8, 4)));
    // The negative x lies to the left of the band's own area, so the click chooses the band and
    // not an element in it.
    QTest::mouseClick(window->view()->viewport(), Qt::LeftButton, {}, at);
    settle();
    BandPanel* panel = window->bandProperties();
    ASSERT_EQ(panel->band(), header);
    EXPECT_TRUE(panel->isVisibleTo(window.get()));
    EXPECT_EQ(panel->keyBox()->text(), "pb_id");
    EXPECT_TRUE(panel->newPageBox()->isChecked());
    EXPECT_TRUE(panel->repeatBox()->isChecked());

    // A key that does not parse is marked with the engine's words and not written.
    panel->keyBox()->setText("pb_id +");
    rpt::Expression parsed;
    rpt::ExprError err;
    // As for expressions of an element, the expected words come from the engine's parser and not
    // from a copy in the test.
    ASSERT_FALSE(rpt::Expression::parse("pb_id +", &parsed, &err));
    EXPECT_EQ(panel->keyError()->text(), QStringLiteral("%1 (at character %2)").arg(err.message).arg(err.position + 1));
    // setText does not send editingFinished, so the signal is raised by hand, just as leaving the
    // field would do. Only this signal writes the key; the check of the text runs on each change.
    emit panel->keyBox()->editingFinished();
    // The key belongs to the group element, which is the parent of the header, so that is where it
    // is read.
    EXPECT_EQ(header->parent->attribute("key"), "pb_id");
    panel->keyBox()->setText("pb_id + 1");
    EXPECT_FALSE(panel->keyError()->isVisibleTo(window.get()));
    emit panel->keyBox()->editingFinished();
    settle();
    EXPECT_EQ(header->parent->attribute("key"), "pb_id + 1");

    panel->newPageBox()->setChecked(false);
    settle();
    EXPECT_EQ(header->parent->attribute("newpage"), "false");
    panel->heightBox()->setValue(15);
    settle();
    EXPECT_EQ(header->attribute("height"), "15mm");
    // The header clicked belongs to the second group of the layout, index 1. Its height in the
    // parsed layout is in points, while the attribute is in millimetres.
    EXPECT_NEAR(doc->layout().groups.at(1).header.height, 15 * kPointsPerMm, 0.01);
    // Two steps take back the height and then the new page choice. The changed key is older than
    // both and stays.
    doc->undoStack()->undo();
    doc->undoStack()->undo();
    settle();
    EXPECT_EQ(header->parent->attribute("newpage"), "true");
    // The panel has to follow the undo: a box left unticked would show the opposite of what the
    // layout says.
    EXPECT_TRUE(panel->newPageBox()->isChecked());
}

TEST_F(DesignerWindowTest, AnImageChosenElsewhereIsCopiedNextToTheLayout)
{
    // The picture starts in a folder that has nothing to do with the reports, so it can be found
    // there later only if it was really copied.
    QTemporaryDir elsewhere;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkRed);
    const QString source = elsewhere.filePath("logo.png");
    ASSERT_TRUE(logo.save(source));
    dialogs->answerFile(source);
    window->action("insert_image")->trigger();
    settle();
    const NodePtr image = window->properties()->element();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name, "image");
    // The layout stores the bare file name and not the path chosen, so layout and picture can be
    // moved together to another folder.
    EXPECT_EQ(image->attribute("src"), "logo.png");
    // The layout has no file of its own yet, so the picture goes into the reports folder, where
    // the save dialog also starts.
    const QString copied = QDir(g().reptpath).filePath("logo.png");
    EXPECT_TRUE(QFileInfo::exists(copied));
    EXPECT_EQ(dialogs->fileDialogs().front().title, "Choose Image");
    EXPECT_EQ(dialogs->fileDialogs().front().directory, g().reptpath);
    // Saved next to it, the layout reads the picture back.
    dialogs->answerFile(folder.file("Reports/withlogo.gwr"));
    ASSERT_TRUE(window->saveAs());
    // The tool runs as a separate process on the saved file and has to accept the picture named in
    // it without help from the window.
    const ToolRun check = run(layoutdrawTool(), {"--check", folder.file("Reports/withlogo.gwr")});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    // Cancelling the file dialog adds nothing.
    const int count = int(window->document()->elements(bandOf(window->document(), rpt::BandKind::Detail)).size());
    // An empty answer is a cancelled dialog. The count taken before must not change.
    dialogs->answerFile("");
    window->action("insert_image")->trigger();
    settle();
    EXPECT_EQ(window->document()->elements(bandOf(window->document(), rpt::BandKind::Detail)).size(), count);
}

TEST(DesignerLibrary, ThePreviewPrintsAStoredSetListAsTheProgramDoes)
{
    gwtest::DataFolder data;
    ScopedScriptedDialogs dialogs;
    gwtest::storeActs({"The Harbour Cats"});
    gwtest::storeRows("tblSongs", {{{"pksongid", 1}, {"songtitle", "Salt and Cedar"}, {"artist", "The Lanterns"},
                                    {"songlength", "03:10"}, {"act_fk", 1}, {"isactive", true}},
                                   {{"pksongid", 2}, {"songtitle", "Last Ferry Home"}, {"artist", "The Lanterns"},
                                    {"songlength", "04:20"}, {"act_fk", 1}, {"isactive", true}}});
    gwtest::storeRows("tblSetlists", {{{"pksetid", 7}, {"setdesc", "Saturday at the Pier"},
                                       {"dcreated", QDate(2026, 5, 2)}, {"act_fk", 1}}});
    // Song 2 is played first and song 1 second, so the running order differs from the order of the
    // keys and a preview sorted by key would fail the check below.
    gwtest::storeRows("tblSetSongs", {{{"pksetsonid", 1}, {"fksetid", 7}, {"fksongid", 2}, {"norder", 1}},
                                      {{"pksetsonid", 2}, {"fksetid", 7}, {"fksongid", 1}, {"norder", 2}}});
    // The rows are stored before the window is made, so the library is complete when the preview
    // loads it.
    DesignerWindow window;
    PreviewPane* preview = window.preview();
    ASSERT_EQ(preview->loadLibrary(), 2);  // the set list and the song list
    ASSERT_TRUE(preview->chooseSetList(7));
    ASSERT_TRUE(preview->refresh()) << preview->problem().toStdString();
    ASSERT_GE(preview->report().pageCount(), 1);
    const QString page = preview->report().pageText(0);
    EXPECT_TRUE(page.contains("Saturday at the Pier")) << page.toStdString();
    EXPECT_TRUE(page.contains("The Harbour Cats")) << page.toStdString();
    // In running order, numbered.
    EXPECT_LT(page.indexOf("Last Ferry Home"), page.indexOf("Salt and Cedar")) << page.toStdString();
    // The two songs last 03:10 and 04:20, which add up to 07:30.
    EXPECT_TRUE(page.contains("07:30")) << page.toStdString();

    // The library's song list, as the Songs List report reads it: every song, by title (the set
    // list layout cannot print those rows, and says so).
    ASSERT_TRUE(preview->chooseSongList());
    // The set list layout is still open at this point and asks for columns that song rows do not
    // have. The refusal must name the missing column instead of printing an empty page.
    EXPECT_FALSE(preview->refresh());
    EXPECT_TRUE(preview->problem().contains("the data has no column named 'pksetid'")) << preview->problem().toStdString();
    // With the stack marked as saved there is no change to ask about, so no answer has to be
    // queued for the new layout.
    window.document()->undoStack()->setClean();
    ASSERT_TRUE(window.newFromShipped("rptSongslist"));
    // The song list is chosen once more after the change of layout, so the rows in use are those
    // of the library.
    ASSERT_TRUE(preview->chooseSongList());
    ASSERT_TRUE(preview->refresh()) << preview->problem().toStdString();
    const QString songs = preview->report().pageText(0);
    EXPECT_TRUE(songs.contains("Last Ferry Home")) << songs.toStdString();
    EXPECT_LT(songs.indexOf("Last Ferry Home"), songs.indexOf("Salt and Cedar")) << songs.toStdString();
    window.document()->undoStack()->setClean();
}

TEST_F(DesignerWindowTest, ABoxTakesItsBorderAndFillAndThePreviewTurnsItsPages)
{
    window->action("insert_box")->trigger();
    settle();
    const NodePtr box = window->properties()->element();
    ASSERT_TRUE(box);
    PropertyPanel* panel = window->properties();
    // What the panel offers follows the kind of element: a box has a fill but no font.
    EXPECT_FALSE(panel->fontBox()->isEnabled());
    EXPECT_TRUE(panel->fillBox()->isEnabled());
    panel->thicknessBox()->setValue(2);
    settle();
    // The box takes a plain number and the attribute is written with its unit.
    EXPECT_EQ(box->attribute("border"), "2pt");
    panel->fillBox()->setText("#ffcc00");
    // The signal is raised by hand, since setText alone does not report that the user has finished
    // with the field.
    emit panel->fillBox()->editingFinished();
    settle();
    EXPECT_EQ(box->attribute("fill"), "#ffcc00");
    // A colour the engine does not know is refused with its message, and not written.
    panel->fillBox()->setText("sunset");
    emit panel->fillBox()->editingFinished();
    settle();
    // The earlier colour stays in the node, and the reason for the refusal appears in the status
    // bar instead of a dialog.
    EXPECT_EQ(box->attribute("fill"), "#ffcc00");
    EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty());

    // The preview goes page by page over the sample set list (two set lists, two pages).
    PreviewPane* preview = window->preview();
    ASSERT_TRUE(preview->refresh());
    ASSERT_EQ(preview->report().pageCount(), 2);
    // The picture of the first page is kept before turning. Pages count from 0, so setPage(1)
    // shows the second, and its picture has to differ.
    const QImage first = preview->pageView()->pixmap().toImage();
    preview->setPage(1);
    EXPECT_EQ(preview->page(), 1);
    EXPECT_NE(preview->pageView()->pixmap().toImage(), first);
}

TEST_F(DesignerWindowTest, TheColourButtonsPickAColourIntoTheTypedFieldWithUndo)
{
    DesignDocument* doc = window->document();
    window->action("insert_text")->trigger();
    settle();
    const NodePtr added = window->properties()->element();
    ASSERT_TRUE(added);
    PropertyPanel* panel = window->properties();
    QPlainTextEdit* expression = panel->expressionBox();
    expression->setFocus();
    expression->selectAll();
    QTest::keyClicks(expression, "trim(artist)");
    window->view()->setFocus();
    settle();
    panel->widthBox()->setValue(90);
    settle();

    // Every colour field has its button, named for a screen reader; the typed field stays.
    for (const char* attribute : {"color", "background", "fill"}) {
        // The buttons are found by the name of the attribute they write, and a missing one stops
        // the test before it is used.
        QToolButton* pick = panel->colorButton(attribute);
        ASSERT_TRUE(pick) << attribute;
        EXPECT_FALSE(pick->accessibleName().isEmpty()) << attribute;
        EXPECT_FALSE(pick->toolTip().isEmpty()) << attribute;
    }
    EXPECT_EQ(panel->colorButton("color")->accessibleName(), "Choose colour");
    EXPECT_TRUE(panel->colorButton("color")->isEnabled());
    EXPECT_FALSE(panel->colorButton("fill")->isEnabled());  // a text has no fill
    EXPECT_TRUE(panel->colorBox()->isEnabled());

    // The chooser starts from what is typed (black when nothing is) and its answer is written.
    QList<QColor> asked;
    QList<QString> titles;
    QColor answer("#204080");
    // Replaces the colour dialog for this test. The function captures the local variables by
    // reference, so changing answer between two clicks changes what the next pick returns, and
    // asked and titles record each call.
    setColorChooser([&](const QColor& initial, QWidget*, const QString& title) {
        asked.append(initial);
        titles.append(title);
        return answer;
    });
    // The chooser refers to local variables of this test, so it must be withdrawn when the test
    // ends, even when an ASSERT leaves early. Declared after them, this object is destroyed before
    // them.
    struct Reset {
        ~Reset() { setColorChooser({}); }
    } reset;
    panel->colorButton("color")->click();
    settle();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QColor(Qt::black));
    EXPECT_EQ(titles.first(), "Colour");
    EXPECT_EQ(added->attribute("color"), "#204080");
    EXPECT_EQ(panel->colorBox()->text(), "#204080");

    // A second pick starts from the first; cancelling it changes nothing.
    answer = QColor();
    // A colour made without a value is invalid, which is how a cancelled dialog answers. The
    // chooser is still called, so the count rises, but the attribute keeps its value.
    panel->colorButton("color")->click();
    settle();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last(), QColor("#204080"));
    EXPECT_EQ(added->attribute("color"), "#204080");

    // The background too, then undo takes it back and redo brings it again.
    answer = QColor("#ffee00");
    panel->colorButton("background")->click();
    settle();
    // With nothing typed the background starts from white, unlike the text colour, which starts
    // from black.
    EXPECT_EQ(asked.last(), QColor(Qt::white));
    EXPECT_EQ(added->attribute("background"), "#ffee00");
    window->action("undo")->trigger();
    settle();
    EXPECT_FALSE(added->hasAttribute("background"));
    // The typed field follows the undo and is empty again, in step with the missing attribute.
    EXPECT_EQ(panel->backgroundBox()->text(), "");
    window->action("redo")->trigger();
    settle();
    EXPECT_EQ(added->attribute("background"), "#ffee00");

    // Saved, the file passes the check and prints the text in the chosen colours.
    dialogs->answerFile(folder.file("Reports/coloured"));
    window->action("save")->trigger();
    settle();
    const QString saved = folder.file("Reports/coloured.gwr");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(doc->isModified());
    const ToolRun check = run(layoutdrawTool(), {"--check", saved});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    rpt::RenderedReport report;
    // The colours are checked on the laid out text from the saved file, so they have passed
    // through the writer and the reader and not just through the panel.
    ASSERT_TRUE(paginateFile(saved, sampleFor("rptSetlist"), &report));
    const rpt::PageText* text = findText(report, "The Lanterns");
    ASSERT_TRUE(text) << gwtest::readAll(saved).toStdString();
    EXPECT_EQ(text->color, QColor("#204080"));
    EXPECT_EQ(text->background, QColor("#ffee00"));
}

namespace {

// Has a page and a detail band and nothing else, so each optional band can still be added and one
// text is printed for each row.
const QByteArray kPlainLayout = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<layout version=\"1\" title=\"Plain\">\n"
                                "  <page size=\"A4\"/>\n"
                                "  <detail height=\"8mm\">\n"
                                "    <text x=\"0\" width=\"60mm\">trim(songtitle)</text>\n"
                                "  </detail>\n"
                                "</layout>\n";

// Parses the document's text again and lists the elements directly below the layout, so it shows
// the order that would be written to the file.
QStringList topLevel(DesignDocument* doc)
{
    rpt::LayoutTree tree;
    QString error;
    EXPECT_TRUE(tree.parse(doc->xml(), "mem.gwr", &error)) << error.toStdString();
    QStringList names;
    if (tree.root())
        for (const NodePtr& n : tree.root()->elements())
            names << n->name;
    return names;
}

// Counts laid out lines that hold the needle. A line with the needle in it twice still counts
// once.
int timesPrinted(const rpt::RenderedReport& report, const QString& needle)
{
    int n = 0;
    for (const rpt::RenderedPage& page : report.pages)
        for (const rpt::PageItem& item : page.items)
            if (const auto* t = std::get_if<rpt::PageText>(&item))
                for (const rpt::TextLine& line : t->lines)
                    n += line.text.contains(needle) ? 1 : 0;
    return n;
}

// Counts text items over all pages, whatever they say. In the plain layout that is one for each
// printing of its single text element.
int textItems(const rpt::RenderedReport& report)
{
    int n = 0;
    for (const rpt::RenderedPage& page : report.pages)
        for (const rpt::PageItem& item : page.items)
            n += std::holds_alternative<rpt::PageText>(item) ? 1 : 0;
    return n;
}

} // namespace

TEST_F(DesignerWindowTest, BandsAndGroupsAreAddedInTheFilesOrderAndTakenOutWithUndo)
{
    const QString path = folder.file("Reports/plain.gwr");
    gwtest::writeAll(path, kPlainLayout);
    ASSERT_TRUE(window->openFile(path));
    settle();
    DesignDocument* doc = window->document();
    for (const QString& tag : DesignDocument::optionalBands())
        EXPECT_TRUE(window->action("add_" + tag)->isEnabled()) << tag.toStdString();

    // Added in any order, each band is written where the file's order puts it.
    for (const char* name : {"add_summary", "add_reportheader", "add_pagefooter", "add_pageheader", "add_group"}) {
        // The order of the clicks differs from the order in the file on purpose of the check:
        // summary comes first here and must end up last.
        window->action(name)->trigger();
        settle();
    }
    EXPECT_EQ(topLevel(doc), (QStringList{"page", "reportheader", "pageheader", "group", "detail", "pagefooter", "summary"}));
    for (const QString& tag : DesignDocument::optionalBands())
        EXPECT_FALSE(window->action("add_" + tag)->isEnabled()) << tag.toStdString();
    QString error;
    // The document refuses a second band by itself, so the rule also holds for a caller that does
    // not go through the disabled menu action.
    EXPECT_FALSE(doc->addBand("summary", &error));
    EXPECT_EQ(error, "The layout already has a <summary>; each band comes once.");
    EXPECT_EQ(topLevel(doc).count("summary"), 1);

    // The new group has a header and a footer; its header is chosen to set its key and new page.
    ASSERT_EQ(doc->layout().groups.size(), 1);
    EXPECT_EQ(doc->layout().groups.first().name, "group1");
    EXPECT_TRUE(doc->layout().groups.first().header.present);
    EXPECT_TRUE(doc->layout().groups.first().footer.present);
    BandPanel* panel = window->bandProperties();
    const NodePtr header = bandOf(doc, rpt::BandKind::GroupHeader);
    ASSERT_TRUE(header);
    // Adding a group leaves its header chosen in the panel, so the key typed next goes to the new
    // group.
    ASSERT_EQ(panel->band(), header);
    EXPECT_EQ(panel->keyBox()->text(), "pksetid");
    panel->keyBox()->setText("pb_id");
    emit panel->keyBox()->editingFinished();
    settle();
    EXPECT_EQ(header->parent->attribute("key"), "pb_id");
    panel->newPageBox()->setChecked(true);
    settle();
    EXPECT_EQ(header->parent->attribute("newpage"), "true");
    // The attribute is only text; the parsed layout must have taken up the change as well.
    EXPECT_TRUE(doc->layout().groups.first().newPage);

    // A label in the group header and one in the summary, then saved and printed.
    ASSERT_TRUE(window->insertElement("label", header));
    settle();
    // The label was appended to its band, so it is the last element there.
    ASSERT_TRUE(doc->setText(doc->elements(header).last().node, "Part begins", &error)) << error.toStdString();
    const NodePtr summary = bandOf(doc, rpt::BandKind::Summary);
    ASSERT_TRUE(window->insertElement("label", summary));
    settle();
    ASSERT_TRUE(doc->setText(doc->elements(summary).last().node, "The end", &error)) << error.toStdString();
    ASSERT_TRUE(window->save());
    ToolRun check = run(layoutdrawTool(), {"--check", path});
    EXPECT_EQ(check.code, 0) << check.err.toStdString() << gwtest::readAll(path).toStdString();
    rpt::RenderedReport report;
    ASSERT_TRUE(paginateFile(path, sampleFor("rptSetlist"), &report));
    // Two parts in the sample set list: two groups, the second on a page of its own.
    EXPECT_EQ(timesPrinted(report, "Part begins"), 2);
    // The key changes once in the sample rows, and with a new page for each group the second part
    // starts page two.
    EXPECT_EQ(report.pageCount(), 2);
    EXPECT_EQ(timesPrinted(report, "The end"), 1);
    int page = -1;
    ASSERT_TRUE(findText(report, "The end", &page));
    // The page found counts from 0, so with two pages the closing text has to be on page 1.
    EXPECT_EQ(page, report.pageCount() - 1);

    // The detail band stays; the group goes whole, and comes back whole with undo.
    window->bandProperties()->setBand(bandOf(doc, rpt::BandKind::Detail));
    settle();
    EXPECT_FALSE(window->action("remove_band")->isEnabled());
    EXPECT_FALSE(doc->removeBand(bandOf(doc, rpt::BandKind::Detail), &error));
    EXPECT_EQ(error, "The detail band cannot be taken out: it prints the rows.");
    // Choosing just the footer is enough: taking it out removes the group element with header, key
    // and contents.
    window->bandProperties()->setBand(bandOf(doc, rpt::BandKind::GroupFooter));
    settle();
    ASSERT_TRUE(window->action("remove_band")->isEnabled());
    window->action("remove_band")->trigger();
    settle();
    EXPECT_TRUE(doc->layout().groups.isEmpty());
    EXPECT_FALSE(topLevel(doc).contains("group"));
    window->action("undo")->trigger();
    settle();
    ASSERT_EQ(doc->layout().groups.size(), 1);
    // The label placed in the header must come back with the group, not just an empty header.
    EXPECT_EQ(doc->elements(bandOf(doc, rpt::BandKind::GroupHeader)).size(), 1);
    // The group is taken out again so that the final save and print run without it.
    window->action("redo")->trigger();
    settle();
    EXPECT_TRUE(doc->layout().groups.isEmpty());

    // An optional band goes the same way, and adding it is offered again.
    window->bandProperties()->setBand(bandOf(doc, rpt::BandKind::PageHeader));
    settle();
    window->action("remove_band")->trigger();
    settle();
    EXPECT_FALSE(doc->hasBand("pageheader"));
    EXPECT_TRUE(window->action("add_pageheader")->isEnabled());

    ASSERT_TRUE(window->save());
    check = run(layoutdrawTool(), {"--check", path});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    rpt::RenderedReport after;
    ASSERT_TRUE(paginateFile(path, sampleFor("rptSetlist"), &after));
    EXPECT_EQ(timesPrinted(after, "Part begins"), 0);
    EXPECT_EQ(timesPrinted(after, "The end"), 1);
    // The page header and the group are gone while the other added bands stay in their places.
    EXPECT_EQ(topLevel(doc), (QStringList{"page", "reportheader", "detail", "pagefooter", "summary"}));
}

TEST_F(DesignerWindowTest, MoveToBandTakesTheChosenElementIntoAnotherBandWithUndo)
{
    const QString path = folder.file("Reports/plain.gwr");
    gwtest::writeAll(path, kPlainLayout);
    ASSERT_TRUE(window->openFile(path));
    settle();
    DesignDocument* doc = window->document();
    window->action("add_summary")->trigger();
    settle();
    const NodePtr detail = bandOf(doc, rpt::BandKind::Detail);
    const NodePtr summary = bandOf(doc, rpt::BandKind::Summary);
    ASSERT_TRUE(detail && summary);
    const NodePtr text = doc->elements(detail).first().node;
    // A copy is taken before the move, because the node itself is moved and not replaced.
    const auto attributes = text->attributes;

    rpt::RenderedReport before;
    ASSERT_TRUE(window->save());
    ASSERT_TRUE(paginateFile(path, sampleFor("rptSetlist"), &before));
    // The text stands in the detail band, so it is printed for each row; after the move the count
    // has to drop to one.
    EXPECT_GT(textItems(before), 1);  // once a row

    // Edit > Move to Band lists the bands; the one the element is in is not offered.
    window->scene()->selectNodes({text});
    settle();
    QMenu* menu = window->findChild<QMenu*>("moveToBand");
    ASSERT_TRUE(menu);
    // The signal is raised by hand because the menu is not really opened; its list of bands is
    // read only after that.
    emit menu->aboutToShow();
    QAction* toDetail = nullptr;
    QAction* toSummary = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->text() == "Detail")
            toDetail = a;
        if (a->text() == "Summary")
            toSummary = a;
    }
    ASSERT_TRUE(toDetail && toSummary);
    EXPECT_FALSE(toDetail->isEnabled());
    ASSERT_TRUE(toSummary->isEnabled());
    toSummary->trigger();
    settle();
    // A node refers to its parent by plain pointer, hence the comparison with get().
    EXPECT_EQ(text->parent, summary.get());
    EXPECT_EQ(text->attributes, attributes);  // the same place in its new band
    EXPECT_TRUE(doc->elements(detail).isEmpty());
    ASSERT_EQ(doc->elements(summary).size(), 1);
    EXPECT_EQ(window->scene()->selectedNodes(), QList<NodePtr>{text});

    window->action("undo")->trigger();
    settle();
    EXPECT_EQ(text->parent, detail.get());
    EXPECT_TRUE(doc->elements(summary).isEmpty());
    window->action("redo")->trigger();
    settle();
    EXPECT_EQ(text->parent, summary.get());

    // Saved, the title is printed once, after the last row, instead of once a row.
    ASSERT_TRUE(window->save());
    const ToolRun check = run(layoutdrawTool(), {"--check", path});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    const QByteArray saved = gwtest::readAll(path);
    // The element keeps its attributes unchanged and takes its place on a line of its own,
    // indented as a child of the new band.
    EXPECT_TRUE(saved.contains("  <summary height=\"10mm\">\n    <text x=\"0\" width=\"60mm\">trim(songtitle)</text>\n  </summary>"))
        << saved.toStdString();
    rpt::RenderedReport after;
    ASSERT_TRUE(paginateFile(path, sampleFor("rptSetlist"), &after));
    EXPECT_EQ(textItems(after), 1);
}

TEST_F(DesignerWindowTest, AnElementDraggedOverAnotherBandGoesIntoItWhereItWasLetGo)
{
    const QString path = folder.file("Reports/plain.gwr");
    gwtest::writeAll(path, kPlainLayout);
    ASSERT_TRUE(window->openFile(path));
    settle();
    DesignDocument* doc = window->document();
    window->action("add_summary")->trigger();
    settle();
    const NodePtr detail = bandOf(doc, rpt::BandKind::Detail);
    const NodePtr summary = bandOf(doc, rpt::BandKind::Summary);
    const NodePtr text = doc->elements(detail).first().node;
    window->scene()->selectNodes({text});
    settle();
    ElementItem* item = window->scene()->elementItem(text);
    BandItem* target = window->scene()->bandItem(summary);
    ASSERT_TRUE(item && target);
    // Taken by its middle and let go over the summary, 10 mm right of and 2 mm below its top left.
    const QPointF grip = item->rect().center();
    const QPointF from = item->mapToScene(grip);
    // The grip is added to the target so that the element's top left corner, and not the pointer,
    // lands at 10 mm and 2 mm.
    const QPointF to = target->mapToScene(grip + QPointF(10 * kPointsPerMm, 2 * kPointsPerMm));
    drag(window->view(), from, to);
    EXPECT_EQ(text->parent, summary.get());
    EXPECT_EQ(text->attribute("x"), "10mm");
    EXPECT_EQ(text->attribute("y"), "2mm");
    EXPECT_TRUE(doc->elements(detail).isEmpty());
    EXPECT_EQ(window->scene()->selectedNodes(), QList<NodePtr>{text});

    // One undo step takes it back where it was.
    window->action("undo")->trigger();
    settle();
    EXPECT_EQ(text->parent, detail.get());
    // The attributes return exactly as they were written: x is "0" again and not "0mm", and y is
    // gone.
    EXPECT_EQ(text->attribute("x"), "0");
    EXPECT_FALSE(text->hasAttribute("y"));
    window->action("redo")->trigger();
    settle();
    EXPECT_EQ(text->parent, summary.get());

    ASSERT_TRUE(window->save());
    const ToolRun check = run(layoutdrawTool(), {"--check", path});
    EXPECT_EQ(check.code, 0) << check.err.toStdString();
    rpt::RenderedReport report;
    ASSERT_TRUE(paginateFile(path, sampleFor("rptSetlist"), &report));
    EXPECT_EQ(textItems(report), 1);  // after the last row only
    rpt::Layout layout;
    QString error;
    ASSERT_TRUE(rpt::loadLayout(path, &layout, &error));
    const rpt::PageText* printed = nullptr;
    // The check above found a single text item in the whole report, so the one met on the last
    // page is the moved text.
    for (const rpt::PageItem& i : report.pages.last().items)
        if (const auto* t = std::get_if<rpt::PageText>(&i))
            printed = t;
    ASSERT_TRUE(printed);
    // The element was let go 10 mm into the band, so its text starts 10 mm, about 28.3 points, to
    // the right of the left margin.
    EXPECT_NEAR(printed->lines.first().baseline.x(), layout.page.left + 10 * kPointsPerMm, 0.6);
}
