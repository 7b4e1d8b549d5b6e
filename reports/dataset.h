#pragma once
// The rows a report prints: named columns and, per row and column, a value. Values are QVariants
// holding QString (text), int/qlonglong/double (numbers), bool (flags), QDate or QDateTime; a null
// QVariant is an empty value. Columns are found by name without regard to case.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace gw::rpt {

class DataSet {
public:
    virtual ~DataSet() = default;
    virtual QStringList columns() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;

    // Index of a column by name, any case; -1 when there is none.
    int columnIndex(const QString& name) const;
};

// A data set held in memory, built row by row.
class TableDataSet : public DataSet {
public:
    TableDataSet() = default;
    explicit TableDataSet(const QStringList& columns);

    QStringList columns() const override { return m_columns; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override;

    // Adds a column (empty in every existing row); returns its index, or the index of the column
    // of that name when it is already there.
    int addColumn(const QString& name);
    // Appends a row; missing trailing values are empty, extra ones are dropped.
    void addRow(const QList<QVariant>& values);
    void setValue(int row, int column, const QVariant& value);

private:
    QStringList m_columns;
    QList<QList<QVariant>> m_rows;
};

} // namespace gw::rpt
