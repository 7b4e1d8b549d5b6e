#pragma once
// A column of a statement's current row as the value of a cursor field of the given type; shared
// by the cursor's reading and its commit.

#include "store/metadata.h"

#include <QVariant>

struct sqlite3_stmt;

namespace gw {

QVariant columnValue(sqlite3_stmt* statement, int column, FieldType type);

} // namespace gw
