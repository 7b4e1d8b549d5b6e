/*
 * Holds the playlist's items and the row being played, and announces changes to the attached
 * views. Appending, moving the mark and changing the pictures each signal the rows concerned; the
 * views then ask data, which works out its answers from the members.
 */
#include "songs/playlistmodel.h"

#include <QFont>

namespace gw {

void PlaylistModel::append(const MediaItem& item)
{
    // The count before the append is the new item's row; views must hear of it before the list
    // grows.
    const int row = count();
    beginInsertRows({}, row, row);
    m_items.append(item);
    endInsertRows();
}

void PlaylistModel::setCurrent(int index)
{
    if (index == m_current)
        return;
    const int before = m_current;
    // An index outside the list clears the mark. Moving from row 2 to 3 redraws both rows,
    // clearing it only row 2.
    m_current = index >= 0 && index < count() ? index : -1;
    for (int row : {before, m_current})
        if (row >= 0)
            emit dataChanged(this->index(row), this->index(row));
}

void PlaylistModel::setPlayingIcon(const QIcon& playing, const QIcon& blank)
{
    m_playing = playing;
    m_blank = blank;
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {Qt::DecorationRole});
}

int PlaylistModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const MediaItem& it = m_items.at(index.row());
    const bool playing = index.row() == m_current;
    switch (role) {
    case Qt::DisplayRole:
        return QStringLiteral("%1. %2").arg(index.row() + 1).arg(it.name);
    case Qt::AccessibleTextRole:
        return playing ? it.name + QStringLiteral(" (now playing)") : it.name;
    case Qt::ToolTipRole:
        return it.url.toLocalFile();
    case Qt::FontRole:
        if (playing) {
            // Only the weight is set, leaving family and size to the view's font.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DecorationRole:
        return playing ? m_playing : m_blank;
    default:
        return {};
    }
}

} // namespace gw
