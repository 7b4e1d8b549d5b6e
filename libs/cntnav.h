#pragma once
// The record navigator: four picture buttons (first, previous, next, last) over one alias of the
// window's workspace. A move asks the owner's beforeskip first (which may cancel it, e.g. after a
// save question) and runs afterskip when done (by default a refresh of the window). The buttons
// at an end of the table are disabled on every refresh: in record order at the first and last
// rows; in an index order only once a move has reached an end (lfirstrec, llastrec) or the
// position is before the first or past the last row.

#include "libs/gigkit.h"
#include "libs/refreshable.h"

#include <functional>

namespace gw {

class cmdbase;

// Where the navigated cursor stands, for the enable rules.
struct NavPosition {
    bool bof = false;          // moved back before the first row
    bool eof = false;          // past the last row
    bool ordered = false;      // an index order is set
    int physicalRow = 0;       // the current row's place in record order, from 1
    int physicalCount = 0;     // rows in record order
};

// The modes ("E" or "D") of the two buttons of each end.
struct NavModes {
    QString back;     // cmdFirst and cmdprevious
    QString forward;  // cmdnext and cmdlast
};
NavModes navmodes(const NavPosition& position, bool lfirstrec, bool llastrec);

class cntnav : public cntgkbase, public Refreshable {
    Q_OBJECT
public:
    explicit cntnav(QWidget* parent = nullptr);

    const QString& ccursor() const { return m_ccursor; }
    void setccursor(const QString& alias) { m_ccursor = alias.trimmed(); }
    const QString& centity() const { return m_centity; }
    // Sets the tooltips "Move to the first " + centity and so on (none for an empty word).
    void setcentity(const QString& word);
    bool lfirstrec() const { return m_lfirstrec; }
    bool llastrec() const { return m_llastrec; }

    // True when ccursor names an open alias.
    bool checkcursor() const;
    // The owner's hook before a move; false cancels it. A navigator without one moves nothing.
    void setbeforeskip(std::function<bool()> hook) { m_beforeskip = std::move(hook); }
    // The hook after a move; by default the window is refreshed.
    void setafterskip(std::function<void()> hook) { m_afterskip = std::move(hook); }

    // Moves: 1 first, 2 previous, 3 next, anything else last (the move code pnNav).
    void navigate(int pnNav);

    // Sets the buttons' modes from the position; the buttons apply them as they refresh.
    void refresh() override;

    cmdbase* cmdFirst() const { return m_first; }
    cmdbase* cmdprevious() const { return m_previous; }
    cmdbase* cmdnext() const { return m_next; }
    cmdbase* cmdlast() const { return m_last; }

private:
    NavPosition position() const;

    QString m_ccursor;
    QString m_centity;
    bool m_lfirstrec = false;
    bool m_llastrec = false;
    std::function<bool()> m_beforeskip;
    std::function<void()> m_afterskip;
    cmdbase* m_first;
    cmdbase* m_previous;
    cmdbase* m_next;
    cmdbase* m_last;
};

} // namespace gw
