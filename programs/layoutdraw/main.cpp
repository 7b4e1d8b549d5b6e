// layoutdraw: the report designer, and a command line that draws a report layout over rows from
// a JSON file, for layout authors and tests.
//
//   layoutdraw [LAYOUT]             the designer window, with the layout open (or a new one)
//   layoutdraw --render LAYOUT --data ROWS.json --pdf OUT.pdf
//   layoutdraw --render LAYOUT --data ROWS.json --xls OUT.xls
//   layoutdraw --check LAYOUT
//
// ROWS.json is an array of row objects; dates are "YYYY-MM-DD" strings in the columns the layout
// declares as dates. Exit status 0 on success, 1 when the layout, the data or the output fails,
// 2 for a wrong command line.

#include "core/dialogs.h"
#include "programs/layoutdraw/designerwindow.h"
#include "reports/datasetxls.h"
#include "reports/layout.h"
#include "reports/reportrenderer.h"
#include "reports/rowsjson.h"
#include "programs/layoutdraw/previewpane.h"
#include "shell/inistuff.h"
#include "store/connection/database.h"
#include "shell/qtdialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: layoutdraw --render LAYOUT --data ROWS.json (--pdf OUT.pdf | --xls OUT.xls)\n"
    "       layoutdraw --check LAYOUT\n"
    "\n"
    "  --render LAYOUT   the layout file (.gwr) to draw\n"
    "  --data ROWS.json  the rows: a JSON array of objects (text, numbers, true/false, null;\n"
    "                    dates as \"YYYY-MM-DD\" in columns the layout declares as dates)\n"
    "  --pdf OUT.pdf     write the pages as a PDF file\n"
    "  --xls OUT.xls     write the rows as a spreadsheet\n"
    "  --check LAYOUT    only read the layout and report what is wrong with it\n";

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int usage(const QString& problem)
{
    say(QStringLiteral("layoutdraw: ") + problem);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// No arguments, or only the name of a layout file: the designer window.
bool wantsDesigner(int argc, char** argv)
{
    return argc == 1 || (argc == 2 && argv[1][0] != '-');
}

int designer(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("layoutdraw"));
    gw::setDialogs(std::make_unique<gw::QtDialogs>());
    // In a working folder of the program, its settings name the reports folder.
    // Its library, when there is one, offers its set lists to the preview (it is not created).
    if (!gw::findInWorkingFolder(QStringLiteral("GIGWRIGHT.INI")).isEmpty()) {
        gw::ini_stuff();
        if (QFileInfo::exists(gw::databasePath()))
            gw::openDatabase(gw::databasePath());
    }
    int code = 0;
    {
        gw::layoutdraw::DesignerWindow window;
        window.preview()->loadLibrary();
        if (argc == 2)
            window.openFile(app.arguments().at(1));
        window.show();
        code = app.exec();
    }
    gw::closeDatabase();
    gw::setDialogs(nullptr);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (wantsDesigner(argc, argv))
        return designer(argc, argv);
    // Drawing needs no screen; without one, use the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString layoutPath, dataPath, pdfPath, xlsPath, checkPath;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsageText, stdout);
            return 0;
        }
        QString* target = nullptr;
        if (a == QLatin1String("--render"))
            target = &layoutPath;
        else if (a == QLatin1String("--data"))
            target = &dataPath;
        else if (a == QLatin1String("--pdf"))
            target = &pdfPath;
        else if (a == QLatin1String("--xls"))
            target = &xlsPath;
        else if (a == QLatin1String("--check"))
            target = &checkPath;
        else
            return usage(QStringLiteral("unknown argument \"%1\"").arg(a));
        if (i + 1 >= args.size() || args.at(i + 1).isEmpty())
            return usage(QStringLiteral("%1 needs a file name").arg(a));
        if (!target->isEmpty())
            return usage(QStringLiteral("%1 is given twice").arg(a));
        *target = args.at(++i);
    }

    QString error;
    if (!checkPath.isEmpty()) {
        if (!layoutPath.isEmpty() || !dataPath.isEmpty() || !pdfPath.isEmpty() || !xlsPath.isEmpty())
            return usage(QStringLiteral("--check goes alone"));
        gw::rpt::Layout layout;
        if (!gw::rpt::loadLayout(checkPath, &layout, &error)) {
            say(error);
            return kFailed;
        }
        std::printf("%s: the layout is fine\n", checkPath.toLocal8Bit().constData());
        return 0;
    }
    if (layoutPath.isEmpty())
        return usage(QStringLiteral("--render LAYOUT is missing"));
    if (dataPath.isEmpty())
        return usage(QStringLiteral("--data ROWS.json is missing"));
    if (pdfPath.isEmpty() == xlsPath.isEmpty())
        return usage(QStringLiteral("give one of --pdf OUT.pdf and --xls OUT.xls"));

    gw::rpt::ReportRenderer renderer;
    if (!renderer.load(layoutPath, &error)) {
        say(error);
        return kFailed;
    }
    gw::rpt::TableDataSet rows;
    if (!gw::rpt::loadRowsJson(dataPath, &renderer.layout(), &rows, &error)) {
        say(error);
        return kFailed;
    }
    if (!xlsPath.isEmpty()) {
        // The layout's column types have already made dates of the date columns.
        QStringList notes;
        if (!gw::rpt::writeDataSetXls(xlsPath, rows, &error, &notes)) {
            say(error);
            return kFailed;
        }
        for (const QString& note : std::as_const(notes))
            say(QStringLiteral("layoutdraw: ") + note);
        return 0;
    }
    if (!renderer.renderPdf(rows, pdfPath, &error)) {
        say(error);
        return kFailed;
    }
    return 0;
}
