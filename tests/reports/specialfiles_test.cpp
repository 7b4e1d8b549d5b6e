// Files a layout, its data or its output name that are not plain files, and drawings that reach
// for other files: each is refused with a message instead of hanging, replacing a pipe or device,
// or reading outside the layout's folder.

#include "reportstest.h"

#include "reports/layout.h"
#include "reports/reportrenderer.h"
#include "reports/xlswriter.h"

#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

using namespace gw::rpt;

namespace {

// Builds pipes, a device node, folders and drawings inside a temporary folder, uses them as input
// or output of a report, and compares the exact refusal. Pipe cases run the layout tool as a
// separate process under this limit, since a blocked open inside the test itself would stop the
// whole run. Folder, device and drawing cases call the layout reader and the writers directly.
// After a refused write the tests also look at the target again, because it must still be the same
// kind of file. The expected line numbers depend on how the text builders below lay out their
// lines.
constexpr int kToolLimitMs = 20000;  // far more than a check takes; a hang is killed there

// The error is expected as the last line, whatever was logged before it. Trimming first matters: a
// closing line break would otherwise make the last part empty. Empty text gives an empty string,
// as split always returns at least one part.
QString lastLine(const QString& text)
{
    return text.trimmed().split('\n').last();
}

// Opening a pipe for reading normally waits until someone opens it for writing. No test does so,
// which makes a careless open hang. Gives false when the name is already taken.
bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// False also when nothing is there any more, so it catches both a removed pipe and one replaced by
// a plain file.
bool isFifo(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A character device like /dev/null inside the test's folder, so that nothing of the system is at
// stake; empty when this machine does not allow making one.
QString makeNullDevice(const gwtest::WorkFolder& folder)
{
    const QString path = folder.file("null");
    // Making a device node usually needs special rights. A failure is reported by the empty path
    // rather than as a test failure.
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        return QString();
    return path;
}

// stat follows links, so this answers for the target of a link, not for the link itself.
bool isCharDevice(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

QString layoutWithImage(const QString& src)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<layout version=\"1\">\n<detail>\n"
                          "<image width=\"20mm\" height=\"10mm\" src=\"%1\"/>\n</detail>\n</layout>\n")
        .arg(src);
}

QByteArray svg(const QByteArray& inside, const QByteArray& before = {})
{
    return "<?xml version=\"1.0\"?>\n" + before
           + "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
             "width=\"40\" height=\"20\">\n"
           + inside + "\n</svg>\n";
}

} // namespace

TEST(SpecialFiles, APipeAsImageLayoutOrDataDoesNotHangTheCheck)
{
    gwtest::WorkFolder folder;
    ASSERT_TRUE(makeFifo(folder.file("logo.png")));
    // The layout itself is a plain file; just the image it names is a pipe.
    gwtest::writeAll(folder.file("logo.gwr"), layoutWithImage("logo.png").toUtf8());
    const QString tool = gwtest::layoutdrawPath();

    gwtest::ToolRun run = gwtest::runTool(tool, {"--check", folder.file("logo.gwr")}, kToolLimitMs);
    // A regular exit code of 1 is a refusal by the tool itself; a run killed at the limit would
    // not give the expected message.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lastLine(run.err), folder.file("logo.gwr") + " line 4: the image \"logo.png\" cannot be read: it is a "
                                                           "pipe, not a file");

    ASSERT_TRUE(makeFifo(folder.file("pipe.gwr")));
    run = gwtest::runTool(tool, {"--check", folder.file("pipe.gwr")}, kToolLimitMs);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lastLine(run.err), folder.file("pipe.gwr") + ": the layout file is a pipe, not a file");

    ASSERT_TRUE(makeFifo(folder.file("rows.json")));
    // A shipped layout is used here so that the data file is the one thing wrong.
    const QString layout = gwtest::sourceDir() + "/resources/layouts/rptSetlist.gwr";
    run = gwtest::runTool(tool, {"--render", layout, "--data", folder.file("rows.json"), "--pdf", folder.file("o.pdf")},
                          kToolLimitMs);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lastLine(run.err), folder.file("rows.json") + ": the data file is a pipe, not a file");

    // A folder does not block when opened, so this case needs no separate process. x.gwr is not
    // written in this test: the layout comes as text and the path serves to find the image beside
    // it.
    QDir(folder.path()).mkdir("folder.png");
    EXPECT_TRUE(gwtest::layoutError(layoutWithImage("folder.png"), folder.file("x.gwr"))
                    .endsWith("the image \"folder.png\" cannot be read: it is a folder, not a file"));
}

TEST(SpecialFiles, OutputToAPipeOrADeviceIsRefusedAndLeavesItAlone)
{
    gwtest::WorkFolder folder;
    const QString tool = gwtest::layoutdrawPath();
    const QString layout = gwtest::sourceDir() + "/resources/layouts/rptSetlist.gwr";
    const QString rows = gwtest::sourceDir() + "/tests/fixtures/reports/setlist.json";
    ASSERT_TRUE(makeFifo(folder.file("out.pdf")));
    ASSERT_TRUE(makeFifo(folder.file("out.xls")));

    gwtest::ToolRun run = gwtest::runTool(tool, {"--render", layout, "--data", rows, "--pdf", folder.file("out.pdf")},
                                          kToolLimitMs);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(lastLine(run.err), "cannot write " + folder.file("out.pdf") + ": it is a pipe, not a file");
    // Writing a new file and renaming it over the target would succeed and leave a plain file
    // here, so the type is checked as well as the message.
    EXPECT_TRUE(isFifo(folder.file("out.pdf")));

    run = gwtest::runTool(tool, {"--render", layout, "--data", rows, "--xls", folder.file("out.xls")}, kToolLimitMs);
    EXPECT_EQ(run.exitCode, 1);
    // The workbook writer words its message differently from the PDF one: a capital letter and the
    // path in quotes.
    EXPECT_EQ(lastLine(run.err), "Cannot write \"" + folder.file("out.xls") + "\": it is a pipe, not a file");
    EXPECT_TRUE(isFifo(folder.file("out.xls")));

    // A device (here one like /dev/null, made in the test's folder) and a link to one.
    const QString device = makeNullDevice(folder);
    // The skip ends the test at this point; the pipe checks above have already run.
    if (device.isEmpty())
        GTEST_SKIP() << "this machine does not allow making a device node";
    ASSERT_TRUE(QFile::link(device, folder.file("link.pdf")));
    TableDataSet data({"songtitle", "lyrics_txt"});
    data.addRow({"Song", "Words"});
    ReportRenderer renderer;
    renderer.setLayout(gwtest::shippedLayout("rptlyrics"));
    // The device is tried directly and through a link. The message must name the path as it was
    // given, not the target of the link.
    for (const QString& path : {device, folder.file("link.pdf")}) {
        QString error;
        EXPECT_FALSE(renderer.renderPdf(data, path, &error)) << path.toStdString();
        EXPECT_EQ(error, "cannot write " + path + ": it is a device, not a file");
        // The same error string is used for both writers, so this call must replace the text left
        // by the PDF attempt.
        EXPECT_FALSE(gw::writeXls(path, QStringList{"a"}, QList<QVariantList>{QVariantList{1}}, &error));
        EXPECT_EQ(error, "Cannot write \"" + path + "\": it is a device, not a file");
    }
    EXPECT_TRUE(isCharDevice(device));
    // A rename over the link would have put a plain file in its place and left the device
    // untouched, so the link is checked separately.
    EXPECT_TRUE(QFileInfo(folder.file("link.pdf")).isSymLink());
}

TEST(SpecialFiles, DrawingsThatReferToOtherFilesAreRefused)
{
    gwtest::WorkFolder folder;
    QDir(folder.path()).mkdir("layouts");
    // A readable picture is stored once outside the layout's folder and once inside it. Since both
    // would load, a refusal can only come from the reference.
    QImage secret(40, 20, QImage::Format_RGB32);
    secret.fill(Qt::red);
    ASSERT_TRUE(secret.save(folder.file("secret.png")));
    ASSERT_TRUE(secret.save(folder.file("layouts/near.png")));
    const QString path = folder.file("layouts/logo.gwr");
    // Base64 form of the same picture, for writing it into a drawing as a data address.
    const QByteArray png = gwtest::readAll(folder.file("secret.png")).toBase64();

    // A drawing that holds everything it shows loads, pictures written in place included.
    gwtest::writeAll(folder.file("layouts/plain.svg"), svg("<rect width=\"40\" height=\"20\" fill=\"#0000ff\"/>"
                                                            "<use xlink:href=\"#r\"/><rect id=\"r\" fill=\"url(#g)\"/>"));
    gwtest::writeAll(folder.file("layouts/inline.svg"),
                     svg("<image width=\"40\" height=\"20\" xlink:href=\"data:image/png;base64," + png + "\"/>"));
    for (const char* name : {"plain.svg", "inline.svg"}) {
        const Layout good = gwtest::layoutFrom(layoutWithImage(name), path);
        // Asserted because the first element is read on the next line.
        ASSERT_EQ(good.detail.elements.size(), 1);
        EXPECT_EQ(good.detail.elements[0].image.size(), QSize(40, 20)) << name;
    }
    const QImage plain = gwtest::layoutFrom(layoutWithImage("plain.svg"), path).detail.elements[0].image;
    // The size alone would also fit a blank picture. The blue point in the middle shows that the
    // drawing was really painted.
    EXPECT_EQ(plain.pixelColor(20, 10), QColor(Qt::blue));

    // Pairs of a drawing and the start of the reason expected for it. They cover absolute, parent
    // and file addresses in images, references from use elements, url() in attributes and in style
    // sheets, imports, a stylesheet instruction, declared entities and broken XML. near.png lies
    // right beside the layout and is refused too: a drawing may refer to its own parts, but to no
    // other file, wherever that is.
    const std::pair<QByteArray, QString> refused[] = {
        {svg("<image width=\"40\" height=\"20\" xlink:href=\"" + folder.file("secret.png").toUtf8() + "\"/>"),
         "it refers to \"" + folder.file("secret.png") + "\" (line 3 of the drawing)"},
        {svg("<image width=\"40\" height=\"20\" xlink:href=\"../secret.png\"/>"),
         "it refers to \"../secret.png\" (line 3 of the drawing)"},
        {svg("<image width=\"40\" height=\"20\" href=\"near.png\"/>"), "it refers to \"near.png\" (line 3"},
        {svg("<image width=\"40\" height=\"20\" xlink:href=\"file:///etc/passwd\"/>"), "it refers to \"file:///etc/passwd\""},
        {svg("<use xlink:href=\"other.svg#part\"/>"), "it refers to \"other.svg#part\""},
        {svg("<rect width=\"4\" height=\"2\" style=\"fill: url('../secret.png')\"/>"), "it refers to \"../secret.png\""},
        {svg("<style>rect { fill: url(/x/y.svg#p) }</style>"), "it refers to \"/x/y.svg#p\""},
        {svg("<style>@import 'other.css';</style>"), "it refers to \"@import\""},
        {svg("", "<?xml-stylesheet type=\"text/css\" href=\"/tmp/s.css\"?>\n"), "it refers to \"type=\"text/css\" href=\"/tmp/s.css\"\""},
        {svg("", "<!DOCTYPE svg [ <!ENTITY x SYSTEM \"/etc/passwd\"> ]>\n"), "it declares entities"},
        {svg("<rect>"), "the drawing is not well-formed XML"},
    };
    int n = 0;
    for (const auto& [bytes, why] : refused) {
        // A new name for each drawing, so no case can be answered from an earlier file.
        const QString name = QStringLiteral("bad%1.svg").arg(++n);
        gwtest::writeAll(folder.file("layouts/" + name), bytes);
        const QString error = gwtest::layoutError(layoutWithImage(name), path);
        EXPECT_TRUE(error.startsWith(path + " line 4: the image \"" + name + "\" cannot be read: " + why))
            << bytes.toStdString() << "\n  got: " << error.toStdString();
    }
    // A compressed drawing cannot be looked into, so it is refused as well.
    gwtest::writeAll(folder.file("layouts/packed.svgz"), QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(40, '\0'));
    EXPECT_TRUE(gwtest::layoutError(layoutWithImage("packed.svgz"), path).contains("a compressed drawing"));
}
