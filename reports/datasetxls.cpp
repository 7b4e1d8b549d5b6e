/*
 * Copies a data set cell by cell into rows in memory and hands them to writeXls, whose result it
 * returns.
 */
#include "reports/datasetxls.h"

#include "reports/xlswriter.h"

namespace gw::rpt {

bool writeDataSetXls(const QString& path, const DataSet& data, QString* error, QStringList* notes)
{
    const QStringList columns = data.columns();
    const int columnCount = int(columns.size());
    QList<QVariantList> rows;
    rows.reserve(data.rowCount());
    for (int r = 0; r < data.rowCount(); ++r) {
        QVariantList row;
        // Empty cells are appended too, so positions in a row match the column names.
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            row.append(data.value(r, c));
        rows.append(std::move(row));
    }
    return writeXls(path, columns, rows, error, notes);
}

} // namespace gw::rpt
