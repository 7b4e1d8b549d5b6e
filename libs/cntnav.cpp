/*
 * Four buttons that move the current row of a named cursor and take their modes from where it
 * lands. A click runs navigate(), which asks the m_beforeskip hook, moves the cursor and
 * refreshes. For the modes, position() gathers the cursor's state, navmodes() turns it into a back
 * and a forward mode, and refresh() hands these to the buttons. m_lfirstrec and m_llastrec carry
 * the outcome of the last move from navigate() to refresh().
 */
#include "libs/cntnav.h"

#include "core/errors.h"
#include "libs/cmdbase.h"
#include "libs/icons.h"
#include "libs/workspaceof.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QHBoxLayout>

namespace gw {

NavModes navmodes(const NavPosition& p, bool lfirstrec, bool llastrec)
{
    // The row number tells the place only without an order: row 1 of 5 then gives "D" for back and
    // "E" for forward. With an order set, only bof, eof and the flags of the last move count.
    const bool atFirst = p.bof || (!p.ordered && p.physicalRow <= 1) || lfirstrec;
    const bool atLast = p.eof || (!p.ordered && p.physicalRow == p.physicalCount) || llastrec;
    return {atFirst ? QStringLiteral("D") : QStringLiteral("E"), atLast ? QStringLiteral("D") : QStringLiteral("E")};
}

namespace {

cmdbase* navButton(QWidget* parent, const char* name, const char* picture)
{
    auto* b = new cmdbase(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(gw::icon(QString::fromLatin1(picture)));
    b->setProperty("anchorKind", QStringLiteral("none"));
    parent->layout()->addWidget(b);
    return b;
}

} // namespace

cntnav::cntnav(QWidget* parent) : cntgkbase(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The layout has to exist before the first navButton() call, which adds its button to it; the
    // calls set the order in the row.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_first = navButton(this, "cmdFirst", "resultset_first");
    m_previous = navButton(this, "cmdprevious", "resultset_previous");
    m_next = navButton(this, "cmdnext", "resultset_next");
    m_last = navButton(this, "cmdlast", "resultset_last");
    connect(m_first, &QPushButton::clicked, this, [this] { navigate(1); });
    connect(m_previous, &QPushButton::clicked, this, [this] { navigate(2); });
    connect(m_next, &QPushButton::clicked, this, [this] { navigate(3); });
    connect(m_last, &QPushButton::clicked, this, [this] { navigate(4); });
    setcentity(QStringLiteral("record"));
}

void cntnav::setcentity(const QString& word)
{
    m_centity = word;
    // An empty word is stored but leaves the earlier tooltips standing.
    if (word.isEmpty())
        return;
    m_first->setToolTip(QStringLiteral("Move to the first ") + word);
    m_previous->setToolTip(QStringLiteral("Move to the previous ") + word);
    m_next->setToolTip(QStringLiteral("Move to the next ") + word);
    m_last->setToolTip(QStringLiteral("Move to the last ") + word);
}

bool cntnav::checkcursor() const
{
    return !m_ccursor.isEmpty() && workspaceOf(this).isOpen(m_ccursor);
}

// The codes are 1 first, 2 previous and 3 next; any other number goes to the last row.
void cntnav::navigate(int pnNav)
{
    if (!checkcursor())
        return;
    if (!m_beforeskip) {
        raiseError(ErrorInfo{err::ProgramError, QStringLiteral("The navigator's owner supplies no beforeskip."),
                             QStringLiteral("navigate"), QStringLiteral("cntnav.navigate"), 0, m_ccursor});
        return;
    }
    // The hook runs before anything changes, so a refusal leaves the row and both flags as they
    // were.
    if (!m_beforeskip())
        return;
    // Fetched only after the hook, since a pointer taken earlier could be stale if the hook closed
    // the cursor.
    Cursor* c = workspaceOf(this).cursor(m_ccursor);
    if (!c)
        return;  // the hook closed it
    m_lfirstrec = false;
    m_llastrec = false;
    switch (pnNav) {
    case 1:
        c->first();
        m_lfirstrec = true;
        break;
    case 2:
        if (!c->bof())
            c->skip(-1);
        break;
    case 3:
        if (!c->eof())
            c->skip(1);
        break;
    default:
        c->last();
        m_llastrec = true;
        break;
    }
    // Next on row 5 of 5 runs past the end and is brought back to row 5, with the flag set. In an
    // ordered cursor this is how forward gets disabled; arriving on row 5 from row 4 does not yet
    // do it.
    if (c->eof()) {
        c->last();
        m_llastrec = true;
    }
    refreshcontrols(this);
    // A hook takes the place of the window-wide refresh, so it has to refresh whatever else shows
    // the row.
    if (m_afterskip)
        m_afterskip();
    else
        refreshcontrols(window());
}

NavPosition cntnav::position() const
{
    NavPosition p;
    Cursor* c = workspaceOf(this).cursor(m_ccursor);
    if (!c)
        return p;
    p.bof = c->bof();
    p.eof = c->eof();
    p.ordered = !c->order().isEmpty();
    // Past the last row counts as the place after it.
    p.physicalRow = c->eof() ? c->visibleCount() + 1 : c->visiblePosition() + 1;
    p.physicalCount = c->visibleCount();
    return p;
}

void cntnav::refresh()
{
    if (!checkcursor())
        return;
    // Only the modes are set here; a button changes its look when its own refresh() runs
    // afterwards.
    const NavModes modes = navmodes(position(), m_lfirstrec, m_llastrec);
    m_first->setCObjMode(modes.back);
    m_previous->setCObjMode(modes.back);
    m_next->setCObjMode(modes.forward);
    m_last->setCObjMode(modes.forward);
}

} // namespace gw
