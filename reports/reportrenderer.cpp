/*
 * Runs a layout over a data set and passes the resulting pages to a PDF file or to the installed
 * presenter. Each way out paginates afresh into a local report and goes no further if that fails.
 * A layout must be loaded or set first.
 */
#include "reports/reportrenderer.h"

namespace gw::rpt {

namespace {

std::unique_ptr<ReportPresenter>& installedPresenter()
{
    static std::unique_ptr<ReportPresenter> presenter;
    return presenter;
}

} // namespace

ReportPresenter& reportPresenter()
{
    auto& p = installedPresenter();
    if (!p)
        p = makeQtReportPresenter();
    return *p;
}

std::unique_ptr<ReportPresenter> setReportPresenter(std::unique_ptr<ReportPresenter> presenter)
{
    // The old presenter is moved out first, since assigning straight away would destroy it.
    // Storing null makes the next reportPresenter() call create the Qt one.
    auto previous = std::move(installedPresenter());
    installedPresenter() = std::move(presenter);
    return previous;
}

bool ReportRenderer::load(const QString& layoutPath, QString* error)
{
    // A failed load also bars a layout loaded earlier, until the next successful load or
    // setLayout.
    m_loaded = loadLayout(layoutPath, &m_layout, error);
    return m_loaded;
}

void ReportRenderer::setLayout(const Layout& layout)
{
    m_layout = layout;
    m_loaded = true;
}

bool ReportRenderer::paginate(const DataSet& data, RenderedReport* report, QString* error) const
{
    if (!m_loaded) {
        *error = QStringLiteral("no report layout is loaded");
        return false;
    }
    return paginateReport(m_layout, data, m_options, report, error);
}

bool ReportRenderer::renderPdf(const DataSet& data, const QString& pdfPath, QString* error) const
{
    RenderedReport report;
    return paginate(data, &report, error) && writePdf(report, pdfPath, error);
}

bool ReportRenderer::preview(const DataSet& data, QString* error) const
{
    RenderedReport report;
    return paginate(data, &report, error) && reportPresenter().preview(report, error);
}

bool ReportRenderer::print(const DataSet& data, QString* error, bool* cancelled) const
{
    bool dummy = false;
    bool* c = cancelled ? cancelled : &dummy;
    *c = false;
    RenderedReport report;
    return paginate(data, &report, error) && reportPresenter().print(report, error, c);
}

} // namespace gw::rpt
