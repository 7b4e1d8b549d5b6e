/*
 * Runs the data buttons of a one-table window on the cursor that its workspace holds under
 * m_calias, then redraws the window so that it shows the row as it now stands. Saving is a chain
 * that stops at the first refusal: the pending entry, the mandatory fields, the commit. The
 * mandatory check leaves its findings in m_aemptyflds, which validateform clears beforehand and
 * reads back afterwards.
 */
#include "libs/genform.h"

#include "core/developerbuild.h"
#include "core/dialogs.h"
#include "core/errors.h"
#include "libs/anchorsetter.h"
#include "libs/deleterecord.h"
#include "libs/formfocus.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QEvent>

namespace gw {

genform::genform(QWidget* parent) : xfrm(parent) {}

void genform::formcreated()
{
    xfrm::formcreated();
    new anchorsetter(this);
}

void genform::changeEvent(QEvent* event)
{
    xfrm::changeEvent(event);
    // Qt sends ActivationChange on losing as well as on gaining activation; isActiveWindow()
    // leaves only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && oToolbar())
        refreshcontrols(oToolbar());
}

void genform::donew()
{
    Cursor* c = dataworkspace().cursor(m_calias);
    if (!c)
        return;
    c->append();
    refreshform();
}

void genform::doedit()
{
    raiseError(ErrorInfo{err::ProgramError, QStringLiteral("A data form offers no doedit."), QStringLiteral("doedit"),
                         QStringLiteral("genform.doedit"), 0, m_calias});
}

bool genform::dosave()
{
    // What is still being typed into the focused box belongs to the row being saved.
    if (!commitpendingentry(this))
        return false;
    // Has to follow the commit of the pending entry, or a field just filled in would still count
    // as empty.
    if (!validateform())
        return false;
    const bool saved = zorvupdate(dataworkspace(), 0, false, m_calias);
    // A save can change what the row shows: other users' values merged in, or the user's own
    // changes undone after a conflict.
    refreshform();
    return saved;
}

void genform::dorevert()
{
    if (Cursor* c = dataworkspace().cursor(m_calias))
        c->revertRow();
    refreshform();
}

bool genform::dodelete()
{
    const Cursor* c = dataworkspace().cursor(m_calias);
    if (!c || c->eof())
        return false;
    const bool deleted = deletecurrentrecord(dataworkspace(), m_calias);
    refreshform();
    return deleted;
}

bool genform::validateform()
{
    resetemptyflds();
    if (chkmandatory(this))
        return true;
    messagebox(QString::fromLatin1(kRequiredFieldsText), QString::fromLatin1(kRequiredFieldsTitle), MsgIcon::Exclamation);
    if (developerbuild()) {
        QStringList lines;
        for (const EmptyField& f : m_aemptyflds)
            lines << f.source + QLatin1Char('\t') + f.value;
        messagebox(lines.join(QLatin1Char('\n')), QStringLiteral("Developer Info: List of Empty Fields"),
                   MsgIcon::Information);
    }
    return false;
}

bool genform::chkmandatory(QWidget* start)
{
    // The gw:: prefix is needed: inside the class the plain name finds this member, not the free
    // function.
    return gw::chkmandatory(start ? start : this, dataworkspace(), m_aemptyflds);
}

} // namespace gw
