/*
 * Lets the user tick the tables to reindex and, on request, the pack option. The model and the
 * dialog both hold references to the caller's row list, so each tick changes that list at once and
 * there is no copying back at the end; the list and the pack flag must outlive the dialog. OK
 * closes only when something is ticked, while Cancel and Esc clear the ticks first. A caller can
 * therefore read the outcome from the rows alone.
 */
#include "shell/frmreindex.h"

#include "core/dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace gw {

namespace {

// The order is the order on screen, and ColumnCount must stay last because it serves as the number
// of columns.
enum Column { ColTable, ColReindex, ColLastOptimized, ColumnCount };

} // namespace

QString lastOptimizedText(const QDateTime& when)
{
    // With AP in the format, hh counts in twelve hours: 15:04:05 is shown as 03:04:05 PM. An
    // invalid time stands for a table never optimized.
    return when.isValid() ? when.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")) : QString();
}

TableListModel::TableListModel(QList<TableListRow>& rows, QObject* parent)
    : QAbstractTableModel(parent)
    , m_rows(rows)
{
}

int TableListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent would be a cell, and cells of a flat table have no children, hence 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TableListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TableListModel::data(const QModelIndex& index, int role) const
{
    // The row is checked as well because the list belongs to the caller and the model is not told
    // when it shrinks.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TableListRow& row = m_rows[index.row()];
    switch (index.column()) {
    case ColTable:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return row.Table_Name;
        break;
    case ColReindex:
        // This column answers no display role, so the grid draws the box without text; the tick is
        // put into words for screen readers only.
        if (role == Qt::CheckStateRole)
            return row.lReindex ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return row.lReindex ? tr("Reindex %1: ticked").arg(row.Table_Name) : tr("Reindex %1: not ticked").arg(row.Table_Name);
        break;
    case ColLastOptimized:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return lastOptimizedText(row.lasttime);
        break;
    default: break;
    }
    return {};
}

bool TableListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Everything but the tick is read-only. Returning false tells the view that nothing was
    // changed.
    if (!index.isValid() || index.column() != ColReindex || role != Qt::CheckStateRole)
        return false;
    // Only a full tick counts; a partially checked value is stored as not ticked.
    m_rows[index.row()].lReindex = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant TableListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColTable: return tr("Table");
    case ColReindex: return tr("Reindex");
    case ColLastOptimized: return tr("Last Optimized");
    default: return {};
    }
}

Qt::ItemFlags TableListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the view would draw the box but ignore clicks on it.
    if (index.column() == ColReindex)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TableListModel::tickAll(bool on)
{
    for (TableListRow& row : m_rows)
        row.lReindex = on;
    // One signal covers the whole column. An empty list is left out because its last row would be
    // -1, which gives an invalid index.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, ColReindex), index(rowCount() - 1, ColReindex), {Qt::CheckStateRole});
}

frmreindex::frmreindex(QList<TableListRow>& rows, bool& plPack, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_rows(rows)
    , m_plPack(plPack)
    , m_model(new TableListModel(rows, this))
    , m_grid(new QTableView(this))
    , m_pack(new QCheckBox(tr("Permanently Remove Deleted Records from selected Tables (Pack)"), this))
{
    setObjectName(QStringLiteral("frmreindex"));
    setWindowTitle(tr("Choose Files to Reindex"));
    setModal(true);

    m_grid->setObjectName(QStringLiteral("grdTableList"));
    m_grid->setAccessibleName(tr("Tables to reindex"));
    m_grid->setModel(m_model);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(ColTable, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(ColReindex, QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(ColLastOptimized, QHeaderView::ResizeToContents);
    m_grid->setMinimumWidth(460);
    // Room for seven rows of default height plus the header, with 4 pixels to spare; more tables
    // scroll.
    m_grid->setMinimumHeight(m_grid->verticalHeader()->defaultSectionSize() * 7 + m_grid->horizontalHeader()->sizeHint().height() + 4);

    m_pack->setObjectName(QStringLiteral("chkPack"));
    // The box takes the caller's value before it is connected, and being hidden does not change
    // it: a flag passed in as true stays true unless the user reveals the box and clears it.
    m_pack->setChecked(plPack);
    m_pack->setVisible(false);
    connect(m_pack, &QCheckBox::toggled, this, [this](bool on) { m_plPack = on; });

    auto makeButton = [this](const QString& name, const QString& caption, void (frmreindex::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Keeps a focused button from becoming the default, so Enter goes to OK, the one button
        // made default below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    QPushButton* ok = makeButton(QStringLiteral("cmdOK"), tr("&OK"), &frmreindex::cmdok);
    ok->setDefault(true);
    QPushButton* cancel = makeButton(QStringLiteral("cmdCancel"), tr("&Cancel"), &frmreindex::cmdcancel);
    QPushButton* all = makeButton(QStringLiteral("cmdSelectAll"), tr("Select &All"), &frmreindex::cmdselectall);
    QPushButton* none = makeButton(QStringLiteral("cmdSelectNone"), tr("Select &None"), &frmreindex::cmdselectnone);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_pack);
    layout->addLayout(buttons);

    // The pack option is shown on request only; the key belongs to the chooser while it is open.
    auto* reveal = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), this);
    connect(reveal, &QShortcut::activated, this, &frmreindex::showPackOption);
    firstRow();
}

QPushButton* frmreindex::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void frmreindex::firstRow()
{
    // Every bulk action returns the grid to its top row; with no tables there is no row to select.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, ColTable));
}

void frmreindex::cmdok()
{
    // An empty list also counts as nothing ticked, so a chooser without tables can be left only by
    // Cancel or Esc.
    if (std::none_of(m_rows.begin(), m_rows.end(), [](const TableListRow& r) { return r.lReindex; })) {
        messagebox(tr("You must choose at least one Table to Reindex."), tr("No Tables Selected"), MsgIcon::Information);
        return;
    }
    accept();
}

void frmreindex::cmdcancel()
{
    // The ticks are the result, so they must be cleared before closing; otherwise the tables
    // ticked so far would still look chosen to the caller.
    m_model->tickAll(false);
    firstRow();
    // The base class is named on purpose: the override of reject() calls this method, and an
    // unqualified call would recurse without end.
    QDialog::reject();
}

void frmreindex::reject()
{
    cmdcancel();
}

void frmreindex::cmdselectall()
{
    m_model->tickAll(true);
    firstRow();
}

void frmreindex::cmdselectnone()
{
    m_model->tickAll(false);
    firstRow();
}

void frmreindex::showPackOption()
{
    m_pack->setVisible(true);
    // The window was laid out without the hidden box and has to be sized again to make room for
    // it.
    adjustSize();
}

} // namespace gw
