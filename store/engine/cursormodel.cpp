/*
 * Maps a grid's cells onto a cursor while holding no row data: m_columns turns a column into a
 * field index, and the row number is the cursor's visible position. Reads go to the cursor on each
 * call, so its signals only need to tell the views to ask again. An edit first moves the cursor to
 * the row and then writes the field; setData emits nothing itself, and dataChanged comes from
 * rowWasChanged.
 */
#include "store/engine/cursormodel.h"

#include "core/datetext.h"

#include <QDate>

namespace gw {

CursorModel::CursorModel(Cursor* cursor, const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), m_cursor(cursor)
{
    setFields(fields);
    if (m_cursor) {
        connect(m_cursor, &Cursor::rowsReset, this, &CursorModel::rowsWereReset);
        connect(m_cursor, &Cursor::rowChanged, this, &CursorModel::rowWasChanged);
        // Qt clears QPointers before it emits destroyed, so m_cursor is already null here and the
        // reset makes the views see zero rows.
        connect(m_cursor, &QObject::destroyed, this, &CursorModel::rowsWereReset);
    }
}

void CursorModel::setFields(const QStringList& fields)
{
    beginResetModel();
    m_columns.clear();
    if (m_cursor) {
        if (fields.isEmpty()) {
            for (int f = 0; f < m_cursor->fieldCount(); ++f)
                m_columns.append(f);
        } else {
            for (const QString& name : fields) {
                const int f = m_cursor->fieldIndex(name);
                // A name the cursor does not know takes no column and later ones move left: for A,
                // X, B with X unknown, B lands in column 1. Headers are matched by column
                // position, so they must follow the resulting columns.
                if (f >= 0)
                    m_columns.append(f);
            }
        }
    }
    endResetModel();
}

void CursorModel::setHeaders(const QStringList& headers)
{
    m_headers = headers;
    // With no columns the last section would be -1, which is not a valid range to announce.
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int CursorModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int CursorModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_cursor ? 0 : m_cursor->visibleCount();
}

int CursorModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CursorModel::data(const QModelIndex& index, int role) const
{
    if (!m_cursor || !index.isValid() || index.row() >= m_cursor->visibleCount())
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    const FieldType type = m_cursor->fields()[field].type;
    const QVariant value = m_cursor->visibleRow(index.row()).value(field);
    switch (role) {
    case Qt::DisplayRole:
        // A flag has no display text because the check state role draws it as a box.
        if (type == FieldType::Flag)
            return {};
        if (type == FieldType::Date)
            return dateText(value.toDate());
        return value;
    case Qt::EditRole: return value;
    case Qt::CheckStateRole:
        if (type == FieldType::Flag)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    default: return {};
    }
}

bool CursorModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_cursor || m_readOnly || !index.isValid())
        return false;
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return false;
    QVariant v = value;
    // The view sends a Qt::CheckState number: 2 (checked) becomes true, 0 and 1 become false.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // Editing a cell makes its row current, as typing into a bound control would.
    if (m_cursor->visiblePosition() != index.row() && !m_cursor->goVisible(index.row()))
        return false;
    // setValue takes no row and so writes to the current one, which is why a failed move has to
    // stop the edit above.
    return m_cursor->setValue(field, v);
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // A header list shorter than the columns is allowed: with two headers and three columns,
    // section 2 falls through to its field name.
    if (section < m_headers.size())
        return m_headers[section];
    const int field = fieldOfColumn(section);
    return field >= 0 && m_cursor ? QVariant(m_cursor->fields()[field].name) : QVariant();
}

Qt::ItemFlags CursorModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_readOnly || !m_cursor)
        return f;
    const int field = fieldOfColumn(index.column());
    // A flag is not made editable, so no text editor opens on it; a click reaches setData in the
    // check state role instead.
    if (field >= 0 && m_cursor->fields()[field].type == FieldType::Flag)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

void CursorModel::rowsWereReset()
{
    beginResetModel();
    endResetModel();
}

void CursorModel::rowWasChanged(int visibleIndex)
{
    // With five visible rows only 0 to 4 pass; -1 or 5 would produce invalid indexes in
    // dataChanged.
    if (visibleIndex < 0 || visibleIndex >= rowCount())
        return;
    emit dataChanged(index(visibleIndex, 0), index(visibleIndex, columnCount() - 1));
}

} // namespace gw
