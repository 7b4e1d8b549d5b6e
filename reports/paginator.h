#pragma once
// Lays a layout out over a data set into pages.

#include "reports/dataset.h"
#include "reports/layout.h"
#include "reports/renderedreport.h"

#include <QDate>

namespace gw::rpt {

struct RenderOptions {
    QDate today = QDate::currentDate();  // what today() gives
    int maxPages = 10000;                // a report that would grow longer is refused
};

// Bands are placed top to bottom: the report header on the first page, then on every page the
// page header; per row the headers of the groups that start there, the detail band, the footers
// of the groups that end there; the summary after the last row; the page footer at the bottom of
// every page. Text that stretches continues on the next page when the page is full. When the
// layout shows the page count, the pages are laid out again knowing it.
bool paginateReport(const Layout& layout, const DataSet& data, const RenderOptions& options,
                    RenderedReport* report, QString* error);

} // namespace gw::rpt
