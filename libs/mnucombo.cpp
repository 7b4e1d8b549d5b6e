/*
 * Builds the shortcut menus and turns the picked entry into its choice number. Each entry carries
 * its number in the data of its action. runpopup shows the menu through the installed runner, or
 * at the mouse pointer without one, and choiceOf reads the number back.
 */
#include "libs/mnucombo.h"

#include "libs/gigkit.h"
#include "libs/icons.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace gw {

namespace {

// Made on first use, so a runner can be installed at any point of the program's start.
PopupRunner& runner()
{
    static PopupRunner r;
    return r;
}

int choiceOf(QAction* chosen)
{
    return chosen ? chosen->data().toInt() : 0;
}

void addEntry(QMenu& menu, const QString& text, const QString& picture, int choice)
{
    QAction* a = menu.addAction(picture.isEmpty() ? QIcon() : gw::icon(picture), text);
    a->setData(choice);
}

} // namespace

QAction* runpopup(QMenu& menu)
{
    if (runner())
        return runner()(menu);
    return menu.exec(QCursor::pos());
}

PopupRunner setpopuprunner(PopupRunner r)
{
    // The moved-from function has no defined content, so the slot must be assigned before it is
    // used again.
    PopupRunner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

int mnucombo(bool pladd, bool pledit, bool pldelete)
{
    QMenu menu;
    if (pladd)
        addEntry(menu, QStringLiteral("Add New"), QStringLiteral("add"), 1);
    // The numbers belong to the entries, not to their positions: without "Add New" this entry
    // comes first and still reports 2.
    if (pledit)
        addEntry(menu, QStringLiteral("Edit Selection"), QStringLiteral("application_edit"), 2);
    if (pldelete)
        addEntry(menu, QStringLiteral("Delete Selection"), QStringLiteral("delete"), 3);
    // With all three flags false no popup opens, and the result is the same as for a dismissed
    // menu.
    if (menu.isEmpty())
        return 0;
    return choiceOf(runpopup(menu));
}

QString managecaption(const QString& clookupname)
{
    return clookupname.isEmpty() ? QStringLiteral("Manage Lookups") : QStringLiteral("Manage ") + clookupname;
}

int mnucombo_gk(const cbogkbase& combo)
{
    QMenu menu;
    addEntry(menu, managecaption(combo.clookupname()), QString(), 1);
    return choiceOf(runpopup(menu));
}

} // namespace gw
