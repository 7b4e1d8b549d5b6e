// The program's own way to show pages: Qt's print preview and printer dialogs. Kept apart from the
// rest of the engine so that everything else can be exercised without opening a dialog.

#include "reports/reportrenderer.h"

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace gw::rpt {

namespace {

void setUpPrinter(QPrinter& printer, const RenderedReport& report)
{
    printer.setDocName(report.title);
    printer.setCreator(QStringLiteral("Gigwright"));
    // Full-page mode: the painter's origin is the paper's corner, as the layout's margins expect.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(report.pageSize,
                                      report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
}

bool paintAll(QPrinter& printer, const RenderedReport& report, QString* error)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("the printer could not be started");
        return false;
    }
    // The pages the user asked for in the printer dialog, or all of them.
    int first = 0;
    int last = report.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qBound(0, printer.fromPage() - 1, last);
        last = qBound(first, printer.toPage() > 0 ? printer.toPage() - 1 : last, last);
    }
    for (int i = first; i <= last; ++i) {
        if (i > first)
            printer.newPage();
        paintPage(painter, report, i);
    }
    painter.end();
    return true;
}

class QtReportPresenter : public ReportPresenter {
public:
    bool preview(const RenderedReport& report, QString* error) override
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, report);
        QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
        dialog.setWindowTitle(report.title);
        bool ok = true;
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&](QPrinter* target) { ok = paintAll(*target, report, error) && ok; });
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
        dialog.exec();
        return ok;
    }

    bool print(const RenderedReport& report, QString* error, bool* cancelled) override
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, report);
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setMinMax(1, report.pageCount());
        if (dialog.exec() != QDialog::Accepted) {
            *cancelled = true;
            return true;
        }
        return paintAll(printer, report, error);
    }
};

} // namespace

std::unique_ptr<ReportPresenter> makeQtReportPresenter()
{
    return std::make_unique<QtReportPresenter>();
}

} // namespace gw::rpt
