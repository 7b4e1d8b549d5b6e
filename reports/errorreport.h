#pragma once
// Printing the error report: one row of the error log through the layout rpterr in the working
// folder, after the printer dialog and without a preview.

#include "reports/dataset.h"
#include "store/errorlogstorage.h"

#include <QString>

namespace gw::rpt {

// The row as a data set with the columns of the error log table (NUMBER, NAME, MESSAGE, LINE,
// LINE_NO, PROGRAM, ERROR_TIME, RESP_INIT, CALLSTACK).
TableDataSet errorLogDataSet(const ErrorLogRow& row);

// Prints the row with rpterr from `folder`. False when nothing was printed: the layout is missing
// or faulty, printing failed (with the reason in *error) or the user cancelled the printer
// dialog (*error stays empty).
bool printErrorLogRow(const ErrorLogRow& row, const QString& folder, QString* error);

// Makes the error handler print its report this way, from the error handler's folder; a failure
// is shown to the user.
void installErrorReportPrinter();

} // namespace gw::rpt
