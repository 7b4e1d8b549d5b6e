#pragma once
// The read-only list grid over a cursor. Its column captions and column sources come as two
// separated texts, cheaderstr and cctrlsourcestr (separator csep, "," by default; grids whose
// sources contain commas use "/"). A source is a field ("alias.field" or "field" of the record
// source) or an expression the window supplies by its text (setexpression). Whole rows are
// selected, there are no grid lines and no row marks, and the current row stays highlighted when
// the grid loses the focus. The grid's current row is its cursor's current row.
//
// A double click on a row presses the Edit button beside the grid: cmdEdit inside a container
// cntaed1, a button cmdEdit and a button cmdEdit1 of the grid's container, each test made in turn.

#include "libs/gigkit.h"
#include "libs/mandatory.h"
#include "libs/refreshable.h"

#include <QHash>
#include <QPointer>

#include <functional>

namespace gw {

class Cursor;
class GridModel;
class RowRef;

struct GridColumn {
    QString header;    // caption
    QString source;    // field or expression
    QString cObjMode;  // "M": the column's field is mandatory
    bool painted = false;
};

class gengrid : public grdgkbase, public Refreshable, public ColumnControls {
    Q_OBJECT
public:
    explicit gengrid(QWidget* parent = nullptr);
    ~gengrid() override;

    // ---- design: the columns the grid was made with (numbered from 0). Without a designed
    // column count the grid has as many columns as cctrlsourcestr has entries.
    void setcolumncount(int count);
    int columncount() const override { return int(m_columns.size()); }
    void setcolumn(int column, const QString& header, const QString& source);
    const GridColumn& column(int column) const { return m_columns.at(column); }
    void setcolumnmode(int column, const QString& mode);

    // ---- captions and sources
    const QString& cheaderstr() const { return m_cheaderstr; }
    void setcheaderstr(const QString& text);       // runs setheaders
    const QString& cctrlsourcestr() const { return m_cctrlsourcestr; }
    void setcctrlsourcestr(const QString& text);   // runs setctrlsource
    const QString& csep() const { return m_csep; }
    void setcsep(const QString& separator) { m_csep = separator; }
    // Column i takes the i-th entry (an empty caption or source past the last entry); nothing
    // happens while the text is empty.
    void setheaders();
    void setctrlsource();
    // A column whose source is this text shows what the function gives for each row.
    void setexpression(const QString& source, std::function<QVariant(const RowRef&)> value);

    // ---- record source: an alias of the window's workspace
    void setrecordsource(const QString& alias);
    const QString& recordsource() const { return m_recordsource; }
    Cursor* cursor() const;

    // Lays the grid out after its record source was (re)filled: captions and sources, columns
    // fitted to their content plus 10 pixels, and the current row kept (past the last row when it
    // no longer exists).
    void setgrid();
    // The last column takes the width the others leave, but never less than its content: longer
    // content makes the grid scroll sideways.
    void stretchlastcolumn();

    // The double click: the window's own when it gave one, else the class's.
    void setdblclick(std::function<void()> click) { m_dblclick = std::move(click); }
    void dblclick();

    void refresh() override;

protected:
    // Only the user moves the cursor through the grid: a click or a key.
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public:
    // ---- the check of mandatory columns
    QString columnmode(int column) const override { return m_columns.at(column).cObjMode; }
    QString columnsource(int column) const override { return m_columns.at(column).source; }
    void paintcolumn(int column) override;

private:
    friend class GridModel;
    void ensureModel();
    void columnsChanged();
    void syncFromCursor();
    void syncToCursor(int row);
    QVariant expressionValue(int column, const RowRef& row) const;
    int fieldOf(int column) const;

    QList<GridColumn> m_columns;
    bool m_designedCount = false;
    QString m_cheaderstr;
    QString m_cctrlsourcestr;
    QString m_csep = QStringLiteral(",");
    QString m_recordsource;
    QPointer<Cursor> m_cursor;
    GridModel* m_model = nullptr;
    QHash<QString, std::function<QVariant(const RowRef&)>> m_expressions;
    std::function<void()> m_dblclick;
    bool m_syncing = false;
    bool m_userMove = false;
    int m_lastfit = 0;  // the last column's content width at the last setgrid
};

} // namespace gw
