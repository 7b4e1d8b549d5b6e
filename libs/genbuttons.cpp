/*
 * Gives each button its caption and picture through setup and, for the data buttons, a click that
 * finds a container and calls one operation on it. The two saving buttons first have the focused
 * box take its entry and stop when it is refused; the other data buttons go straight to the
 * container. Exit and Return work on the window instead and need no container. From cmdok on, the
 * constructors are all there is, and the click comes from the window.
 */
#include "libs/genbuttons.h"

#include "libs/formfocus.h"
#include "libs/recordcontainer.h"

#include "core/errors.h"

namespace gw {

cmdadd::cmdadd(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Add"), QStringLiteral("add"));
}

void cmdadd::classclick()
{
    if (auto* c = container("donew"))
        c->donew();
}

cmdnew::cmdnew(QWidget* parent) : cmdbase(parent)
{
    // The caption has no access key, unlike that of cmdadd, which runs the same operation.
    setup(QStringLiteral("New"), QStringLiteral("page_add"));
}

void cmdnew::classclick()
{
    if (auto* c = container("donew"))
        c->donew();
}

cmdedit::cmdedit(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Edit"), QStringLiteral("application_edit"));
}

void cmdedit::classclick()
{
    if (auto* c = container("doedit"))
        c->doedit();
}

cmdsave::cmdsave(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Save"), QStringLiteral("disk"));
}

void cmdsave::classclick()
{
    // A click from code or a shortcut leaves the focus where it was: the box there takes its entry
    // first, whatever save the window runs.
    if (!commitpendingentry(this))
        return;
    // The result of dosave is not used here; cmdsavenew is the button that depends on it.
    if (auto* c = container("dosave"))
        c->dosave();
}

cmdsavenew::cmdsavenew(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("Save/&New"), QStringLiteral("savenew"));
}

// Saves and, when the row was stored, starts a new one; a button outside any container does nothing.
void cmdsavenew::classclick()
{
    // A refused entry ends the click before anything is saved, so no new row is started either.
    if (!commitpendingentry(this))
        return;
    auto* c = recordcontainer(this);
    // donew runs only after dosave has returned true; after a failed save the container is left on
    // the row it was saving.
    if (c && c->dosave())
        c->donew();
}

cmdundo::cmdundo(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Undo"), QStringLiteral("arrow_undo"));
}

void cmdundo::classclick()
{
    // The pending entry is not committed first, as it is for a save.
    if (auto* c = container("dorevert"))
        c->dorevert();
}

cmddelete::cmddelete(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Delete"), QStringLiteral("delete"));
}

void cmddelete::classclick()
{
    if (auto* c = container("dodelete"))
        c->dodelete();
}

cmdclear::cmdclear(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Clear"), QStringLiteral("clear"));
}

void cmdclear::classclick()
{
    // The container is looked up by clearcontainer, not by the lookup the other data buttons use,
    // so what serves those need not serve this one. Finding none is raised as a program error, not
    // passed over as in cmdsavenew.
    if (auto* c = clearcontainer(this)) {
        c->doclear();
        return;
    }
    raiseError(ErrorInfo{err::ProgramError, QStringLiteral("cmdclear stands in no container that offers doclear."),
                         QStringLiteral("doclear"), QStringLiteral("cmdclear.click"), 0, {}});
}

cmdexit::cmdexit(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("E&xit"), QStringLiteral("door_in"), true);
}

// Closes the window the button stands in: inside a sub-window of the main window that is the
// sub-window, never the main window.
void cmdexit::classclick()
{
    closenearestform(this);
}

cmdreturn::cmdreturn(QWidget* parent) : cmdexit(parent)
{
    // The cmdexit constructor has already run setup with the Exit caption; this call comes after
    // it and sets the Return caption. The click is inherited unchanged.
    setup(QStringLiteral("&Return"), QStringLiteral("door_in"), true);
}

cmdok::cmdok(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&OK"), QStringLiteral("accept"));
}

cmdcancel::cmdcancel(QWidget* parent) : cmdbase(parent)
{
    // The last argument is the one that Exit and Return pass too: it ties the button to the Esc
    // key. What the click then does is up to the window.
    setup(QStringLiteral("&Cancel"), QStringLiteral("cancel"), true);
}

cmdfind::cmdfind(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Find"), QStringLiteral("magnifier"));
}

cmdprint::cmdprint(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Print"), QStringLiteral("printer"));
}

cmdpreview::cmdpreview(QWidget* parent) : cmdbase(parent)
{
    // The access key is V, as in cmdreview. When two enabled buttons of a window share a key, Qt
    // only moves the focus between them and presses neither, so they should not stand together
    // unchanged. The same goes for Clear, Cancel and Close, for Save and Send, and for Edit and
    // Export.
    setup(QStringLiteral("Pre&view"), QStringLiteral("report_magnify"));
}

cmdpdf::cmdpdf(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("PDF"), QStringLiteral("page_white_acrobat"));
}

cmdexcel::cmdexcel(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Export"), QStringLiteral("page_excel"));
}

cmdemailnew::cmdemailnew(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("E-mail"), QStringLiteral("email_add"));
}

cmdemailsend::cmdemailsend(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("Send"), QStringLiteral("email_go"));
}

cmdappgo::cmdappgo(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Send"), QStringLiteral("application_go"));
}

cmdopen::cmdopen(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("Open"), QStringLiteral("folder_open"));
}

cmdprocess::cmdprocess(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Process"), QStringLiteral("computer_go"));
}

cmdclose::cmdclose(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("&Close"), QStringLiteral("folder_page"));
}

cmdreview::cmdreview(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral("Re&view"), QStringLiteral("table"));
}

// The arrow buttons and the two navigation buttons after them move nothing by themselves; the
// window decides what a click does.
cmdarrowtop::cmdarrowtop(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral(""), QStringLiteral("arrow_top"));
}

cmdarrowup::cmdarrowup(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral(""), QStringLiteral("arrow_up"));
}

cmdarrowdown::cmdarrowdown(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral(""), QStringLiteral("arrow_down"));
}

cmdarrowbottom::cmdarrowbottom(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral(""), QStringLiteral("arrow_bottom"));
}

cmdnavprevious::cmdnavprevious(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral(""), QStringLiteral("resultset_previous"));
}

cmdnavnext::cmdnavnext(QWidget* parent) : cmdbase(parent)
{
    setup(QStringLiteral(""), QStringLiteral("resultset_next"));
}

} // namespace gw
