/*
 * Answers a report's requests for column names, row count and cells by asking the cursor afresh
 * each time, and brings the values of date fields into one form, QDate.
 */
#include "reports/cursordataset.h"

#include "store/engine/cursor.h"

#include <QDate>
#include <QDateTime>

namespace gw::rpt {

QStringList CursorDataSet::columns() const
{
    QStringList names;
    names.reserve(m_cursor.fieldCount());
    for (const CursorField& field : m_cursor.fields())
        names.append(field.name);
    return names;
}

int CursorDataSet::rowCount() const
{
    return m_cursor.visibleCount();
}

QVariant CursorDataSet::value(int row, int column) const
{
    if (row < 0 || row >= m_cursor.visibleCount() || column < 0 || column >= m_cursor.fieldCount())
        return {};
    const QVariant v = m_cursor.visibleRow(row).value(column);
    if (m_cursor.fields().at(column).type != FieldType::Date)
        return v;
    // A text that is no ISO date, such as a blank one, becomes an invalid QDate; so does a null
    // value or one of another type.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v;
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        return QDate::fromString(v.toString().trimmed(), Qt::ISODate);
    default:
        return QDate();
    }
}

} // namespace gw::rpt
