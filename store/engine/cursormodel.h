#pragma once
// A table model over a cursor, for the grids: one row per visible row of the cursor in its
// current order, one column per chosen field. Display text is what the user sees (dates as
// MM/DD/YYYY); the edit role carries the buffered value, and editing writes into the cursor's
// buffer. The model follows the cursor: a refill, a new order, a filter or a row change shows at
// once, and the cursor object may be refilled in place without the grid losing its model.

#include "store/engine/cursor.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace gw {

class CursorModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The fields shown, in column order; every field of the cursor when empty.
    explicit CursorModel(Cursor* cursor, const QStringList& fields = {}, QObject* parent = nullptr);

    Cursor* cursor() const { return m_cursor; }
    void setFields(const QStringList& fields);
    // Column headers (the field names until set).
    void setHeaders(const QStringList& headers);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rowsWereReset();
    void rowWasChanged(int visibleIndex);

    QPointer<Cursor> m_cursor;
    QList<int> m_columns;
    QStringList m_headers;
    bool m_readOnly = false;
};

} // namespace gw
