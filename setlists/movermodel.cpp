/*
 * Presents the visible rows of a cursor as a one-column list and carries dragged rows between
 * lists as record numbers rather than values. setcursor resolves field names to field positions
 * once, and the reads go through those positions to the cursor, so no row data is kept here.
 * mimeData packs the dragged rows together with the process, mover and side set by setorigin. On a
 * drop, canDropMimeData checks that origin and dropMimeData hands the decoded payload to m_drop,
 * which does the actual work.
 */
#include "setlists/movermodel.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>

namespace gw {

MoverModel::MoverModel(QObject* parent) : QAbstractListModel(parent) {}

QString MoverModel::mimetype()
{
    return QStringLiteral("application/x-gigwright-mover-rows");
}

bool MoverModel::decode(const QMimeData* data, MoverPayload* payload)
{
    if (!data || !data->hasFormat(mimetype()))
        return false;
    QByteArray bytes = data->data(mimetype());
    QDataStream in(&bytes, QIODevice::ReadOnly);
    quint64 mover = 0;
    MoverPayload p;
    in >> p.process >> mover >> p.side >> p.recnos;
    // Checked before the caller's payload is written, so data that ends early returns false and
    // leaves *payload as it was.
    if (in.status() != QDataStream::Ok)
        return false;
    p.mover = quintptr(mover);
    *payload = p;
    return true;
}

void MoverModel::setcursor(Cursor* cursor, const QStringList& fields)
{
    beginResetModel();
    // Without this, a cursor that was replaced would go on resetting the list that now shows
    // another one.
    if (m_cursor)
        disconnect(m_cursor, nullptr, this, nullptr);
    m_cursor = cursor;
    m_fields = fields;
    m_columns.clear();
    if (m_cursor) {
        for (const QString& f : fields)
            m_columns.append(m_cursor->fieldIndex(f));
        connect(m_cursor, &Cursor::rowsReset, this, &MoverModel::reload);
        connect(m_cursor, &Cursor::rowChanged, this, &MoverModel::cursorRowChanged);
        connect(m_cursor, &QObject::destroyed, this, &MoverModel::reload);
    }
    endResetModel();
}

int MoverModel::fieldofcolumn(int column) const
{
    // Columns count from 1: with two fields, column 2 reads m_columns[1], while columns 0 and 3
    // give -1, which columnvalue turns into an invalid QVariant.
    return column >= 1 && column <= m_columns.size() ? m_columns[column - 1] : -1;
}

QVariant MoverModel::columnvalue(int row, int column) const
{
    const int field = fieldofcolumn(column);
    if (!m_cursor || field < 0 || row < 0 || row >= m_cursor->visibleCount())
        return {};
    return m_cursor->visibleRow(row).value(field);
}

qint64 MoverModel::recno(int row) const
{
    if (!m_cursor || row < 0 || row >= m_cursor->visibleCount())
        return 0;
    return m_cursor->visibleRow(row).recno();
}

void MoverModel::setorigin(quintptr mover, int side)
{
    m_mover = mover;
    m_side = side;
}

void MoverModel::reload()
{
    beginResetModel();
    endResetModel();
}

int MoverModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_cursor ? 0 : m_cursor->visibleCount();
}

QVariant MoverModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return columnvalue(index.row(), 1).toString();
    // ColumnRole itself is not a column: ColumnRole + 2 returns column 2 with its own type, not as
    // text.
    if (role > ColumnRole && role <= ColumnRole + 3)
        return columnvalue(index.row(), role - ColumnRole);
    return {};
}

Qt::ItemFlags MoverModel::flags(const QModelIndex& index) const
{
    // An invalid index stands for the empty area of the list, so it accepts drops too; otherwise
    // an empty list could not receive rows.
    const Qt::ItemFlags f = QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
    return index.isValid() ? f | Qt::ItemIsDragEnabled : f;
}

QStringList MoverModel::mimeTypes() const
{
    return {mimetype()};
}

QMimeData* MoverModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& i : indexes) {
        if (i.isValid() && !rows.contains(i.row()))
            rows.append(i.row());
    }
    // Indexes may come in the order of selection; sorting makes the record numbers run from the
    // top of the list.
    std::sort(rows.begin(), rows.end());
    MoverPayload p;
    p.process = QCoreApplication::applicationPid();
    p.mover = m_mover;
    p.side = m_side;
    for (int r : rows)
        p.recnos.append(recno(r));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The order and types must match the reads in decode; the mover is widened to quint64 because
    // the size of quintptr depends on the platform.
    out << p.process << quint64(p.mover) << p.side << p.recnos;
    auto* data = new QMimeData;
    data->setData(mimetype(), bytes);
    return data;
}

bool MoverModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex&) const
{
    MoverPayload p;
    if (!(action & (Qt::CopyAction | Qt::MoveAction)) || !decode(data, &p))
        return false;
    // Only rows of the same control in this program copy, and from its other list.
    return m_drop && p.process == QCoreApplication::applicationPid() && p.mover == m_mover && p.side != m_side;
}

bool MoverModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                              const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    MoverPayload p;
    decode(data, &p);
    return m_drop(p);
}

void MoverModel::cursorRowChanged(int visibleIndex)
{
    // An index outside the visible rows is ignored, since there is no list row to repaint.
    if (visibleIndex >= 0 && visibleIndex < rowCount())
        emit dataChanged(index(visibleIndex), index(visibleIndex));
}

} // namespace gw
