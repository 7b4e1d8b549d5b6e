#pragma once
// F3 enters the current date: anywhere in the program, F3 puts today's date into a focused date
// control and the current date and time into a date-and-time control. In a grid the current cell
// of the active column is used. Any other control is left alone, and so are read-only and disabled
// controls.

class QObject;
class QWidget;

namespace gw {

// Sets the control (a date box, a date or date-and-time editor, or a grid's current cell holding a
// date or a date and time) to now; true when it held a date and was set.
bool getdate(QWidget* control);

// Installs, once, the program-wide F3 key: it runs getdate on the focused control of the active
// window. Returns the filter object (owned by the application).
QObject* installF3Key();

} // namespace gw
