#pragma once
// The delete step of the data forms and pages: asks, marks the current row deleted, saves it and
// moves to a neighbour; a refused save puts the row back.

#include <QString>

namespace gw {

class Workspace;

// False when there is no current row, the user said No, or the save failed.
bool deletecurrentrecord(Workspace& ws, const QString& alias);

} // namespace gw
