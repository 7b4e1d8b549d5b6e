#pragma once
// A whole data set as an .xls workbook: its column names, then every row.

#include "reports/dataset.h"

#include <QString>
#include <QStringList>

namespace gw::rpt {

// Every row and column of data, written by writeXls (see reports/xlswriter.h for the cell types,
// the limits and the notes); an existing file is replaced.
bool writeDataSetXls(const QString& path, const DataSet& data, QString* error, QStringList* notes = nullptr);

} // namespace gw::rpt
