#pragma once
// The buffered editing routines of the utility library, on a workspace: the buffering switch
// (setbuff, getbuff), the change test (AnythingHasChanged), the one save routine (zorvupdate)
// and its settling of update conflicts (HandleUpdateConflict). Without an alias they work on the
// workspace's selected alias.

#include "store/engine/workspace.h"

#include <QList>
#include <QString>

namespace gw {

// Sets the alias's buffering mode (1 to 5); a buffered alias that changes mode loses its
// pending changes.
void setbuff(Workspace& ws, int mode, const QString& alias = {});
// The alias's buffering mode; 0 when it is not open.
int getbuff(Workspace& ws, const QString& alias = {});
// True when the alias is open and buffered and its current row has unsaved changes.
bool AnythingHasChanged(Workspace& ws, const QString& alias = {});

// Saves the alias. Scope 0: the current row; 1: every changed row, stopping at the first
// failure; 2: every changed row, going on past failures, whose record numbers are added to
// failedRecords. Force writes over other users' changes without looking for conflicts.
// True when saved or when a conflict was settled; false when nothing was saved: the alias was
// not table buffered (it is now), or the database refused the write (logged, message shown,
// changes kept in the buffer).
bool zorvupdate(Workspace& ws, int scope = 1, bool force = false, const QString& alias = {},
                QList<qint64>* failedRecords = nullptr);

// Merges the current row of the alias that zorvupdate is saving with what the file holds now,
// field by field, asks when both users changed a field differently, and saves.
void HandleUpdateConflict(Workspace& ws);

} // namespace gw
