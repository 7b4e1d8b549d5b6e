/*
 * Gives the control classes their shared behaviour: window font and anchoring, see-through labels
 * and check boxes, and a combo box that refills itself from a stored function. Both setrowsource
 * overloads end in requery, which rebuilds the list and then restores the selection. A right click
 * runs through rightclick to showmenu, which comes back to requery after the managing window
 * closes.
 */
#include "libs/gigkit.h"

#include "libs/anchorsetter.h"
#include "libs/doform.h"
#include "libs/mnucombo.h"
#include "libs/uifont.h"
#include "libs/workspaceof.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QContextMenuEvent>

namespace gw {

frmgkbase::frmgkbase(QWidget* parent, WorkspaceChoice workspace) : frmbase(parent, workspace) {}

void frmgkbase::formcreated()
{
    // The font first: the designed size is the size the window asks for in its final font.
    applyuifont(this);
    new anchorsetter(this);
}

lblgkbase::lblgkbase(QWidget* parent) : lblbase(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
}

chkgkbase::chkgkbase(QWidget* parent) : chkbase(parent)
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_NoSystemBackground);
}

cbogkbase::cbogkbase(QWidget* parent) : cbobase(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
}

void cbogkbase::setrowsource(const QString& alias, const QString& displayField, const QString& valueField)
{
    // The names are captured by value and the cursor is looked up on each run, so a cursor opened
    // later is found by the next requery. Until then the list is empty.
    m_rows = [this, alias, displayField, valueField] {
        QList<ComboEntry> entries;
        Cursor* c = workspaceOf(this).cursor(alias);
        if (!c)
            return entries;
        for (int i = 0; i < c->visibleCount(); ++i) {
            const RowRef row = c->visibleRow(i);
            const QString text = row.value(displayField).toString();
            entries.append({text, valueField.isEmpty() ? QVariant() : row.value(valueField)});
        }
        return entries;
    };
    requery();
}

void cbogkbase::setrowsource(std::function<QList<ComboEntry>()> rows)
{
    m_rows = std::move(rows);
    requery();
}

void cbogkbase::requery()
{
    // Read before clear(), which drops the selection. Signals stay blocked during the refill
    // because clearing, and adding the first entry, change the current index.
    const QVariant previous = value();
    const bool blocked = blockSignals(true);
    clear();
    if (m_rows)
        for (const ComboEntry& e : m_rows())
            addItem(e.text, e.value);
    blockSignals(blocked);
    // A combo bound to a field takes its selection from that field; otherwise the earlier value is
    // looked up again. With "B" chosen from A, B, C, the refill selects A and setvalue moves back
    // to index 1, or to -1 if B is gone.
    if (FieldBinding* b = FieldBinding::of(this); b && b->parts().isField())
        b->refresh();
    else
        setvalue(previous);
}

QVariant cbogkbase::value() const
{
    const int i = currentIndex();
    if (i < 0)
        return {};
    const QVariant data = itemData(i);
    return data.isValid() ? data : QVariant(itemText(i));
}

// Values are compared as text, so a number 5 matches "5". The first match wins among duplicates;
// an invalid or unknown value clears the selection.
void cbogkbase::setvalue(const QVariant& v)
{
    int found = -1;
    if (v.isValid()) {
        for (int i = 0; i < count() && found < 0; ++i) {
            const QVariant data = itemData(i);
            if (data.isValid() ? data.toString() == v.toString() : itemText(i) == v.toString())
                found = i;
        }
    }
    setCurrentIndex(found);
}

int cbogkbase::showmenu()
{
    if (!m_lmanage)
        return 0;
    const int pnMenuChoice = mnucombo_gk(*this);
    if (pnMenuChoice == 1) {
        // The managing window is modal: this waits until it closes.
        openform(m_cformtocall, window(), {}, [this](QWidget* form) { emit managed(form); });
        requery();
    }
    return pnMenuChoice;
}

void cbogkbase::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event keeps it from going on to the parent widget.
    event->accept();
    rightclick();
}

} // namespace gw
