/*
 * Deletes the current row of an alias in three steps, asking, marking and saving, and undoes the
 * mark when the save is refused.
 */
#include "libs/deleterecord.h"

#include "core/dialogs.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

namespace gw {

bool deletecurrentrecord(Workspace& ws, const QString& alias)
{
    Cursor* c = ws.cursor(alias);
    if (!c || c->eof())
        return false;
    if (messagebox(QStringLiteral("Delete the selected record?"), QStringLiteral("Confirm Deletion"), MsgIcon::Question,
                   MsgButtons::YesNo, 1)
        != MsgResult::Yes)
        return false;
    c->deleteRow();
    const bool deleted = zorvupdate(ws, 0, false, alias);
    // The cursor is looked up again by alias after a refused save; c is not used past the save.
    if (deleted)
        GoNext(ws, alias);
    else if (Cursor* again = ws.cursor(alias))
        again->revertRow();
    return deleted;
}

} // namespace gw
