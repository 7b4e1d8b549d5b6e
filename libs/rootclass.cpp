/*
 * Gives the window, hyperlink and toolbar base classes their behaviour. A window makes its
 * workspace in the constructor, runs formcreated before it is first shown, and re-reads its shared
 * tables on a timer that stops when it is hidden. The toolbar opens windows by name, and its
 * destructor releases the open ones before it ends the event loop. The function that ends the loop
 * is shared by all toolbars and replaced through setendloop.
 */
#include "libs/rootclass.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "libs/doform.h"
#include "libs/formfocus.h"
#include "libs/uifont.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>

namespace gw {

xfrm::xfrm(QWidget* parent)
    : QDialog(parent), m_workspace(std::make_unique<Workspace>()), m_refreshTimer(new QTimer(this))
{
    // The workspace and its settings exist before any control of the window is made.
    setworkspacesettings(*m_workspace, WorkspaceSettings{});
    setModal(true);
    connect(m_refreshTimer, &QTimer::timeout, this, &xfrm::refreshsharedtables);
}

xfrm::~xfrm() = default;

void xfrm::done(int result)
{
    QDialog::done(result);
    // A window that stands in a sub-window of the main window takes its sub-window with it.
    closeformframe(this);
}

void xfrm::refreshform()
{
    refreshcontrols(this);
}

void xfrm::setVisible(bool visible)
{
    // formcreated is virtual and the constructor could not reach a derived version, so it waits
    // for the first show. The flag is set before the call, so that a show from within formcreated
    // does not run it again.
    if (visible && !m_created) {
        m_created = true;
        formcreated();
    }
    QDialog::setVisible(visible);
    // The interval is read at each show or hide, so a changed setting counts from the next one. 30
    // seconds start the timer with 30000 milliseconds; 0 leaves it stopped.
    const int seconds = workspacesettings(*m_workspace).refreshSeconds;
    if (visible && seconds > 0)
        m_refreshTimer->start(seconds * 1000);
    else
        m_refreshTimer->stop();
}

void xfrm::formcreated()
{
    applyuifont(this);
}

void xfrm::refreshsharedtables()
{
    bool reread = false;
    for (const QString& alias : m_workspace->aliases()) {
        Cursor* c = m_workspace->cursor(alias);
        // refresh() stands left of the || so that it runs for each such cursor, even after an
        // earlier one has reported a re-read. A cursor with pending changes is passed over to keep
        // the user's edits.
        if (c && c->isTable() && !c->hasPendingChanges())
            reread = c->refresh() || reread;
    }
    if (reread)
        refreshform();
}

bool xhyp::navigateto(const QUrl& address)
{
    return address.isValid() && QDesktopServices::openUrl(address);
}

namespace {

QList<QAbstractButton*> toolbarButtons(QToolBar* bar)
{
    QList<QAbstractButton*> buttons;
    // Names starting with "qt_" belong to buttons Qt adds itself, such as the one that unfolds a
    // toolbar too long for its space.
    for (QObject* child : bar->children())
        if (auto* b = qobject_cast<QAbstractButton*>(child); b && !b->objectName().startsWith(QLatin1String("qt_")))
            buttons << b;
    return buttons;
}

std::function<void()>& endLoop()
{
    static std::function<void()> end;
    return end;
}

} // namespace

xtbr::xtbr(QWidget* parent) : QToolBar(parent) {}

xtbr::~xtbr()
{
    // Names first: releasing a window changes the list.
    QStringList names;
    // Toolbars are left out, so the one being destroyed does not release itself.
    for (const QString& name : openwindownames()) {
        QWidget* w = openwindow(name);
        if (w && !qobject_cast<QToolBar*>(w))
            names << name;
    }
    for (const QString& name : names) {
        // An exception that left the destructor would end the program.
        try {
            releasewindow(name);
        } catch (...) {
            // A window may be gone already; releasing the others goes on.
        }
    }
    if (!g().plNoClear)
        endLoop() ? endLoop()() : QCoreApplication::quit();
}

std::function<void()> xtbr::setendloop(std::function<void()> end)
{
    std::function<void()> old = std::move(endLoop());
    endLoop() = std::move(end);
    return old;
}

void xtbr::doform(const QString& tcForm, const QString& tcApp)
{
    Q_UNUSED(tcApp)
    refreshcontrols(this);
    if (isactiveformmodal())
        return;
    if (tcForm.trimmed().isEmpty()) {
        messagebox(QStringLiteral("Please pass the form name."), QStringLiteral("Developer Error"),
                   MsgIcon::Exclamation);
        return;
    }
    if (QWidget* open = openwindow(tcForm.trimmed())) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    openform(tcForm.trimmed());
}

void xtbr::disablebuttons()
{
    // The case of the name does not matter: "cmdExit1" stays enabled as well.
    for (QAbstractButton* b : toolbarButtons(this))
        if (!b->objectName().startsWith(QLatin1String("cmdexit"), Qt::CaseInsensitive))
            b->setEnabled(false);
}

void xtbr::enablebuttons()
{
    // Enables the buttons whatever their state was before disablebuttons.
    for (QAbstractButton* b : toolbarButtons(this))
        b->setEnabled(true);
}

bool xtbr::isactiveformmodal()
{
    if (QApplication::activeModalWidget())
        return true;
    QWidget* active = QApplication::activeWindow();
    return active && active->isModal();
}

// The QPointer turns null by itself when the toolbar is destroyed, so callers test it before use.
QPointer<xtbr>& oToolbar()
{
    static QPointer<xtbr> toolbar;
    return toolbar;
}

} // namespace gw
