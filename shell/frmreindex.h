#pragma once
// The table chooser of the index rebuild: a grid of the tables with a tick for each and the time
// of its last rebuild, Select All / Select None, and the pack option that Alt+P shows.

#include "store/schema/dbcmaint.h"

#include <QAbstractTableModel>
#include <QDialog>

class QCheckBox;
class QPushButton;
class QTableView;

namespace gw {

// The rows of the chooser as a grid: "Table", "Reindex" (a check box), "Last Optimized".
class TableListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TableListModel(QList<TableListRow>& rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void tickAll(bool on);

private:
    QList<TableListRow>& m_rows;
};

// "Last Optimized" as the grid shows it (MM/DD/YYYY and the time; "" for never).
QString lastOptimizedText(const QDateTime& when);

class frmreindex : public QDialog {
    Q_OBJECT
public:
    frmreindex(QList<TableListRow>& rows, bool& plPack, QWidget* parent = nullptr);

    QTableView* grid() const { return m_grid; }
    QCheckBox* packOption() const { return m_pack; }
    QPushButton* button(const QString& objectName) const;

public slots:
    void cmdok();
    void cmdcancel();
    void cmdselectall();
    void cmdselectnone();
    void showPackOption();

protected:
    void reject() override;  // Esc is Cancel: the chooser has no close box

private:
    void firstRow();

    QList<TableListRow>& m_rows;
    bool& m_plPack;
    TableListModel* m_model;
    QTableView* m_grid;
    QCheckBox* m_pack;
};

} // namespace gw
