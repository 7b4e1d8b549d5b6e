#pragma once
// Rows for a report from a JSON file: an array of objects whose values are strings, numbers,
// true/false or null. Columns come in the order they first appear; a row without a column leaves
// it empty. A layout's declared column types bring values into their type: a column declared as
// a date takes "YYYY-MM-DD" strings, one declared as datetime "YYYY-MM-DD hh:mm:ss".

#include "reports/dataset.h"

#include <QByteArray>
#include <QString>

namespace gw::rpt {

struct Layout;

// layout may be null: values then keep the JSON types. Messages name the file and the line.
bool parseRowsJson(const QByteArray& json, const QString& path, const Layout* layout, TableDataSet* rows,
                   QString* error);
bool loadRowsJson(const QString& path, const Layout* layout, TableDataSet* rows, QString* error);

} // namespace gw::rpt
