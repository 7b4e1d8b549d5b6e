#include "reports/dataset.h"

namespace gw::rpt {

int DataSet::columnIndex(const QString& name) const
{
    const QStringList names = columns();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TableDataSet::TableDataSet(const QStringList& columns)
    : m_columns(columns)
{
}

QVariant TableDataSet::value(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const auto& values = m_rows.at(row);
    return column < values.size() ? values.at(column) : QVariant();
}

int TableDataSet::addColumn(const QString& name)
{
    const int existing = columnIndex(name);
    if (existing >= 0)
        return existing;
    m_columns.append(name);
    return int(m_columns.size()) - 1;
}

void TableDataSet::addRow(const QList<QVariant>& values)
{
    m_rows.append(values.mid(0, m_columns.size()));
}

void TableDataSet::setValue(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    auto& values = m_rows[row];
    while (values.size() <= column)
        values.append(QVariant());
    values[column] = value;
}

} // namespace gw::rpt
