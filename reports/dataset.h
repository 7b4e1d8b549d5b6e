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
    virtual int columnIndex(const QString& name) const;
};

// A data set held in memory, built row by row. Columns are found through a hash. A row that
// holds values in only a few of many columns keeps just those, so rows with differing columns
// take room for what they hold, not for every column of the data set.
class TableDataSet : public DataSet {
public:
    TableDataSet() = default;
    explicit TableDataSet(const QStringList& columns);

    QStringList columns() const override { return m_columns; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override;
    int columnIndex(const QString& name) const override;

    // Adds a column (empty in every existing row); returns its index, or the index of the column
    // of that name when it is already there.
    int addColumn(const QString& name);
    // Appends a row; missing trailing values are empty, extra ones are dropped.
    void addRow(const QList<QVariant>& values);
    // Appends a row from (column, value) pairs, each column at most once; the others are empty.
    void addSparseRow(const QList<QPair<int, QVariant>>& values);
    void setValue(int row, int column, const QVariant& value);

    // The values the rows keep, empty ones included where a row is kept in full.
    qsizetype storedValueCount() const;

private:
    struct Row {
        QList<QVariant> dense;                // values of columns 0.., when kept in full
        QList<QPair<int, QVariant>> sparse;   // otherwise (column, value), by column
        bool isSparse = false;
    };
    QStringList m_columns;
    QHash<QString, int> m_index;  // case-folded name -> column
    QList<Row> m_rows;
};

} // namespace gw::rpt
