/*
 * Opens tables, runs named queries into cursors and moves record positions, all through the
 * workspace passed in. Opening and querying report engine failures through raiseEngineError() and
 * also answer with a bool. The movement functions do nothing when there is no cursor to move.
 */
#include "store/engine/tableaccess.h"

#include "core/dialogs.h"
#include "store/engine/enginefailure.h"
#include "store/schema/schema.h"

namespace gw {

namespace {

// Can be null, so callers test the result before using it.
Cursor* aliasOrSelected(Workspace& ws, const QString& alias)
{
    return alias.isEmpty() ? ws.selected() : ws.cursor(alias);
}

} // namespace

// Takes one name or a comma-separated list. The first failure ends the work, and tables opened
// before it stay open.
bool usetable(Workspace& ws, const QString& tables, const QString& alias, bool exclusive)
{
    if (tables.trimmed().isEmpty()) {
        messagebox(QStringLiteral("Please pass in the name of the table you wish to open."),
                   QStringLiteral("Missing Parameter"), MsgIcon::Stop);
        return false;
    }
    const QStringList names = tables.trimmed().toUpper().split(QLatin1Char(','));
    // The alias applies to a single name only; in a list each table is opened under its own name.
    // Pieces are counted before blanks are skipped, so "songs," is already a list.
    const bool single = names.size() == 1;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        const QString as = single && !alias.trimmed().isEmpty() ? alias.trimmed() : name;
        // A table already open under this alias is left as it is, and exclusive has no effect on
        // it.
        if (ws.isOpen(as))
            continue;
        // Creation is tried only for a missing table, and the message appears only when that fails
        // too.
        if (!tableExists(name) && !maketable(name)) {
            messagebox(QStringLiteral("The file ") + name + QStringLiteral(".dbf")
                           + QStringLiteral(" does not exist and could not be created."),
                       QStringLiteral("File Not Found"), MsgIcon::Stop);
            return false;
        }
        QString error;
        int code = 0;
        if (!ws.openTable(name, as, &error, &code)) {
            raiseEngineError(code, error, QStringLiteral("usetable"), QStringLiteral("USE ") + name, as);
            return false;
        }
        // Exclusive use only when nobody else uses the data folder right now; otherwise the
        // table stays open shared, without notice.
        if (exclusive)
            ws.holdExclusively(as);
    }
    return true;
}

bool safeselect(Workspace& ws, const QString& queryName, const QVariantMap& params, const QString& cursorName)
{
    // The selected alias is kept here and selected again at the end, so filling a cursor does not
    // move the caller to another work area.
    const QString remembered = ws.selectedAlias();
    QString error;
    int code = 0;
    Cursor* cursor = ws.cursor(cursorName);
    bool ok;
    if (!cursor) {
        ok = ws.openQuery(queryName, params, cursorName, &error, &code) != nullptr;
    } else {
        // Row buffering while the rows are replaced, as a table-buffered cursor must not keep
        // the replaced rows as pending changes; then the cursor's own mode again.
        const int mode = cursor->bufferMode();
        if (mode >= 4)
            cursor->setBufferMode(3);
        // An existing cursor is refilled in place rather than opened again. Its mode is put back
        // before the outcome is looked at, so a failed refill does not leave it in row buffering.
        ok = ws.refill(cursor, queryName, params, &error, &code);
        cursor->setBufferMode(mode);
    }
    if (!ok)
        raiseEngineError(code, error, QStringLiteral("safeselect"), queryName, cursorName);
    ws.select(remembered);
    // Tells whether the cursor is open, not whether the query worked: after a failed refill the
    // answer is true if the cursor is still there.
    return ws.isOpen(cursorName);
}

void GoRec(Workspace& ws, qint64 recno, const QString& alias)
{
    if (Cursor* c = aliasOrSelected(ws, alias))
        c->go(recno);
}

// Moves one record on but does not rest past the end. From the last of three rows, skip(1) runs
// past the end and skip(-1) returns to row 3. A cursor that starts past the end steps back instead
// of forward.
void GoNext(Workspace& ws, const QString& alias)
{
    Cursor* c = aliasOrSelected(ws, alias);
    if (!c)
        return;
    if (!c->eof())
        c->skip(1);
    else if (!c->bof())
        c->skip(-1);
    if (c->eof()) {
        // Being at the end and the beginning at once leaves no row to step back to, so first()
        // settles the position.
        if (!c->bof())
            c->skip(-1);
        else
            c->first();
    }
}

} // namespace gw
