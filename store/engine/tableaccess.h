#pragma once
// The table access routines of the utility library, on a workspace: opening tables (usetable),
// refilling a named result cursor in place (safeselect), and positioning (GoRec, GoNext).
// Routines that take an optional alias work on the workspace's selected alias without one.

#include "store/engine/workspace.h"

#include <QString>
#include <QVariantMap>

namespace gw {

// Opens each table of the comma-separated list (names trimmed, without regard to case) that is
// not open yet, making a missing table from the shipped metadata first. The alias applies to a
// single table. True when every table is open; false after the routine's own message.
// With the exclusive request, and nobody else using the data folder at that moment, the folder is
// held for this workspace alone while the table is open (the tables live in one file); otherwise
// the table opens shared, without notice.
bool usetable(Workspace& ws, const QString& tables, const QString& alias = {}, bool exclusive = false);

// Runs the named query (store/queries.h) with its parameters into the cursor. A cursor that is
// open already keeps its identity, tags, order, filter and buffering mode; its pending changes are
// discarded and its rows replaced, and the position is on its first row. The selected alias is
// the same afterwards. True when the cursor is open afterwards.
bool safeselect(Workspace& ws, const QString& queryName, const QVariantMap& params, const QString& cursorName);

// Goes to the record number; to the end when no visible row has it.
void GoRec(Workspace& ws, qint64 recno, const QString& alias = {});
// After a delete: onto the next row, else the previous one, else the first; at the end when
// nothing is left.
void GoNext(Workspace& ws, const QString& alias = {});

} // namespace gw
