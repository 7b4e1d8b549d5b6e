#pragma once
// The structure check of one live table of a library on a PostgreSQL server: the same promise as
// on gigwright.db (store/schema/structurecheck.h), no row or value lost. The server changes a column in
// place, so no table is ever made anew: missing fields and the record number are added, fields
// cut to ten characters get their full names back, a column of another kind is converted only
// when every value survives, and text becomes the engine's text (any length, compared by
// character code), so a value is never cut.
//
// Everything runs inside the caller's transaction, on the open server connection.

#include "store/schema/structurecheck.h"

namespace gw {

// The columns of a live table of the open server database; the declared type as the server
// spells it (TEXT, INTEGER, CHARACTER VARYING(20), ...), its collation after a blank when it is
// not the engine's "C" (TEXT COLLATE "en_US").
QList<LiveColumn> serverColumnsOf(const QString& table);

TableCheckOutcome checkServerTableStructure(const TableMeta& table);

} // namespace gw
