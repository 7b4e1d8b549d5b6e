/*
 * Shows the visible rows of a cursor in a read-only table and keeps the grid's current row and the
 * cursor's position in step. Captions and sources live in m_columns, which the model reads on
 * demand, so a change there must be announced to the model. ensureModel ties cursor, model and
 * signals together, and refresh repeats it because the alias may by then name another cursor.
 * m_syncing stops the two directions from setting each other off, and m_userMove keeps selection
 * changes that no click or key caused from moving the cursor.
 */
#include "libs/gengrid.h"

#include "libs/binding.h"
#include "libs/highlight.h"
#include "libs/workspaceof.h"
#include "store/engine/cursor.h"
#include "store/engine/cursormodel.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>

namespace gw {

// The cursor's model with the grid's columns: each column shows the field its source names, or
// the value of the source's expression, or nothing.
class GridModel : public CursorModel {
public:
    GridModel(Cursor* cursor, gengrid* grid) : CursorModel(cursor, {}, grid), m_grid(grid) { setReadOnly(true); }

    // A full reset, because the number of columns may have changed. It makes the view drop its
    // current row; modelReset then runs syncFromCursor, which selects the cursor's row again.
    void columnsReset()
    {
        beginResetModel();
        endResetModel();
    }
    void headersChanged()
    {
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    void columnChanged(int column)
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, column), index(rowCount() - 1, column));
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid->columncount();
    }

    QVariant data(const QModelIndex& idx, int role) const override
    {
        // The row is tested against the cursor's present count, so an index older than the last
        // change of rows gives an empty value.
        if (!idx.isValid() || !cursor() || idx.row() >= cursor()->visibleCount() || idx.column() >= columnCount())
            return {};
        if (role == Qt::BackgroundRole)
            return m_grid->m_columns.at(idx.column()).painted ? QVariant(mandatorycolor()) : QVariant();
        const int field = m_grid->fieldOf(idx.column());
        // Swaps the grid column for the field number: column 0 showing field 5 becomes (row, 5).
        // createIndex is used because a field number may lie beyond the grid's own column count.
        if (field >= 0)
            return CursorModel::data(createIndex(idx.row(), field), role);
        if (role == Qt::DisplayRole)
            return valuetext(m_grid->expressionValue(idx.column(), cursor()->visibleRow(idx.row())));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section >= 0 && section < columnCount() ? QVariant(m_grid->m_columns.at(section).header) : QVariant();
        return CursorModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& idx) const override
    {
        return idx.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

private:
    gengrid* m_grid;
};

namespace {

// Empty entries are kept, so "a,,b" gives three and later columns stay aligned. An empty separator
// falls back to the comma, as splitting on an empty text would cut between characters.
QStringList entries(const QString& text, const QString& sep)
{
    return text.split(sep.isEmpty() ? QStringLiteral(",") : sep);
}

QWidget* directChild(QWidget* container, const QString& name)
{
    if (!container)
        return nullptr;
    for (QObject* child : container->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Null and widgets that are not buttons are passed over, so callers need not test what directChild
// found.
void pressButton(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->click();
}

} // namespace

gengrid::gengrid(QWidget* parent) : grdgkbase(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    setWordWrap(false);
    // Long names can be scrolled to, smoothly: the last column fills the width that is left and
    // is never narrower than its content (stretchlastcolumn).
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setStretchLastSection(false);
    // Rows 16 pixels high, or as high as the font needs so that nothing is clipped.
    const int rowHeight = qMax(16, fontMetrics().height() + 4);
    // A font 11 pixels high gives rows of 16, one 20 high gives rows of 24; the minimum is 16
    // either way.
    verticalHeader()->setMinimumSectionSize(qMin(16, rowHeight));
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setHighlightSections(false);
    // The current row stays highlighted when the grid loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        if (m_dblclick)
            m_dblclick();
        else
            dblclick();
    });
    setheaders();
    setctrlsource();
}

gengrid::~gengrid() = default;

void gengrid::setcolumncount(int count)
{
    // Fixes the count: setctrlsource no longer adds columns for surplus entries.
    m_designedCount = true;
    while (m_columns.size() > count)
        m_columns.removeLast();
    while (m_columns.size() < count)
        m_columns.append(GridColumn{});
    columnsChanged();
}

void gengrid::setcolumn(int column, const QString& header, const QString& source)
{
    if (column < 0)
        return;
    // Naming column 3 in a grid of one column makes four, with 1 and 2 left blank, and counts as
    // designing the grid.
    if (column >= m_columns.size()) {
        m_designedCount = true;
        while (m_columns.size() <= column)
            m_columns.append(GridColumn{});
    }
    m_columns[column].header = header;
    m_columns[column].source = source.trimmed();
    columnsChanged();
}

void gengrid::setcolumnmode(int column, const QString& mode)
{
    if (column >= 0 && column < m_columns.size())
        m_columns[column].cObjMode = mode;
}

void gengrid::setcheaderstr(const QString& text)
{
    m_cheaderstr = text;
    setheaders();
}

void gengrid::setcctrlsourcestr(const QString& text)
{
    m_cctrlsourcestr = text;
    setctrlsource();
}

void gengrid::setheaders()
{
    // An empty text leaves captions given through setcolumn alone; any other text overwrites the
    // caption of every column.
    if (m_cheaderstr.isEmpty())
        return;
    const QStringList captions = entries(m_cheaderstr, m_csep);
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].header = i < captions.size() ? captions[i] : QString();
    if (m_model)
        m_model->headersChanged();
    refresh();
}

void gengrid::setctrlsource()
{
    if (m_cctrlsourcestr.isEmpty())
        return;
    const QStringList sources = entries(m_cctrlsourcestr, m_csep);
    // Without a designed count, three sources turn a one-column grid into three columns. Captions
    // are dealt out again because setheaders may have run while there were fewer columns. The grid
    // only grows here: a column past the last entry stays, with an empty source.
    if (!m_designedCount && m_columns.size() < sources.size()) {
        while (m_columns.size() < sources.size())
            m_columns.append(GridColumn{});
        // The new columns take their captions too.
        const QStringList captions = m_cheaderstr.isEmpty() ? QStringList() : entries(m_cheaderstr, m_csep);
        for (int i = 0; i < m_columns.size() && !captions.isEmpty(); ++i)
            m_columns[i].header = i < captions.size() ? captions[i] : QString();
    }
    for (int i = 0; i < m_columns.size(); ++i)
        m_columns[i].source = i < sources.size() ? sources[i].trimmed() : QString();
    columnsChanged();
    refresh();
}

void gengrid::setexpression(const QString& source, std::function<QVariant(const RowRef&)> value)
{
    // The key is trimmed and lower-cased, and lookups lower-case the column's source, so case does
    // not matter. An expression wins over a field of the same name, see fieldOf.
    m_expressions.insert(source.trimmed().toLower(), std::move(value));
    if (m_model)
        m_model->columnsReset();
    syncFromCursor();
}

void gengrid::setrecordsource(const QString& alias)
{
    m_recordsource = alias.trimmed();
    ensureModel();
}

Cursor* gengrid::cursor() const
{
    return m_recordsource.isEmpty() ? nullptr : workspaceOf(this).cursor(m_recordsource);
}

void gengrid::ensureModel()
{
    Cursor* c = cursor();
    // m_cursor turns null when its cursor is destroyed, so a new cursor under the same alias gets
    // a new model.
    if (m_model && m_cursor == c && c)
        return;
    if (m_cursor)
        disconnect(m_cursor, nullptr, this, nullptr);
    GridModel* old = m_model;
    m_cursor = c;
    m_model = c ? new GridModel(c, this) : nullptr;
    // setModel gives the view a new selection model but does not delete the previous one, so it is
    // deleted here. Both old objects go only after the view has let go of them.
    QItemSelectionModel* oldSelection = selectionModel();
    setModel(m_model);
    delete oldSelection;
    delete old;
    if (!c)
        return;
    connect(c, &Cursor::positionChanged, this, &gengrid::syncFromCursor);
    connect(m_model, &QAbstractItemModel::modelReset, this, &gengrid::syncFromCursor);
    // Must come after setModel, since the connection belongs to the selection model created there.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { syncToCursor(current.isValid() ? current.row() : -1); });
    syncFromCursor();
}

void gengrid::columnsChanged()
{
    if (m_model)
        m_model->columnsReset();
}

// Gives the cursor's field number, or -1 for an empty source, an expression or another table's
// alias. With record source "Orders", "orders.total" looks up "total", while "customers.name"
// gives -1 and shows blank unless an expression has that text.
int gengrid::fieldOf(int column) const
{
    Cursor* c = m_cursor;
    if (!c || column < 0 || column >= m_columns.size())
        return -1;
    const QString source = m_columns[column].source;
    if (source.isEmpty() || m_expressions.contains(source.toLower()))
        return -1;
    const qsizetype dot = source.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString alias = source.left(dot).trimmed();
        if (alias.compare(m_recordsource, Qt::CaseInsensitive) != 0 && alias.compare(c->alias(), Qt::CaseInsensitive) != 0)
            return -1;
        return c->fieldIndex(source.mid(dot + 1).trimmed());
    }
    return c->fieldIndex(source);
}

QVariant gengrid::expressionValue(int column, const RowRef& row) const
{
    const auto it = m_expressions.constFind(m_columns.at(column).source.toLower());
    // An entry holding an empty function gives an empty value, since calling it would throw.
    return it != m_expressions.constEnd() && *it ? (*it)(row) : QVariant();
}

void gengrid::syncFromCursor()
{
    if (m_syncing || !m_model || !m_cursor)
        return;
    // setCurrentIndex emits currentRowChanged, which leads to syncToCursor; the flag makes that
    // call return at once.
    m_syncing = true;
    const int row = m_cursor->visiblePosition();
    if (row >= 0 && columncount() > 0) {
        // Keeps the current column; it is -1 when there is no current cell, hence the lower bound
        // of 0.
        const QModelIndex index = m_model->index(row, qMax(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    m_syncing = false;
}

void gengrid::syncToCursor(int row)
{
    // The view also picks a current row of its own accord (on gaining the focus, after a
    // reset); only what the user picked moves the cursor.
    if (m_syncing || !m_userMove || !m_cursor || row < 0)
        return;
    m_syncing = true;
    if (m_cursor->visiblePosition() != row)
        m_cursor->goVisible(row);
    m_syncing = false;
}

void gengrid::mousePressEvent(QMouseEvent* event)
{
    // The base handler changes the current row before it returns, so the flag needs to be set only
    // around that call.
    m_userMove = true;
    grdgkbase::mousePressEvent(event);
    m_userMove = false;
    syncFromCursor();  // a move the cursor refused shows as such
}

void gengrid::keyPressEvent(QKeyEvent* event)
{
    m_userMove = true;
    grdgkbase::keyPressEvent(event);
    m_userMove = false;
    syncFromCursor();
}

void gengrid::focusInEvent(QFocusEvent* event)
{
    // The base class may pick a current cell of its own here; the sync that follows puts the
    // cursor's row back.
    grdgkbase::focusInEvent(event);
    syncFromCursor();
}

void gengrid::setgrid()
{
    QWidget* top = window();
    // The earlier state is restored at the end, so a caller that had already switched updates off
    // keeps them off.
    const bool updates = top->updatesEnabled();
    top->setUpdatesEnabled(false);
    setheaders();
    setctrlsource();
    ensureModel();
    if (Cursor* c = cursor()) {
        resizeColumnsToContents();
        refresh();
        for (int i = 0; i < columncount(); ++i)
            setColumnWidth(i, columnWidth(i) + 10);
        // Taken after the 10 pixels are added and before the stretch, so that it records the
        // content's width and not the stretched one.
        m_lastfit = columncount() > 0 ? columnWidth(columncount() - 1) : 0;
        stretchlastcolumn();
        // Read before first() and last() move the cursor; GoRec uses it to return to the row.
        const qint64 remembered = c->recno();
        c->first();
        scrollToTop();
        c->last();
        scrollToBottom();
        GoRec(*c->workspace(), remembered, c->alias());
    }
    refresh();
    top->setUpdatesEnabled(updates);
}

void gengrid::stretchlastcolumn()
{
    const int last = columncount() - 1;
    if (last < 0 || !model() || model()->columnCount() <= last)
        return;
    // A stretching header section never grows past the view, which would cut long content off
    // with no way to scroll to it; the grid stretches the column itself.
    horizontalHeader()->setStretchLastSection(false);
    int others = 0;
    for (int i = 0; i < last; ++i)
        others += isColumnHidden(i) ? 0 : columnWidth(i);
    // Before setgrid has measured the content, the header's default width serves as the lower
    // limit.
    const int fit = m_lastfit > 0 ? m_lastfit : horizontalHeader()->defaultSectionSize();
    // With a viewport of 400 and other columns taking 250, a fit of 90 gives 150; a fit of 200
    // stays 200 and the grid scrolls.
    const int width = qMax(fit, viewport()->width() - others);
    if (columnWidth(last) != width)
        setColumnWidth(last, width);
}

void gengrid::resizeEvent(QResizeEvent* event)
{
    grdgkbase::resizeEvent(event);
    // m_lastfit is unchanged by resizing, so a column widened in a large window can shrink again.
    stretchlastcolumn();
}

void gengrid::dblclick()
{
    QWidget* container = parentWidget();
    // Finding one button does not end the search: each of the three that exists is clicked. Only
    // direct children count, so a button of the same name nested deeper is not reached.
    if (QWidget* aed = directChild(container, QStringLiteral("cntaed1")))
        pressButton(directChild(aed, QStringLiteral("cmdEdit")));
    pressButton(directChild(container, QStringLiteral("cmdEdit")));
    pressButton(directChild(container, QStringLiteral("cmdEdit1")));
}

void gengrid::refresh()
{
    ensureModel();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i].painted)
            continue;
        // The mark goes once the source reads as not empty; refresh only removes marks, and
        // paintcolumn sets them.
        const SourceValue v = readsource(workspaceOf(this), m_columns[i].source);
        if (!isemptyvalue(v.value)) {
            m_columns[i].painted = false;
            if (m_model)
                m_model->columnChanged(i);
        }
    }
    syncFromCursor();
    viewport()->update();
}

void gengrid::paintcolumn(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].painted = true;
    if (m_model)
        m_model->columnChanged(column);
}

} // namespace gw
