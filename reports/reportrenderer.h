#pragma once
// The report engine's front: load a layout, lay it out over a data set and put the pages out as
// a PDF file, in the modal print preview, or straight to a printer. Every way out paints the same
// pages from the same layout pass.
//
//     gw::rpt::ReportRenderer renderer;
//     QString error;
//     if (!renderer.load(layoutPath, &error) || !renderer.renderPdf(data, pdfPath, &error))
//         gw::messagebox(error, ...);

#include "reports/dataset.h"
#include "reports/layout.h"
#include "reports/paginator.h"
#include "reports/renderedreport.h"

#include <memory>

namespace gw::rpt {

// Shows laid-out pages to the user. The program's presenter opens Qt's print dialogs; tests
// install one that records what it was given, so that no test opens a real dialog.
class ReportPresenter {
public:
    virtual ~ReportPresenter() = default;
    // A modal, maximised print preview; the user prints from it through the printer dialog.
    virtual bool preview(const RenderedReport& report, QString* error) = 0;
    // The printer dialog, then printing without a preview. A cancelled dialog prints nothing and
    // sets *cancelled.
    virtual bool print(const RenderedReport& report, QString* error, bool* cancelled) = 0;
};

ReportPresenter& reportPresenter();
// Installs a presenter; returns the previous one (null to go back to the program's own).
std::unique_ptr<ReportPresenter> setReportPresenter(std::unique_ptr<ReportPresenter> presenter);
// The program's presenter on QPrintPreviewDialog and QPrintDialog.
std::unique_ptr<ReportPresenter> makeQtReportPresenter();

class ReportRenderer {
public:
    // Reads the layout file; false with a message naming the file and line when it is faulty.
    bool load(const QString& layoutPath, QString* error);
    void setLayout(const Layout& layout);
    const Layout& layout() const { return m_layout; }
    bool isLoaded() const { return m_loaded; }

    void setOptions(const RenderOptions& options) { m_options = options; }
    const RenderOptions& options() const { return m_options; }

    bool paginate(const DataSet& data, RenderedReport* report, QString* error) const;
    bool renderPdf(const DataSet& data, const QString& pdfPath, QString* error) const;
    bool preview(const DataSet& data, QString* error) const;
    bool print(const DataSet& data, QString* error, bool* cancelled = nullptr) const;

private:
    Layout m_layout;
    bool m_loaded = false;
    RenderOptions m_options;
};

} // namespace gw::rpt
