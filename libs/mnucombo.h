#pragma once
// Right-click shortcut menus. A menu opens at the mouse pointer, is modal, and reports the entry
// the user picked as the choice number pnMenuChoice (0 when the menu was dismissed).
//
// Menus run through one replaceable runner, so that tests can pick an entry (and see the entries)
// without a real popup.

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace gw {

class cbogkbase;

// Shows the menu and returns the chosen action, or null.
using PopupRunner = std::function<QAction*(QMenu& menu)>;
QAction* runpopup(QMenu& menu);
// Installs a runner (an empty one restores the real popup at the mouse pointer); returns the old.
PopupRunner setpopuprunner(PopupRunner runner);

// Add, edit and delete for lists: "Add New" (1), "Edit Selection" (2) and "Delete Selection" (3),
// each only when its flag is true. Returns pnMenuChoice.
int mnucombo(bool pladd = true, bool pledit = true, bool pldelete = true);

// The "Manage" menu of a combo box: one entry, "Manage " + clookupname, or "Manage Lookups"
// when the combo has no lookup name (1). Returns pnMenuChoice.
int mnucombo_gk(const cbogkbase& combo);
// The text of that entry.
QString managecaption(const QString& clookupname);

} // namespace gw
