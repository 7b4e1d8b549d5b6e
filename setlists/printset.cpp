/*
 * Saves the displayed set list, gathers its stored rows into a temporary cursor and hands them
 * with a layout file to the report printer. The button handler turns the chosen output into
 * options; the print routine then checks the set list key and the layout before the rows are
 * gathered, so a refused request builds no print cursor. That cursor has to stay open until the
 * report has been processed, because the report's data set is built on it.
 */
#include "setlists/printset.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "reports/cntprint.h"
#include "reports/cursordataset.h"
#include "reports/defaultlayouts.h"
#include "setlists/frmsetlist.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/tempname.h"
#include "store/engine/workspace.h"

#include <QDir>

namespace gw {

namespace {

const QString kSetlists = QStringLiteral("tblSetlists");
const QString kActLayout = QStringLiteral("curPrintAct");

void nosetlist()
{
    messagebox(QStringLiteral("Please select a Setlist."), QStringLiteral("No Setlist Selected"),
               MsgIcon::Information);
}

// The act's own layout name as stored, "" when the set list's act names none or does not exist.
QString actlayout(Workspace& ws, qint64 setid)
{
    // The query's cursor only carries one value: it is closed as soon as the name is read, and a
    // result without rows leaves the name empty.
    QString name;
    if (safeselect(ws, QStringLiteral("printset_act_layout"), {{QStringLiteral("set"), setid}}, kActLayout)) {
        if (Cursor* c = ws.cursor(kActLayout); c && !c->eof())
            name = c->value(QStringLiteral("rpt_nme")).toString().trimmed();
        ws.close(kActLayout);
    }
    return name;
}

// Closes tmpPrint and leaves the set lists selected.
void closetmpprint(Workspace& ws, const QString& selected)
{
    ws.close(QString::fromLatin1(kPrintAlias));
    // The alias that was selected before the print is only the fallback for when tblSetlists
    // cannot be selected.
    if (!ws.select(kSetlists) && !selected.isEmpty())
        ws.select(selected);
}

void runoutput(Cursor& rows, const QString& layout, bool tlPDF, const PrintSetChoices& choices)
{
    const rpt::CursorDataSet data(rows);
    // The printer is given the address of the local data set, so processreport has to run before
    // this function returns.
    cntprint out;
    out.setDataSet(&data);
    out.setCreportfile(QDir(g().reptpath).filePath(layout));
    out.setEntry(tlPDF ? cntprint::Pdf : cntprint::Preview);
    out.setLemail(tlPDF && choices.plEmail);
    if (tlPDF && choices.plRandomFilename)
        out.setCfilename(get_tempname(QStringLiteral("pdf")) + QStringLiteral(".pdf"));
    // The subject and the address-book choice are passed on only for a mailed PDF; a preview
    // ignores the choices altogether.
    if (tlPDF && choices.plEmail) {
        out.setPcSubject(choices.pcSubject);
        out.setPlAddressBook(choices.plAddressBook);
    }
    out.processreport();
}

} // namespace

QString setlistsubject(const QString& description)
{
    return QStringLiteral("Setlist attached: ") + description.trimmed();
}

QString setlistlayoutname(Workspace& ws, qint64 setid)
{
    const QString own = actlayout(ws, setid);
    return own.isEmpty() ? g().gcsetlistform.trimmed() : own;
}

void numberpagebreaks(Cursor& rows)
{
    const int pbid = rows.fieldIndex(QStringLiteral("pb_id"));
    const int pagebr = rows.fieldIndex(QStringLiteral("pagebr_flg"));
    qint64 group = 0;
    // The group is written before the flag is tested. With flags 0, 1, 0, 0, 1, 0 the rows get
    // pb_id 0, 0, 1, 1, 1, 2.
    for (rows.first(); !rows.eof(); rows.skip(1)) {
        rows.setValue(pbid, group);
        // The row with the flag still belongs to the group before the break.
        if (rows.value(pagebr).toBool())
            ++group;
    }
    rows.first();
}

Cursor* buildtmpprint(Workspace& ws, qint64 setid)
{
    const QString alias = QString::fromLatin1(kPrintAlias);
    // Made afresh: a tmpPrint of other rows left open would keep its own fields.
    ws.close(alias);
    if (!safeselect(ws, QStringLiteral("printset_rows"), {{QStringLiteral("set"), setid}}, alias))
        return nullptr;
    Cursor* rows = ws.cursor(alias);
    if (rows)
        numberpagebreaks(*rows);
    return rows;
}

void printset(Workspace& ws, qint64 setid, bool tlPDF, const PrintSetChoices& choices)
{
    if (setid == 0) {
        nosetlist();
        return;
    }
    const QString layout = setlistlayoutname(ws, setid);
    if (layout.isEmpty()) {
        messagebox(QStringLiteral("No default report layout has been selected. Check your selection in the "
                                  "Tools>Options window."),
                   QStringLiteral("No Default Layout Selected"), MsgIcon::Stop);
        return;
    }
    // The empty path is tested first, so the search for the layout never runs without a folder.
    if (g().reptpath.isEmpty() || rpt::findLayoutFile(g().reptpath, layout).isEmpty()) {
        messagebox(QStringLiteral("The report layout was not found. Check your selection in the Tools>Options "
                                  "window."),
                   QStringLiteral("Report Layout Not Found"), MsgIcon::Stop);
        return;
    }
    // Remembered before tmpPrint is built and selected, so that closetmpprint has an alias to fall
    // back on.
    const QString selected = ws.selectedAlias();
    Cursor* rows = buildtmpprint(ws, setid);
    // A set list without songs puts nothing out and says nothing.
    if (rows && rows->visibleCount() > 0) {
        ws.select(QString::fromLatin1(kPrintAlias));
        runoutput(*rows, layout, tlPDF, choices);
    }
    // This runs also when the query failed or gave no rows, so the selection is put back on those
    // paths too.
    closetmpprint(ws, selected);
}

void outputsetlist(frmsetlist& window, SetListOutput output)
{
    if (!window.dosave())
        return;
    Workspace& ws = window.workspace();
    // The key is read only after the save has gone through; a save that did not happen has already
    // returned above.
    const qint64 setid = window.displayedsetid();
    if (output == SetListOutput::Print) {
        printset(ws, setid, false);
        return;
    }
    PrintSetChoices choices;
    if (output == SetListOutput::Email) {
        choices.plEmail = true;
        choices.plRandomFilename = true;
        choices.plAddressBook = true;
        // The description comes from the current row of tblSetlists. At end of file it stays
        // empty, and the subject is then just its fixed beginning.
        QString description;
        if (Cursor* sets = ws.cursor(kSetlists); sets && !sets->eof())
            description = sets->value(QStringLiteral("setdesc")).toString();
        choices.pcSubject = setlistsubject(description);
    }
    // A plain PDF arrives here with the choices untouched, so runoutput sets neither a file name
    // nor a subject.
    printset(ws, setid, true, choices);
}

} // namespace gw
