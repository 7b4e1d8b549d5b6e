/*
 * Builds the main window's menu bar and finds the set list window that is current. gkmenu lets a
 * short-lived MenuBuilder fill one menu after another and gives the finished bar to the window. A
 * chosen entry presses a control of the current set list window, opens a window or runs a routine
 * by name, starts a separate program, or acts on the MDI area directly. Which page shows and which
 * windows are open is not stored here: it is read afresh when a menu opens or an entry is chosen.
 */
#include "shell/gkmenu.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/setlistcommands.h"
#include "core/windowregistry.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "shell/shutdown.h"
#include "store/shellexec.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace gw {

namespace {

// The page of the set list window an entry needs (a dynamic property of its action).
const char* const kPage = "gwPage";
// The control of that page the entry presses.
const char* const kControl = "gwControl";
// Marks the Window pad's entries for the open windows, rebuilt each time the pad opens.
const char* const kWindowEntry = "gwWindowEntry";

// The entry's caption without its access key marks, fit for a message title: "Database &Server..."
// gives "Database Server...".
QString plain(const QAction* action)
{
    return QString(action->text()).remove(QLatin1Char('&'));
}

// While a modal window is up, the menu bar's F1 cannot reach Help: this filter takes F1 there.
class ModalHelpKey : public QObject {
public:
    // The action is held weakly, so once it is destroyed the filter lets F1 through like other
    // keys.
    ModalHelpKey(QAction* contents, QObject* parent) : QObject(parent), m_contents(contents) {}

protected:
    // Installed on the application object, this sees events before their receivers do. It takes F1
    // only without modifiers and only under a modal window; otherwise the shortcut of the Contents
    // entry handles the key. Returning true ends the delivery of that key press, so Help is
    // triggered once for it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_contents && QApplication::activeModalWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
                m_contents->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAction> m_contents;
};

// Lives only while gkmenu runs, whereas the entries work as long as the bar does. The lambdas
// connected here must therefore capture the window, the area or plain values, and never this.
class MenuBuilder {
public:
    explicit MenuBuilder(MainWindow* window) : m_window(window), m_bar(new QMenuBar(window)) {}

    // The order of the calls is the order of the menus on the bar.
    QMenuBar* build()
    {
        file();
        song();
        setList();
        tools();
        windows();
        reports();
        help();
        return m_bar;
    }

private:
    QMenu* pad(const QString& title, const QString& name)
    {
        QMenu* menu = m_bar->addMenu(title);
        menu->setObjectName(name);
        return menu;
    }

    // Adds an entry that calls run with its own plain caption, so a message raised by the entry is
    // titled with the text the user chose. The main window is the connection's context: when it is
    // destroyed, run is no longer called.
    template <typename Run>
    QAction* bar(QMenu* menu, const QString& caption, Run run)
    {
        QAction* action = menu->addAction(caption);
        QObject::connect(action, &QAction::triggered, m_window, [action, run] { run(plain(action)); });
        return action;
    }

    QAction* windowBar(QMenu* menu, const QString& caption, const QString& name)
    {
        // A local copy to capture: naming m_window inside the lambda would capture the builder,
        // which is gone by the time the entry is chosen.
        MainWindow* window = m_window;
        return bar(menu, caption, [window, name](const QString& title) { openmenuwindow(name, window, title); });
    }

    QAction* routineBar(QMenu* menu, const QString& caption, const QString& name)
    {
        return bar(menu, caption, [name](const QString& title) { runmenuroutine(name, title); });
    }

    // An entry that presses a control of the active set list window's page.
    QAction* pageBar(QMenu* menu, const QString& caption, int page, const QString& control)
    {
        // The page is checked again at the moment of choosing, because the enabled state is
        // refreshed only when the menu opens and may lag behind the window. With no set list
        // window, or with another page showing, nothing is pressed.
        QMdiArea* area = m_window->mdiArea();
        QAction* action = bar(menu, caption, [area, page, control](const QString&) {
            SetListCommands* setlist = activesetlist(area);
            if (setlist && setlist->activepage() == page)
                setlist->press(page, control);
        });
        // enableByPage reads the page from here. Pages count from 1, since 0 stands there for an
        // entry without a page.
        action->setProperty(kPage, page);
        action->setProperty(kControl, control);
        return action;
    }

    // The Song and SetList entries follow the active set list window's page each time they open.
    void enableByPage(QMenu* menu)
    {
        // Must be called for each menu that holds page entries. Without a set list window shown is
        // 0, which matches no entry, so all page entries are disabled. A separator has no page
        // property, reads as 0 and is skipped. With page 2 showing, "Save Setlist" (2) is enabled
        // and "Add New Setlist" (1) is disabled.
        QMdiArea* area = m_window->mdiArea();
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, area] {
            const SetListCommands* setlist = activesetlist(area);
            const int shown = setlist ? setlist->activepage() : 0;
            for (QAction* action : menu->actions())
                if (const int page = action->property(kPage).toInt())
                    action->setEnabled(page == shown);
        });
    }

    void file()
    {
        QMenu* menu = pad(QObject::tr("&File"), QStringLiteral("mnuFile"));
        MainWindow* window = m_window;
        // Asks the registry first, so that a window kind that is not registered gives the same
        // notice as other entries do.
        bar(menu, QObject::tr("&Open Another Gigwright Window"), [window](const QString& title) {
            if (!hasWindow(QStringLiteral("frmsetlist"))) {
                messagebox(notAvailableText(), title, MsgIcon::Information, MsgButtons::Ok);
                return;
            }
            window->openSubWindow(QStringLiteral("frmsetlist"));
        });
        menu->addSeparator();
        routineBar(menu, QObject::tr("&Backup Database"), QStringLiteral("makedbbackup"));
        routineBar(menu, QObject::tr("&Database File Maintenance"), QStringLiteral("runmaint"));
        windowBar(menu, QObject::tr("Database &Server..."), QStringLiteral("frmdbserver"));
        menu->addSeparator();
        bar(menu, QObject::tr("&Open Song List template for Excel"), [](const QString&) {
            // A missing template is told by the shell's own notice.
            const QString folder = g().progpath.isEmpty() ? QDir::currentPath() : g().progpath;
            ShellExec(QDir(folder).absoluteFilePath(QStringLiteral("songslist.xlt")));
        });
        routineBar(menu, QObject::tr("&Export Song List to CSV file"), QStringLiteral("exportsonglist"));
        routineBar(menu, QObject::tr("&Import Song List"), QStringLiteral("importsonglist"));
        menu->addSeparator();
        // The list is looked at only after closeallforms has run. If a sub-window is still there,
        // this entry does not end the loop itself.
        bar(menu, QObject::tr("E&xit"), [window](const QString&) {
            closeallforms();
            // The last set list window ends the loop as it closes; with none open, Exit ends it here.
            if (window->mdiArea()->subWindowList().isEmpty())
                QCoreApplication::exit(0);
        });
    }

    // All four entries act on controls of page 2, so the whole menu is disabled while page 1
    // shows.
    void song()
    {
        QMenu* menu = pad(QObject::tr("&Song"), QStringLiteral("mnuSong"));
        pageBar(menu, QObject::tr("Add Song"), 2, QStringLiteral("Cmdadd1"));
        pageBar(menu, QObject::tr("Edit Song"), 2, QStringLiteral("Cmdedit1"));
        pageBar(menu, QObject::tr("Delete Song"), 2, QStringLiteral("Cmddelete1"));
        menu->addSeparator();
        pageBar(menu, QObject::tr("Apply/Remove Filter to Song List"), 2, QStringLiteral("Chkfilter1"));
        enableByPage(menu);
    }

    // The entries are split between the pages: adding, editing and deleting a setlist belong to
    // page 1, the rest to page 2. Control names repeat across pages, so the number matters: page 1
    // with Cmdadd1 adds a setlist, while page 2 with the same name is "Add Song". A wrong page
    // here would press a different button.
    void setList()
    {
        QMenu* menu = pad(QObject::tr("Set&List"), QStringLiteral("mnuSetList"));
        pageBar(menu, QObject::tr("Add New Setlist"), 1, QStringLiteral("Cmdadd1"));
        pageBar(menu, QObject::tr("Edit Setlist"), 1, QStringLiteral("Cmdedit1"));
        pageBar(menu, QObject::tr("Delete Setlist"), 1, QStringLiteral("Cmddelete1"));
        pageBar(menu, QObject::tr("Save Setlist"), 2, QStringLiteral("Cmdsave1"));
        pageBar(menu, QObject::tr("Undo Changes to Setlist"), 2, QStringLiteral("Cmdundo1"));
        menu->addSeparator();
        pageBar(menu, QObject::tr("Print Setlist"), 2, QStringLiteral("Cmdprint1"));
        pageBar(menu, QObject::tr("Save Setlist as PDF"), 2, QStringLiteral("Cmdpdf1"));
        pageBar(menu, QObject::tr("E-mail PDF of Setlist"), 2, QStringLiteral("Cmdpdf2"));
        menu->addSeparator();
        pageBar(menu, QObject::tr("Remove Song from Setlist"), 2, QStringLiteral("cmdremove1"));
        pageBar(menu, QObject::tr("Remove ALL Songs from Setlist"), 2, QStringLiteral("cmdRemoveAll"));
        enableByPage(menu);
    }

    void tools()
    {
        QMenu* menu = pad(QObject::tr("&Tools"), QStringLiteral("mnuTools"));
        windowBar(menu, QObject::tr("Options"), QStringLiteral("frmOptions"));
        bar(menu, QObject::tr("Configure E-mail Settings"), [](const QString& title) {
            // The e-mail program shows its settings window; the program waits until it closes.
            runtool(QStringLiteral("sendmod"), QObject::tr("e-mail program"),
                    {QStringLiteral("--run"), QStringLiteral("frmsendsetup")}, true, title);
        });
        // Started without waiting: the designer runs on its own beside this program, and only a
        // failure to find or start it is reported.
        bar(menu, QObject::tr("Report Designer"), [](const QString& title) {
            runtool(QStringLiteral("layoutdraw"), QObject::tr("report designer"), {}, false, title);
        });
    }

    void windows()
    {
        QMenu* menu = pad(QObject::tr("&Window"), QStringLiteral("mnuWindow"));
        QMdiArea* area = m_window->mdiArea();
        QAction* cascade = menu->addAction(QObject::tr("Ca&scade"), area, &QMdiArea::cascadeSubWindows);
        cascade->setStatusTip(QObject::tr("Arranges windows as cascading tiles"));
        QAction* tile = menu->addAction(QObject::tr("&Arrange All"), area, &QMdiArea::tileSubWindows);
        tile->setStatusTip(QObject::tr("Arranges windows as non-overlapping tiles"));
        menu->addSeparator();
        QAction* cycle = menu->addAction(QObject::tr("C&ycle"), area, &QMdiArea::activateNextSubWindow);
        cycle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
        cycle->setStatusTip(QObject::tr("Cycles through all open windows"));
        // The open windows follow, the current one ticked; choosing one makes it current.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, area] {
            // Removes what the previous opening added, while the fixed entries above carry no mark
            // and stay. actions() returns a copy of the list, so deleting an action, which also
            // takes it out of the menu, does not upset the loop.
            for (QAction* action : menu->actions())
                if (action->property(kWindowEntry).toBool())
                    delete action;
            const QList<QMdiSubWindow*> subs = area->subWindowList();
            if (subs.isEmpty())
                return;
            // The separator is marked as well; otherwise one more would remain after each opening.
            // It is added only once a window is known to be open, so the menu does not end in a
            // bare line.
            menu->addSeparator()->setProperty(kWindowEntry, true);
            for (int i = 0; i < subs.size(); ++i) {
                QMdiSubWindow* sub = subs.at(i);
                // Only the first nine windows get a digit as access key, as a key is a single
                // character: i = 0 gives "&1 ", i = 8 gives "&9 ", i = 9 gives "10 " without a
                // key.
                const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
                // An ampersand of the caption is shown, not taken for an access key.
                QAction* entry = menu->addAction(number + QString(sub->windowTitle()).replace('&', QStringLiteral("&&")));
                entry->setProperty(kWindowEntry, true);
                entry->setCheckable(true);
                entry->setChecked(sub == area->currentSubWindow());
                // The entry stays in the menu until the next opening and may outlive its
                // sub-window, so it holds a weak pointer and does nothing once that window is
                // gone.
                QPointer<QMdiSubWindow> target(sub);
                QObject::connect(entry, &QAction::triggered, area, [area, target] {
                    if (target)
                        area->setActiveSubWindow(target);
                });
            }
        });
    }

    // These entries do not depend on the set list window, so they are not tied to a page and stay
    // enabled.
    void reports()
    {
        QMenu* menu = pad(QObject::tr("&Reports"), QStringLiteral("mnuReports"));
        windowBar(menu, QObject::tr("Setlists"), QStringLiteral("frmSetsRpt"));
        windowBar(menu, QObject::tr("Songs List"), QStringLiteral("frmSongsRpt"));
        windowBar(menu, QObject::tr("Performance Count"), QStringLiteral("frmPerfCount"));
        windowBar(menu, QObject::tr("Songs Not Performed"), QStringLiteral("frmNoPerf"));
    }

    void help()
    {
        QMenu* menu = pad(QObject::tr("&Help"), QStringLiteral("mnuHelp"));
        QAction* contents = routineBar(menu, QObject::tr("&Contents"), QStringLiteral("runthehelp"));
        contents->setShortcut(QKeySequence(Qt::Key_F1));
        // F1 in every window of the program, not only while the main window has the focus.
        contents->setShortcutContext(Qt::ApplicationShortcut);
        // The bar is the filter's parent, so replacing the bar also removes its filter. Filters
        // left over from earlier bars would otherwise pile up on the application object.
        qApp->installEventFilter(new ModalHelpKey(contents, m_bar));
        menu->addSeparator();
        windowBar(menu, QObject::tr("&Release Notes"), QStringLiteral("frmreleasenotes"));
        windowBar(menu, QObject::tr("&About"), QStringLiteral("frmAbout"));
    }

    // Not owned; it must outlive the bar, which is its child.
    MainWindow* m_window;
    QMenuBar* m_bar;
};

} // namespace

// May be called again to rebuild the menu. A null window is ignored.
void gkmenu(MainWindow* window)
{
    if (!window)
        return;
    // The old bar and its menus go with it; setMenuBar destroys the previous bar.
    window->setMenuBar(MenuBuilder(window).build());
}

// Uses the current sub-window rather than the active one, because the current one is still
// reported while the program is not the active application. The cast gives null for a sub-window
// that is empty or holds another kind of window, so callers need only the one null check.
SetListCommands* activesetlist(const QMdiArea* area)
{
    if (!area)
        return nullptr;
    const QMdiSubWindow* sub = area->currentSubWindow();
    return sub ? dynamic_cast<SetListCommands*>(sub->widget()) : nullptr;
}

// Also false while there is no main window.
bool checkform()
{
    const MainWindow* window = mainWindow();
    return window && activesetlist(window->mdiArea());
}

// The same press as the filter entry of the Song menu, for callers outside the menu; it needs page
// 2 to be showing, as that entry does.
void ApplySongFilter()
{
    const MainWindow* window = mainWindow();
    SetListCommands* setlist = window ? activesetlist(window->mdiArea()) : nullptr;
    if (setlist && setlist->activepage() == 2)
        setlist->press(2, QStringLiteral("Chkfilter1"));
}

} // namespace gw
