#pragma once
// The record-number column of a table: an INTEGER PRIMARY KEY AUTOINCREMENT that numbers rows in
// the order they were added and never hands a number out twice, even after the newest row was
// deleted. Cursors address rows by it, so a save reaches exactly the row that was read.
//
// Databases made before the column existed are rebuilt with it: the rows keep their numbers
// (the engine's row ids), every value and every index of their own.

#include "store/schema/metadata.h"

#include <QString>

namespace gw {

// True when the live table numbers its rows by the metadata's record number, never reusing one.
bool hasRecnoColumn(const TableMeta& table);

// Rebuilds the live table with its record number, inside the caller's transaction. The caller
// has dropped the delete rules that name the table and makes them (and the shipped indexes)
// again afterwards. False with a message when the database refused; the transaction must then
// be rolled back.
bool rebuildWithRecno(const TableMeta& table, QString* error);

} // namespace gw
