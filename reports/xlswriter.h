#pragma once
// Writes a data set as an Excel 97-2003 workbook (.xls): BIFF8 records in a compound file.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace gw {

// Writes the column names as a first (bold, frozen) row, then one row per entry of `rows`:
// - numbers (integer and floating types) as numbers; NaN and infinities as the error #NUM!;
// - QDate as a date shown MM/DD/YYYY, QDateTime as a date and time shown
//   MM/DD/YYYY hh:mm:ss AM/PM; dates before 1900, which a workbook cannot hold, as their text;
// - bool as TRUE/FALSE;
// - text as Unicode text; a cell holds at most 32,767 characters, so longer texts are cut;
// - null or invalid values, invalid dates and empty texts as blank cells;
// - values of any other type as their text.
// A row may hold more values than there are column names; those are written too, up to the
// 256 columns of a worksheet. A worksheet has 65,536 rows, so a longer data set goes on further
// worksheets ("Sheet2", ...), each headed by the column names.
// Each cut text and each further worksheet is described in *notes (when given) for the user.
// An existing file is replaced; if writing fails it is left as it was. Returns false with a
// message in *error (when given) if the data does not fit a workbook or the file cannot be written.
bool writeXls(const QString& path, const QStringList& columns, const QList<QVariantList>& rows,
              QString* error, QStringList* notes = nullptr);

} // namespace gw
