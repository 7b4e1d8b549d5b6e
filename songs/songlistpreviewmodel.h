#pragma once
// The staged rows of a song list import as a read-only table model, one column per staged field
// in the file's column order. The rows are held once, in a vector: a 100,000-row file opens at
// once, the view asks only for the rows it paints.

#include "store/songliststorage.h"

#include <QAbstractTableModel>

#include <vector>

namespace gw {

class SongListPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SongListPreviewModel(std::vector<SongListRow> rows, QObject* parent = nullptr);

    // The staged field names, in column order.
    static QStringList fieldNames();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const SongListRow& row(int i) const { return m_rows[size_t(i)]; }

private:
    std::vector<SongListRow> m_rows;
};

} // namespace gw
