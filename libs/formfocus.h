#pragma once
// Where a control stands and what its window holds unsaved.
//
// nearestform: the framework window a control belongs to. Windows are dialogs; a dialog shown in
// a sub-window of the main window's work area is still the form, its sub-window only the frame.
// closenearestform closes that form (and with it its sub-window), never the main window.
//
// commitpendingentry: a date or length box takes what the user typed only when the user leaves
// it. A save started while the focus is still in such a box (a menu command, a shortcut, a button
// pressed from code) first has the box take its entry, as leaving would; a refused entry (an
// impossible date) keeps the focus in the box and the save does not go on.

class QWidget;

namespace gw {

QWidget* nearestform(const QWidget* control);
// True when a form was found and asked to close.
bool closenearestform(const QWidget* control);
// Closes the sub-window that frames the form, when it stands in one.
void closeformframe(QWidget* form);

// The control of the form holding the focus (or that will hold it when its window is active
// again); null when none of the form's controls does.
QWidget* focusedcontrol(const QWidget* scope);
// Makes the focused control of the scope's form write its pending entry into its field. False
// when the control refused the entry.
bool commitpendingentry(const QWidget* scope);

} // namespace gw
