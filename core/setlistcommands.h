#pragma once
// What the main menu needs of a set list window: which page it shows, and a way to press one of
// that page's controls as a click would. The set list window (the widget an MDI sub-window of the
// main window holds) implements it; the menu finds it on the current sub-window by dynamic_cast,
// so the menu never includes the set list window's own header.

#include <QString>

namespace gw {

class SetListCommands {
public:
    virtual ~SetListCommands() = default;

    // The page shown: 1 the browser ("Setlists"), 2 the editor ("Setlist Details"), 3 and 4 the
    // notes and linked-files pages.
    virtual int activepage() const = 0;

    // Presses the named control of the given page (for example Cmdadd1 of page 1, or Cmdsave1 of
    // page 2) exactly as a click would; for the check box Chkfilter1 that flips it and runs its
    // click action. False when that page has no such control or it is not enabled.
    virtual bool press(int page, const QString& control) = 0;
};

} // namespace gw
