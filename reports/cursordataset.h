#pragma once
// A cursor of the data engine as the rows of a report: its fields are the columns, its visible
// rows (deleted and filtered-out rows left out) are the rows, in the cursor's current order.
// Values are the buffered ones, as the user sees them; dates come as QDate (an invalid QDate for
// an empty date). The data set reads the cursor live and does not own it.

#include "reports/dataset.h"

namespace gw {
class Cursor;
}

namespace gw::rpt {

class CursorDataSet : public DataSet {
public:
    explicit CursorDataSet(const Cursor& cursor) : m_cursor(cursor) {}

    QStringList columns() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;

private:
    const Cursor& m_cursor;
};

} // namespace gw::rpt
