/*
 * Presents staged song rows to a view without copying them into items: each request for a cell
 * picks the row from the vector and formats one field. The rows are set once by the constructor
 * and never change, so no change signals are needed. The column order is written down in
 * fieldNames, in the column count and in the switch of data, and these must be changed together.
 */
#include "songs/songlistpreviewmodel.h"

namespace gw {

SongListPreviewModel::SongListPreviewModel(std::vector<SongListRow> rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(std::move(rows))
{
}

QStringList SongListPreviewModel::fieldNames()
{
    return {QStringLiteral("pksongid"), QStringLiteral("songtitle"), QStringLiteral("artist"),
            QStringLiteral("songlength"), QStringLiteral("keyof"), QStringLiteral("style"),
            QStringLiteral("tempo"), QStringLiteral("notes"), QStringLiteral("isactive"),
            QStringLiteral("album"), QStringLiteral("releaseyr"), QStringLiteral("soloist"),
            QStringLiteral("leadvox")};
}

// Cells have no children in a table, so a valid parent gives 0. Otherwise the model would claim a
// whole table beneath each cell.
int SongListPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SongListPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 13;
}

QVariant SongListPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const SongListRow& r = m_rows[size_t(index.row())];
    // The key and the T or F flag are aligned right; other columns keep the view's default.
    if (role == Qt::TextAlignmentRole && (index.column() == 0 || index.column() == 8))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case 0: return QString::number(r.pksongid);
    case 1: return r.songtitle;
    case 2: return r.artist;
    case 3: return r.songlength;
    case 4: return r.keyof;
    case 5: return r.style;
    case 6: return r.tempo;
    // On display "a\r\nb" becomes "a b": the line feed turns into a blank and the carriage return
    // is dropped. The accessible text, like the tooltip, gets the notes unchanged.
    case 7:
        // One line in the grid; the whole text in the tooltip.
        return role == Qt::DisplayRole ? QString(r.notes).replace(u'\n', u' ').remove(u'\r') : r.notes;
    case 8: return r.isactive ? QStringLiteral("T") : QStringLiteral("F");
    case 9: return r.album;
    case 10: return r.releaseyr;
    case 11: return r.soloist;
    case 12: return r.leadvox;
    }
    return {};
}

QVariant SongListPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    // value() gives an empty text for a section out of range, where indexing would not be allowed.
    if (orientation == Qt::Horizontal)
        return fieldNames().value(section);
    // Row headings count from 1, so row 0 is shown as 1.
    return section + 1;
}

Qt::ItemFlags SongListPreviewModel::flags(const QModelIndex& index) const
{
    // Leaving out the editable flag is what keeps the grid read-only, while rows can still be
    // selected.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace gw
