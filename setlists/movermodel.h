#pragma once
// One list of the mover list control: the visible rows of a cursor, in the cursor's order, each
// showing the value of its column-1 field. Up to three fields are the list's columns (title, song
// key, running-order key); only column 1 is shown, the others travel with the row.
//
// A drag carries a payload that names the control and the list the rows come from, and the rows'
// record numbers. Dropping it on a list hands the payload to that list's drop handler, which
// decides what the rows do there (the control's own rules); a payload of another control or of
// another process is refused.

#include "store/engine/cursor.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMimeData;

namespace gw {

struct MoverPayload {
    qint64 process = 0;     // the program copy the drag began in
    quintptr mover = 0;     // the control the rows come from
    int side = -1;          // 0: its source list, 1: its destination list
    QList<qint64> recnos;   // the dragged rows, in list order
};

class MoverModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The data roles of the columns: the value of column n (1..3) is role ColumnRole + n.
    static constexpr int ColumnRole = Qt::UserRole + 100;

    explicit MoverModel(QObject* parent = nullptr);

    static QString mimetype();
    // Reads a payload; false when the data is not a mover payload.
    static bool decode(const QMimeData* data, MoverPayload* payload);

    // Shows the cursor; fields are column 1, 2 and 3 (2 and 3 may be missing).
    void setcursor(Cursor* cursor, const QStringList& fields);
    Cursor* cursor() const { return m_cursor; }
    const QStringList& fields() const { return m_fields; }
    // Field index in the cursor of column 1..3; -1 when the list has no such column.
    int fieldofcolumn(int column) const;
    // The value of column 1..3 of a row (by position in the list).
    QVariant columnvalue(int row, int column) const;
    qint64 recno(int row) const;

    // Which control and list drags from this model come from.
    void setorigin(quintptr mover, int side);
    // Decides a drop of a payload onto this list; true when something was done.
    void setdrophandler(std::function<bool(const MoverPayload&)> handler) { m_drop = std::move(handler); }

    // Shows the cursor's rows afresh.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    void cursorRowChanged(int visibleIndex);

    QPointer<Cursor> m_cursor;
    QStringList m_fields;
    QList<int> m_columns;
    quintptr m_mover = 0;
    int m_side = -1;
    std::function<bool(const MoverPayload&)> m_drop;
};

} // namespace gw
