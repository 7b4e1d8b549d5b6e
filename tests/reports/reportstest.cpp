/*
 * Builds the inputs of the report tests and reads back what the reports produce. Layouts come from
 * a built-in resource or from XML text, setlistRows supplies matching data, and paginate turns the
 * two into pages. PDF files are read by running pdftotext and pdfinfo through runTool. Problems
 * are recorded as non-fatal failures, so a helper still returns a value, perhaps an empty one, and
 * the calling test carries on with it.
 */
#include "reportstest.h"

#include "reports/defaultlayouts.h"
#include "reports/paginator.h"

#include "support/workfolder.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace gwtest {

using namespace gw::rpt;

Layout shippedLayout(const QString& name)
{
    Layout layout;
    QString error;
    const QString resource = defaultLayoutResource(name);
    EXPECT_FALSE(resource.isEmpty()) << name.toStdString();
    EXPECT_TRUE(loadLayout(resource, &layout, &error)) << error.toStdString();
    return layout;
}

Layout layoutFrom(const QString& xml, const QString& path)
{
    Layout layout;
    QString error;
    EXPECT_TRUE(parseLayout(xml.toUtf8(), path, &layout, &error)) << error.toStdString();
    return layout;
}

QString layoutError(const QString& xml, const QString& path)
{
    Layout layout;
    QString error;
    EXPECT_FALSE(parseLayout(xml.toUtf8(), path, &layout, &error)) << xml.toStdString();
    return error;
}

// The values of addRow follow the order of the column names, so a column added to one list needs
// its place in the other.
TableDataSet setlistRows(const QStringList& titles, const QList<bool>& pageBreakAfter)
{
    TableDataSet data({"pksetid", "setdesc", "dcreated", "act_fk_a", "fave_flg_a", "norder", "pksongid",
                       "songtitle", "songlength", "keyof", "tempo", "leadvox", "notes", "act_fk_c",
                       "fave_flg_c", "place_flg", "pagebr_flg", "pb_id"});
    int pb = 0;
    for (int i = 0; i < titles.size(); ++i) {
        const bool placeholder = titles[i].startsWith(QLatin1Char('~'));
        // The flag list may be shorter than the titles; rows beyond its end have no page break.
        const bool pageBreak = i < pageBreakAfter.size() && pageBreakAfter[i];
        data.addRow({7, "Saturday Gig", QDate(2026, 5, 2), 1, false, i + 1, 100 + i,
                     placeholder ? titles[i].mid(1) : titles[i], QStringLiteral("03:%1").arg(10 + i), "G",
                     "Medium", "", "", 1, false, placeholder, pageBreak, pb});
        // The number rises only after the row is stored, so a row with a break still belongs to
        // the group it closes. Flags false, true, false give pb_id 0, 0, 1.
        if (pageBreak)
            ++pb;
    }
    return data;
}

RenderedReport paginate(const Layout& layout, const DataSet& data)
{
    RenderedReport report;
    QString error;
    RenderOptions options;
    // A fixed date keeps output that depends on today the same in every run.
    options.today = QDate(2026, 4, 1);
    EXPECT_TRUE(paginateReport(layout, data, options, &report, &error)) << error.toStdString();
    return report;
}

ToolRun runTool(const QString& program, const QStringList& arguments)
{
    return runTool(program, arguments, 60000);
}

ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        // The result still has its initial exit code of -1 here, so a caller comparing with 0
        // fails as well.
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // After the kill the process is waited for again, so that the QProcess is not destroyed
        // while its program is still running.
        process.waitForFinished(10000);
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return run;
    }
    // A crashed program has no meaningful exit code and is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString layoutdrawPath()
{
    return binDir() + QStringLiteral("/layoutdraw");
}

QString pdfText(const QString& pdf, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The dash as output name makes pdftotext write to standard output, where runTool collects it.
    args << pdf << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args).out;
}

int pdfPageCount(const QString& pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf}).out;
    // pdfinfo prints one "Pages:" line, and the number follows those six characters after some
    // blanks. Without such a line the result is -1, which no real page count equals.
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace gwtest
