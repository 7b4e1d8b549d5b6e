/*
 * Keeps report rows in memory in two forms, in full from column 0 on or as sorted (column, value)
 * pairs, and hides the difference behind value() and setValue(). Column names go through a
 * case-folded hash that is kept in step with the column list. Reading a cell that holds nothing,
 * or lies outside the table, gives a null QVariant.
 */
#include "reports/dataset.h"

#include <algorithm>

namespace gw::rpt {

namespace {

bool byColumn(const QPair<int, QVariant>& a, const QPair<int, QVariant>& b)
{
    return a.first < b.first;
}

} // namespace

int DataSet::columnIndex(const QString& name) const
{
    // The list is fetched on each call and searched in order, so of two equal names the first
    // wins. TableDataSet replaces this with its hash.
    const QStringList names = columns();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TableDataSet::TableDataSet(const QStringList& columns)
    : m_columns(columns)
{
    // A list with the same name twice keeps both, as given; the first is the one found by name.
    for (int i = int(columns.size()) - 1; i >= 0; --i)
        m_index.insert(columns.at(i).toCaseFolded(), i);
}

int TableDataSet::columnIndex(const QString& name) const
{
    return m_index.value(name.toCaseFolded(), -1);
}

QVariant TableDataSet::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const Row& r = m_rows.at(row);
    if (!r.isSparse)
        return column < r.dense.size() ? r.dense.at(column) : QVariant();
    // The search compares column numbers alone, so the value in the key can stay null.
    const QPair<int, QVariant> key(column, QVariant());
    const auto it = std::lower_bound(r.sparse.cbegin(), r.sparse.cend(), key, byColumn);
    return it != r.sparse.cend() && it->first == column ? it->second : QVariant();
}

int TableDataSet::addColumn(const QString& name)
{
    const QString key = name.toCaseFolded();
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return it.value();
    m_columns.append(name);
    const int index = int(m_columns.size()) - 1;
    m_index.insert(key, index);
    return index;
}

void TableDataSet::addRow(const QList<QVariant>& values)
{
    Row row;
    row.dense = values.mid(0, m_columns.size());
    m_rows.append(std::move(row));
}

void TableDataSet::addSparseRow(const QList<QPair<int, QVariant>>& values)
{
    Row row;
    int last = -1;
    for (const auto& v : values)
        last = qMax(last, v.first);
    // In full when the row fills at least half of the columns up to its last one.
    if (qsizetype(last + 1) <= 2 * values.size()) {
        // Pairs for columns 0, 1 and 5 give 6 <= 2 * 3 and are kept as six entries; pairs for 0
        // and 9 give 10 > 4 and stay pairs. Columns beyond the last one of the table are cut off
        // here.
        row.dense.resize(qMin<qsizetype>(last + 1, m_columns.size()));
        for (const auto& v : values)
            if (v.first >= 0 && v.first < row.dense.size())
                row.dense[v.first] = v.second;
    } else {
        row.isSparse = true;
        for (const auto& v : values)
            if (v.first >= 0 && v.first < m_columns.size())
                row.sparse.append(v);
        // value() and setValue() find a pair by binary search and need this order.
        std::stable_sort(row.sparse.begin(), row.sparse.end(), byColumn);
    }
    m_rows.append(std::move(row));
}

void TableDataSet::setValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    Row& r = m_rows[row];
    if (r.isSparse) {
        const QPair<int, QVariant> entry(column, value);
        auto it = std::lower_bound(r.sparse.begin(), r.sparse.end(), entry, byColumn);
        if (it != r.sparse.end() && it->first == column)
            it->second = value;
        else
            r.sparse.insert(it, entry);
        return;
    }
    // A row kept in full may be shorter than the column list, for instance after addColumn(); it
    // grows just as far as this column.
    while (r.dense.size() <= column)
        r.dense.append(QVariant());
    r.dense[column] = value;
}

qsizetype TableDataSet::storedValueCount() const
{
    qsizetype n = 0;
    for (const Row& r : m_rows)
        n += r.isSparse ? r.sparse.size() : r.dense.size();
    return n;
}

} // namespace gw::rpt
