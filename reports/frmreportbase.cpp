/*
 * Builds the window the report forms share and takes a run from query to output. The constructor
 * prepares the workspace, act list, print control and buttons; derived constructors then add their
 * rows to the choices grid, and formcreated() lines up the captions. OK calls the derived
 * runreport(), which uses buildtmpprint(), sendtmpprint() and closetmpprint() in that order, all
 * working on the one cursor tmpPrint. Closing the form closes its workspace.
 */
#include "reports/frmreportbase.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "libs/daterange.h"
#include "libs/genbuttons.h"
#include "libs/uifont.h"
#include "libs/workspacesettings.h"
#include "reports/cntprint.h"
#include "reports/reportrows.h"
#include "reports/defaultlayouts.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace gw {

namespace {

const QString kTmpPrint = QStringLiteral("tmpPrint");
const QString kActList = QStringLiteral("tmpRptAct");

// A null date becomes an empty string; 5 March 2024 becomes 2024-03-05.
QString isodate(const QDate& date)
{
    return date.isNull() ? QString() : date.toString(Qt::ISODate);
}

} // namespace

QStringList songcolumns()
{
    return {QStringLiteral("pksongid"), QStringLiteral("songtitle"), QStringLiteral("artist"),
            QStringLiteral("songlength"), QStringLiteral("keyof"), QStringLiteral("style"),
            QStringLiteral("tempo"), QStringLiteral("notes"), QStringLiteral("isactive"),
            QStringLiteral("album"), QStringLiteral("releaseyr"), QStringLiteral("soloist"),
            QStringLiteral("leadvox"), QStringLiteral("act_fk"), QStringLiteral("fave_flg"),
            QStringLiteral("place_flg"), QStringLiteral("pagebr_flg"), QStringLiteral("lyrics_txt"),
            QStringLiteral("tab_txt")};
}

QStringList setlistscolumns()
{
    QStringList columns = {QStringLiteral("pksetid"), QStringLiteral("setdesc"), QStringLiteral("dcreated"),
                           QStringLiteral("act_fk_a"), QStringLiteral("fave_flg_a"), QStringLiteral("set_txt"),
                           QStringLiteral("media_val"), QStringLiteral("norder")};
    for (const QString& field : songcolumns()) {
        // The set list has its own act and favourite fields, ending in _a above, so the song's
        // become act_fk_c and fave_flg_c to keep the names distinct.
        if (field == QLatin1String("act_fk") || field == QLatin1String("fave_flg"))
            columns << field + QStringLiteral("_c");
        else
            columns << field;
    }
    columns << QStringLiteral("act_nme");
    return columns;
}

QStringList perfcountcolumns()
{
    return QStringList{QStringLiteral("perfcount")} + songcolumns();
}

frmreportbase::frmreportbase(QWidget* parent, const QString& name, const QString& caption)
    : frmgkbase(parent, WorkspaceChoice::Private)
{
    setObjectName(name);
    setWindowTitle(caption);

    Workspace& ws = dataworkspace();
    setworkspacesettings(ws, WorkspaceSettings{});
    usetable(ws, QStringLiteral("tblSetlists, tblSetSongs, tblSongs, tblAct"));
    // The act box below takes its rows from this cursor, so it is selected before setrowsource()
    // and requery().
    safeselect(ws, QStringLiteral("report_acts"), {}, kActList);

    m_choices = new QGridLayout;
    m_choices->setColumnStretch(1, 1);

    // Created here but placed only by addactchoice(), which a derived constructor calls at the
    // point where the act row should appear.
    m_acts = new cbogkbase(this);
    m_acts->setObjectName(QStringLiteral("cboAct"));
    m_acts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_acts->setMinimumContentsLength(24);
    m_acts->setrowsource(kActList, QStringLiteral("act_nme"), QStringLiteral("act_pk"));
    m_acts->requery();
    // The form opens with no act chosen; actparams() reports an invalid value as act_on 0.
    m_acts->setCurrentIndex(-1);

    m_print = new cntprint(this);
    m_print->cboOutput()->setAccessibleName(m_print->lblOutput()->text());

    m_ok = new cmdok(this);
    m_ok->setObjectName(QStringLiteral("Cmdok1"));
    m_ok->setclick([this] { runreport(); });
    m_cancel = new cmdcancel(this);
    m_cancel->setObjectName(QStringLiteral("Cmdcancel1"));
    m_cancel->setclick([this] { reject(); });
    // Enter in a box presses no button.
    for (cmdbase* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    // The grid is still empty here. Rows added later by derived constructors therefore appear
    // above the print control.
    layout->addLayout(m_choices);
    layout->addSpacing(8);
    layout->addWidget(m_print);
    layout->addStretch(1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

frmreportbase::~frmreportbase()
{
    // The window's tables and cursors close with its workspace.
    dataworkspace().closeAll();
}

void frmreportbase::reject()
{
    done(QDialog::Rejected);
}

void frmreportbase::done(int result)
{
    // The act list is selected only in the constructor, so a form is good for one showing: after
    // this its cursors are gone.
    dataworkspace().closeAll();
    frmgkbase::done(result);
}

// Works in two passes: find the widest caption across the grids and the print control, then give
// that width to all of them. Captions of 40, 62 and 55 pixels all get 62. Derived rows must
// already be in place to be measured.
void frmreportbase::formcreated()
{
    // The size hints measured below depend on the font, so it is applied first.
    applyuifont(this);
    // The date range's captions stand in the same column as the others, so all boxes line up.
    QList<QGridLayout*> grids{m_choices};
    for (daterange* range : findChildren<daterange*>())
        if (auto* grid = qobject_cast<QGridLayout*>(range->layout()))
            grids.append(grid);
    int captions = 0;
    // A label that spans both columns is the same item at column 1 and is left out, as its full
    // width would push every box to the right.
    for (QGridLayout* grid : grids)
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* item = grid->itemAtPosition(row, 0); item && item->widget()
                && qobject_cast<QLabel*>(item->widget()) && grid->itemAtPosition(row, 1) != item)
                captions = qMax(captions, item->widget()->sizeHint().width());
    // The output control's caption too, so its drop-down starts in the same column.
    captions = qMax(captions, m_print->lblOutput()->sizeHint().width());
    // This label lies outside the grids, so it needs the width set on itself.
    m_print->lblOutput()->setMinimumWidth(captions);
    for (QGridLayout* grid : grids) {
        grid->setColumnMinimumWidth(0, captions);
        // With equal caption widths but different spacing, the boxes would still start at
        // different places.
        grid->setHorizontalSpacing(m_choices->horizontalSpacing());
        grid->setColumnStretch(1, 1);
    }
    // A date box is only as wide as a date: it starts where the drop-downs start.
    for (QGridLayout* grid : grids.mid(1)) {
        // mid(1) leaves out the choices grid, so its drop-downs keep filling their column.
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QLayoutItem* item = grid->itemAtPosition(row, 1))
                item->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Changing an item's alignment does not tell its layout, so the cached geometry is dropped
        // here.
        grid->invalidate();
    }
    // At least 420 wide, with the height left to the hint: 380 by 300 becomes 420 by 300.
    resize(sizeHint().expandedTo(QSize(420, 0)));
    frmgkbase::formcreated();
}

QLabel* frmreportbase::addchoice(const QString& caption, QWidget* control, const QString& name)
{
    auto* label = new lblgkbase(this);
    label->setText(caption);
    label->setObjectName(name);
    label->setBuddy(control);
    // A drop-down would otherwise be spoken by its chosen entry alone.
    control->setAccessibleName(caption);
    // Read once before anything is added, because placing the label raises rowCount() and the
    // control would land a row lower.
    const int row = m_choices->rowCount();
    m_choices->addWidget(label, row, 0);
    m_choices->addWidget(control, row, 1);
    return label;
}

void frmreportbase::addactchoice()
{
    addchoice(QStringLiteral("Act:"), m_acts, QStringLiteral("lblAct"));
}

// The box is not yet in a layout; the caller passes it to addchoice(). The order of entries
// matters where the index is sent to a query.
cbogkbase* frmreportbase::makesort(const QStringList& entries, const QString& name)
{
    auto* box = new cbogkbase(this);
    box->setObjectName(name);
    box->addItems(entries);
    box->setCurrentIndex(0);
    return box;
}

QVariantMap frmreportbase::actparams() const
{
    // act_on separates no choice from a chosen key: act 7 gives 1 and 7, no act gives 0 and 0.
    const QVariant act = m_acts->value();
    return {{QStringLiteral("act_on"), act.isValid() ? 1 : 0}, {QStringLiteral("act"), act.isValid() ? act.toLongLong() : 0}};
}

QVariantMap frmreportbase::periodparams(daterange& range)
{
    const QDate through = range.dthrough();
    return {{QStringLiteral("from"), isodate(range.dfrom())}, {QStringLiteral("through"), isodate(through)}};
}

// Returns null when the select fails. The cursor stays with the workspace and serves until
// closetmpprint() or the next run, so callers must not delete it.
Cursor* frmreportbase::buildtmpprint(const QString& queryName, const QVariantMap& params)
{
    Workspace& ws = dataworkspace();
    // A new cursor each run: the columns are those of the query that ran.
    closetmpprint();
    if (!safeselect(ws, queryName, params, kTmpPrint))
        return nullptr;
    return ws.cursor(kTmpPrint);
}

void frmreportbase::closetmpprint()
{
    dataworkspace().close(kTmpPrint);
}

bool frmreportbase::layoutinreports(const QString& name)
{
    // A blank name is refused before the folder is searched. The name is trimmed here as in
    // sendtmpprint(), so both look for the same layout.
    return !name.trimmed().isEmpty() && !rpt::findLayoutFile(g().reptpath, name.trimmed()).isEmpty();
}

void frmreportbase::sendtmpprint(const QString& layout, const QStringList& columns)
{
    Cursor* rows = dataworkspace().cursor(kTmpPrint);
    if (!rows)
        return;
    // Earlier use may have moved the cursor, so output starts again from the first row.
    rows->first();
    rpt::ReportRows data(*rows, columns);
    // The print control gets a pointer to a local object that reads the open cursor; both must
    // last until processreport() returns.
    m_print->setDataSet(&data);
    m_print->setCreportfile(QDir(g().reptpath).filePath(layout.trimmed()));
    m_print->processreport();
    // Withdrawn before data goes out of scope, or the control would keep a dangling pointer.
    m_print->setDataSet(nullptr);
}

} // namespace gw
