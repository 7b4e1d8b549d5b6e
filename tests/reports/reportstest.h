#pragma once
// Helpers shared by the report engine tests.

#include "reports/dataset.h"
#include "reports/layout.h"
#include "reports/renderedreport.h"
#include "reports/reportrenderer.h"

#include <QString>
#include <QStringList>

namespace gwtest {

// A shipped layout read from the program's built-in copy; fails the test when it does not load.
gw::rpt::Layout shippedLayout(const QString& name);
// A layout from XML text, as if read from path (a folder that need not exist); fails the test on error.
gw::rpt::Layout layoutFrom(const QString& xml, const QString& path = QStringLiteral("/layouts/test.gwr"));
// The error text of a layout that must not load.
QString layoutError(const QString& xml, const QString& path = QStringLiteral("/layouts/test.gwr"));

// Set list rows as printing a set list builds them: one per title, in running order, with the
// page-break group numbers worked out from the flags. A title starting with "~" is a placeholder.
gw::rpt::TableDataSet setlistRows(const QStringList& titles, const QList<bool>& pageBreakAfter = {});

gw::rpt::RenderedReport paginate(const gw::rpt::Layout& layout, const gw::rpt::DataSet& data);

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs a program and waits for it (fails the test when it cannot start or hangs).
ToolRun runTool(const QString& program, const QStringList& arguments);
// The same with a limit: a program still running after timeoutMs is killed and the test fails.
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs);
QString layoutdrawPath();
// What pdftotext reads from a PDF (pages separated by form feeds).
QString pdfText(const QString& pdf, bool layout = false);
int pdfPageCount(const QString& pdf);

// Records what the preview and printer paths were handed, instead of opening dialogs.
class RecordingPresenter : public gw::rpt::ReportPresenter {
public:
    bool preview(const gw::rpt::RenderedReport& report, QString*) override
    {
        previews.append(report);
        return true;
    }
    bool print(const gw::rpt::RenderedReport& report, QString*, bool* cancelled) override
    {
        prints.append(report);
        *cancelled = cancelPrinting;
        return true;
    }
    QList<gw::rpt::RenderedReport> previews;
    QList<gw::rpt::RenderedReport> prints;
    bool cancelPrinting = false;
};

} // namespace gwtest
