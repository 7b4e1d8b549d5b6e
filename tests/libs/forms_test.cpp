// The class tree, application windows (modality, workspace, font, designed size), the combo's
// "Manage" menu, the list menu, and opening windows by name from a toolbar.

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "datafixture.h"
#include "libs/doform.h"
#include "libs/gigkit.h"
#include "libs/icons.h"
#include "libs/mnucombo.h"
#include "libs/rootclass.h"
#include "libs/uifont.h"
#include "libs/cmdbase.h"
#include "libs/genform.h"
#include "widgettest.h"

#include <QAction>
#include <QScreen>
#include <QContextMenuEvent>
#include <QMenu>
#include <QVBoxLayout>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

// Answers shortcut menus for the lifetime of the guard: records each menu's entries and picks the
// entry with the given text ("" dismisses the menu).
struct MenuScript {
    // One entry per menu shown, so an empty list means that no menu appeared, which differs from a
    // menu without entries.
    QList<QStringList> menus;
    QString pick;
    bool iconsPresent = true;
    // The runner that was installed before; the destructor puts it back, so guards must end in the
    // reverse order of their creation.
    PopupRunner previous;
    explicit MenuScript(QString choose) : pick(std::move(choose))
    {
        // The runner captures this guard by address, so the guard must stay where it is while
        // installed. It stands in for the menu's own event loop: returning the chosen action acts
        // as a click, and returning null as a dismissal.
        previous = setpopuprunner([this](QMenu& menu) -> QAction* {
            QStringList texts;
            QAction* chosen = nullptr;
            for (QAction* a : menu.actions()) {
                texts << a->text();
                if (a->text() == pick)
                    chosen = a;
            }
            menus << texts;
            return chosen;
        });
    }
    ~MenuScript() { setpopuprunner(std::move(previous)); }
};

void rightClick(QWidget* w)
{
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack. The menu has been answered by the time the helper returns.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(w, &event);
}

// A modal window that closes itself as soon as it runs, after doing its work.
class SelfClosing : public frmgkbase {
public:
    // Optional; with no work set the window just opens and closes again.
    std::function<void(SelfClosing&)> work;
    explicit SelfClosing(QWidget* parent) : frmgkbase(parent) {}

protected:
    void showEvent(QShowEvent* e) override
    {
        // accept() called directly from here would run before exec() has entered its event loop.
        // The zero timer puts the work off until that loop runs, and passing the window as context
        // cancels it if the window is destroyed first.
        frmgkbase::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (work)
                work(*this);
            accept();
        });
    }
};

// Gives a test an empty window registry and leaves it empty. Declare it after the data folder, so
// that windows still open are destroyed while their database is open.
struct Registry {
    Registry() { clearWindowRegistry(); }
    ~Registry()
    {
        for (const QString& name : openwindownames())
            releasewindow(name);
        // Released windows are deleted through deleteLater(), so the pending deletions are carried
        // out before the registry is cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clearWindowRegistry();
    }
};

} // namespace

TEST(ClassTree, DefaultsOfTheGroupsAndPageFrames)
{
    cmggkbase group;
    EXPECT_EQ(group.buttoncount(), 2);
    EXPECT_EQ(group.value(), 1);
    // Buttons are numbered from 1, and the value of the group is the number of the button pressed
    // last.
    group.button(2)->click();
    EXPECT_EQ(group.value(), 2);

    opggkbase options;
    EXPECT_EQ(options.optioncount(), 2);
    EXPECT_EQ(options.value(), 1);
    EXPECT_TRUE(options.option(1)->isChecked());

    pgfgkbase frame;
    // Stops here on a wrong count, because the next lines reach into the pages by index. Indexes
    // start at 0 while the captions count from 1, so index 1 is "Page2".
    ASSERT_EQ(frame.count(), 2);
    EXPECT_NE(qobject_cast<baselib::pagbase*>(frame.widget(0)), nullptr);
    EXPECT_EQ(frame.tabText(1), "Page2");

    // The second family starts empty.
    EXPECT_EQ(xcmg().buttoncount(), 0);
    EXPECT_EQ(xopg().optioncount(), 0);
    // With no options to choose from, the value is 0, which is not the number of an option.
    EXPECT_EQ(xopg().value(), 0);
    EXPECT_EQ(xpgf().count(), 0);

    // Labels and check boxes show what they stand on; the combo is a drop-down list.
    EXPECT_FALSE(lblgkbase().autoFillBackground());
    EXPECT_FALSE(chkgkbase().autoFillBackground());
    EXPECT_FALSE(cbogkbase().isEditable());
}

TEST(ApplicationWindow, ModalAndInTheWorkspaceOfItsCaller)
{
    // Has no parent and is built while no other window of this test is active, so the later check
    // for the active window's workspace cannot affect it.
    frmgkbase plain;
    EXPECT_TRUE(plain.isModal());
    EXPECT_FALSE(plain.privateworkspace());

    frmgkbase caller(nullptr, WorkspaceChoice::Private);
    EXPECT_TRUE(caller.privateworkspace());
    // Addresses are compared because identity is what counts: windows share pending edits when
    // they use the very same workspace object.
    EXPECT_NE(&caller.dataworkspace(), &Workspace::defaultWorkspace());

    frmgkbase child(&caller);
    EXPECT_EQ(&child.dataworkspace(), &caller.dataworkspace());
    auto* box = new txtgkbase(&child);
    // The box is given no workspace itself; it is found through the window that the box belongs
    // to.
    EXPECT_EQ(&workspaceOf(box), &caller.dataworkspace());

    // An explicit request for a private workspace outweighs the parent's, so a dialog can edit
    // apart from its caller.
    frmgkbase own(&caller, WorkspaceChoice::Private);
    EXPECT_NE(&own.dataworkspace(), &caller.dataworkspace());

    // Without a parent a window takes the workspace of the active window.
    showActive(caller);
    frmgkbase opened;
    EXPECT_EQ(&opened.dataworkspace(), &caller.dataworkspace());

    // The one modeless window says so itself.
    frmgkbase modeless;
    modeless.setModal(false);
    EXPECT_FALSE(modeless.isModal());
}

TEST(ApplicationWindow, ASharedWorkspaceShowsTheCallersPendingEdits)
{
    gwtest::DataFolder data;
    gwtest::storeActs({"Trio"});
    frmgkbase caller(nullptr, WorkspaceChoice::Private);
    Cursor* acts = gwtest::openBuffered(caller.dataworkspace(), "tblAct");
    // The edit stays in the caller's buffer and is never committed in this test, so "Trio" remains
    // the stored name throughout.
    acts->setValue("act_nme", "Trio (unsaved)");

    // This window opens no table: tblAct is already open in the workspace it shares, and binding
    // by name finds the caller's cursor with the edit in it.
    frmgkbase child(&caller);
    auto* name = new txtgkbase(&child);
    name->setcontrolsource("tblAct.act_nme");
    child.refreshform();
    EXPECT_EQ(name->text(), "Trio (unsaved)");

    frmgkbase separate(&caller, WorkspaceChoice::Private);
    // A private workspace starts without the caller's cursors, so the table has to be opened
    // again. The new cursor reads the stored row and knows nothing of the pending edit.
    gwtest::openBuffered(separate.dataworkspace(), "tblAct");
    auto* other = new txtgkbase(&separate);
    other->setcontrolsource("tblAct.act_nme");
    separate.refreshform();
    EXPECT_EQ(other->text(), "Trio");
}

TEST(ApplicationWindow, OneFontAndTheDesignedSizeAsMinimum)
{
    frmgkbase window;
    auto* layout = new QVBoxLayout(&window);
    auto* plain = new lblgkbase(&window);
    plain->setText("Name:");
    auto* title = new lblgkbase(&window);
    // Differs from the common font in family, size and weight, to show that the window replaces
    // the family and keeps the other two.
    QFont big(QStringLiteral("Serif"), 20);
    big.setBold(true);
    title->setFont(big);
    title->setText("Acts");
    auto* grid = new QTableView(&window);
    layout->addWidget(title);
    layout->addWidget(plain);
    layout->addWidget(grid);
    // Set before the window is shown: the size it has on first showing becomes its minimum.
    window.resize(420, 310);
    showActive(window);

    EXPECT_EQ(window.minimumSize(), QSize(420, 310));
    // Centred on the screen.
    const QPoint centre = window.screen()->availableGeometry().center();
    EXPECT_LE((window.frameGeometry().center() - centre).manhattanLength(), 2);
    EXPECT_EQ(plain->font().family(), uifont().family());
    EXPECT_EQ(title->font().family(), uifont().family());
    EXPECT_TRUE(title->font().bold());  // a control's own size and weight stay
    EXPECT_EQ(title->font().pointSize(), 20);
    ASSERT_NE(window.findChild<QObject*>("Anchorsetter1"), nullptr);

    // A request below the designed 420 by 310 is raised to it, while the larger one further down
    // is taken as asked.
    window.resize(300, 200);
    settle();
    EXPECT_EQ(window.size(), QSize(420, 310));
    window.resize(600, 500);
    settle();
    EXPECT_EQ(window.size(), QSize(600, 500));
    // The grid must take up the height gained. It may not stay at what the 310 pixel window left
    // for it beneath the two labels.
    EXPECT_GT(grid->height(), 310 - 100);
}

TEST(ComboMenu, OffersManageOnlyWhenAskedAndNamesTheLookup)
{
    struct Case { bool lmanage; const char* lookup; QList<QStringList> menus; };
    // Without permission to manage no menu is shown at all, so the expected list is empty. An
    // empty lookup name falls back to the general word "Lookups".
    const Case cases[] = {
        {false, "Acts", {}},
        {true, "", {{"Manage Lookups"}}},
        {true, "Acts", {{"Manage Acts"}}},
    };
    for (const Case& c : cases) {
        // The empty choice dismisses the menu, so the test reads the entries without opening a
        // window.
        MenuScript menus("");
        cbogkbase combo;
        combo.setlmanage(c.lmanage);
        combo.setclookupname(c.lookup);
        rightClick(&combo);
        EXPECT_EQ(menus.menus, c.menus) << c.lookup;
    }
}

TEST(ComboMenu, ManageOpensTheWindowAndReReadsTheListAfterwards)
{
    gwtest::DataFolder data;
    Registry registry;
    ScopedScriptedDialogs d;
    gwtest::storeActs({"Trio"});
    frmgkbase window(nullptr, WorkspaceChoice::Private);
    gwtest::openBuffered(window.dataworkspace(), "tblAct");
    auto* combo = new cbogkbase(&window);
    combo->setlmanage(true);
    combo->setclookupname("Acts");
    combo->setcformtocall("frmtestacts");
    // Shows act_nme and uses act_pk as the value. The first act stored in a fresh database has key
    // 1, which is why setvalue(1) below selects "Trio".
    combo->setrowsource("tblAct", "act_nme", "act_pk");
    combo->setvalue(1);
    ASSERT_EQ(combo->count(), 1);

    int opened = 0;
    registerWindow("frmtestacts", [&](QWidget* parent, const QVariantList&) {
        ++opened;
        // The factory returns a new window and keeps no hold on it. SelfClosing ends its own modal
        // run, without which the test would wait for a user.
        auto* w = new SelfClosing(parent);
        w->work = [](SelfClosing& self) {
            // The acts window works in its caller's workspace and stores a new act there.
            Cursor* acts = self.dataworkspace().cursor("tblAct");
            acts->append({{"act_nme", "Big Band"}});
            acts->commit();
            // Marks the window, so the handler of managed() can show that it received this form
            // while the form was still alive.
            self.setProperty("plDeleted", false);
        };
        return w;
    });
    // Stays an invalid value until the signal arrives. Comparing it with false afterwards
    // therefore proves both that managed() was emitted and that the property could be read.
    QVariant left;
    QObject::connect(combo, &cbogkbase::managed, [&](QWidget* form) { left = form->property("plDeleted"); });

    MenuScript menus("Manage Acts");
    // Returns 1 when the Manage entry was chosen and 0 when the menu was dismissed.
    EXPECT_EQ(combo->showmenu(), 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(left, QVariant(false));
    // Nothing here refills the combo, so the second entry can only come from its own reading of
    // the list after the window closed.
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "Big Band");
    EXPECT_EQ(combo->currentText(), "Trio");  // the value shown stays
    EXPECT_TRUE(openwindownames().isEmpty());

    // Dismissing the menu opens nothing.
    menus.pick = "";
    EXPECT_EQ(combo->showmenu(), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(d->messages().empty());
}

TEST(ListMenu, EntriesFollowTheCallersFlags)
{
    struct Case { bool add, edit, del; const char* pick; QStringList entries; int choice; };
    const Case cases[] = {
        {true, true, true, "Delete Selection", {"Add New", "Edit Selection", "Delete Selection"}, 3},
        {false, true, false, "Edit Selection", {"Edit Selection"}, 2},
        {true, false, true, "Add New", {"Add New", "Delete Selection"}, 1},
        {true, true, true, "", {"Add New", "Edit Selection", "Delete Selection"}, 0},
    };
    for (const Case& c : cases) {
        QList<bool> pictures;
        // Installed by hand instead of through MenuScript because the pictures are recorded as
        // well. The former runner has to be put back before the case ends, since this one refers
        // to its locals.
        PopupRunner previous = setpopuprunner([&](QMenu& menu) -> QAction* {
            QAction* chosen = nullptr;
            QStringList texts;
            for (QAction* a : menu.actions()) {
                texts << a->text();
                pictures << !a->icon().isNull();
                if (a->text() == QLatin1String(c.pick))
                    chosen = a;
            }
            EXPECT_EQ(texts, c.entries);
            return chosen;
        });
        EXPECT_EQ(mnucombo(c.add, c.edit, c.del), c.choice) << c.pick;
        EXPECT_FALSE(pictures.contains(false));
        setpopuprunner(std::move(previous));
    }
    // With no flag set there is nothing to choose, and the result is the same 0 as for a dismissed
    // menu.
    EXPECT_EQ(mnucombo(false, false, false), 0);
}

TEST(Toolbar, DoformOpensEachWindowOnceAndNothingOverAModalWindow)
{
    Registry registry;
    ScopedScriptedDialogs d;
    int made = 0;
    registerWindow("frmbrowser", [&](QWidget* parent, const QVariantList&) {
        ++made;
        // The window flag makes it a top-level window even when it is given a parent, which would
        // otherwise show it inside that parent.
        auto* w = new QWidget(parent, Qt::Window);
        w->setObjectName("browser");
        return w;
    });
    xtbr bar;
    bar.doform("frmbrowser");
    ASSERT_EQ(made, 1);
    // The lookup ignores case, as the three spellings in this test show. The guarded pointer later
    // reveals whether releasing the window has deleted it.
    QPointer<QWidget> first = openwindow("FRMBROWSER");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    bar.doform("frmBrowser");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(openwindownames(), QStringList{"frmbrowser"});

    // While a modal window is active nothing is opened.
    releasewindow("frmbrowser");
    // Makes the deferred deletion happen now, so the window is really gone before the modal check.
    // A further call to doform() would then have to build a new one and raise the count to 2.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    QDialog modal;
    modal.setModal(true);
    showActive(modal);
    EXPECT_TRUE(xtbr::isactiveformmodal());
    bar.doform("frmbrowser");
    // Still 1 although the earlier window no longer exists, so it was the active modal dialog that
    // stopped the opening, and it did so without a message.
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(d->messages().empty());
}

TEST(Toolbar, DoformMessages)
{
    Registry registry;
    ScopedScriptedDialogs d;
    // The return type is spelled out because the body only throws and gives the compiler nothing
    // to deduce a widget pointer from.
    registerWindow("frmbroken", [](QWidget*, const QVariantList&) -> QWidget* {
        throw GwError(ErrorInfo{1539, "Trigger failed", "APPEND", "makebroken", 12, {}});
    });
    xtbr bar;
    bar.doform("");
    bar.doform("frmbroken");
    bar.doform("frmmissing");
    const auto shown = d->messages();
    // Three calls must give exactly three messages in the same order. The test stops on another
    // count, as the indexes below would run past the end.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Please pass the form name.");
    EXPECT_EQ(shown[0].title, "Developer Error");
    EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
    // Number, text, program and line come from the error that was thrown; its "APPEND" part is not
    // shown.
    EXPECT_EQ(shown[1].text, "Error: 1539 - Trigger failed\nProgram: makebroken - Line: 12");
    EXPECT_EQ(shown[1].title, "Error");
    EXPECT_EQ(shown[1].icon, MsgIcon::Stop);
    // Only the beginning is compared, since the line number in openform shifts whenever that
    // source is edited.
    EXPECT_TRUE(shown[2].text.startsWith("Error: 1 - Window 'frmmissing' does not exist.\nProgram: openform - Line: "))
        << shown[2].text;
    // An opening that failed must leave no name behind, or a later call would take the window for
    // an open one.
    EXPECT_TRUE(openwindownames().isEmpty());
}

TEST(Toolbar, DisablingSparesExitButtonsAndDestroyingReleasesEveryWindow)
{
    Registry registry;
    ScopedScriptedDialogs d;
    registerWindow("frmone", [](QWidget* parent, const QVariantList&) { return new QWidget(parent, Qt::Window); });
    registerWindow("frmtwo", [](QWidget* parent, const QVariantList&) { return new QWidget(parent, Qt::Window); });
    // Runs the whole life of a toolbar twice, as plNoClear decides whether destroying it also ends
    // the application's event loop.
    for (bool noClear : {false, true}) {
        g().plNoClear = noClear;
        int ended = 0;
        // Counts the request instead of carrying it out, because really ending the loop would
        // disturb the tests that follow. The former handler is restored at the end of the pass,
        // since this one refers to a local counter.
        auto previous = xtbr::setendloop([&] { ++ended; });
        auto* bar = new xtbr;
        auto* open = new QPushButton("Open", bar);
        open->setObjectName("cmdOpen");
        auto* exit = new QPushButton("Exit", bar);
        exit->setObjectName("cmdExitApp");
        bar->addWidget(open);
        bar->addWidget(exit);
        bar->disablebuttons();
        EXPECT_FALSE(open->isEnabled());
        EXPECT_TRUE(exit->isEnabled());
        bar->enablebuttons();
        EXPECT_TRUE(open->isEnabled());

        bar->doform("frmone");
        bar->doform("frmtwo");
        QPointer<QWidget> one = openwindow("frmone");
        QPointer<QWidget> two = openwindow("frmtwo");
        ASSERT_TRUE(one && two);
        // Destroying the toolbar releases the windows it opened, in both passes. Their deletion is
        // deferred and has to be delivered before the guarded pointers are checked.
        delete bar;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(one);
        EXPECT_FALSE(two);
        EXPECT_TRUE(openwindownames().isEmpty());
        // Exactly one request to end the loop is expected when plNoClear is off, and none when it
        // is on.
        EXPECT_EQ(ended, noClear ? 0 : 1) << noClear;
        xtbr::setendloop(std::move(previous));
    }
}

TEST(PrivateWorkspaceWindow, SettingsAndTheRereadOfSharedTables)
{
    gwtest::DataFolder data;
    gwtest::storeActs({"Trio"});
    // Two windows of the same class without a parent must still get different workspaces, so edits
    // in one do not show in the other.
    xfrm window;
    xfrm other;
    Workspace& ws = window.dataworkspace();
    EXPECT_NE(&ws, &other.dataworkspace());
    EXPECT_NE(&ws, &Workspace::defaultWorkspace());
    const WorkspaceSettings s = workspacesettings(ws);
    EXPECT_EQ(s, WorkspaceSettings{});
    EXPECT_EQ(s.refreshSeconds, 60);
    EXPECT_FALSE(s.exclusive);
    EXPECT_TRUE(s.century);
    // The comparison stops at the end of the right-hand text: "Abbey Road" equals "Abbey", but
    // "Abbey" does not equal "Abbey Road". The order of the arguments therefore matters until
    // exactCompare is set.
    EXPECT_TRUE(textequals(ws, "Abbey Road", "Abbey"));
    EXPECT_FALSE(textequals(ws, "Abbey", "Abbey Road"));
    // A copy with one changed setting, so the others keep the values checked above.
    WorkspaceSettings exact = s;
    exact.exactCompare = true;
    setworkspacesettings(ws, exact);
    EXPECT_FALSE(textequals(ws, "Abbey Road", "Abbey"));

    Cursor* acts = gwtest::openBuffered(ws, "tblAct");
    auto* name = new txtgkbase(&window);
    name->setcontrolsource("tblAct.act_nme");
    window.refreshform();
    // Changes the first act as another user would, through a workspace that ends with the call.
    // The commit makes the new name visible to a later read from the database.
    auto storeName = [](const QString& text) {
        Workspace elsewhere("elsewhere");
        Cursor* c = gwtest::openBuffered(elsewhere, "tblAct");
        c->setValue("act_nme", text);
        ASSERT_TRUE(c->commit().ok);
    };
    storeName("Trio Two");
    // The stored name has changed, but the window keeps showing what it read before. The reread is
    // then called directly instead of waiting out the 60 seconds of the setting.
    EXPECT_EQ(name->text(), "Trio");
    window.refreshsharedtables();
    EXPECT_EQ(name->text(), "Trio Two");

    // A table with pending changes is left as it is.
    acts->setValue("rpt_nme", "mine.gwl");
    storeName("Trio Three");
    window.refreshsharedtables();
    // The pending edit is in another field, yet the name is not reread either: a changed table is
    // skipped as a whole, so the row keeps "Trio Two" while "Trio Three" is stored.
    EXPECT_EQ(acts->value("act_nme").toString(), "Trio Two");
    EXPECT_EQ(acts->value("rpt_nme").toString(), "mine.gwl");
}

TEST(DataFormWindow, RefreshesTheToolbarWhenActivated)
{
    xtbr bar;
    auto* button = new gw::cmdbase(&bar);
    bar.addWidget(button);
    button->setCObjMode("D");
    // The application-wide pointer must be set before the form is shown, because the form reaches
    // the toolbar through it on activation. It is cleared at the end, as the toolbar is a local
    // that is destroyed with the test.
    oToolbar() = &bar;
    genform form;
    showActive(form);
    settle();
    // The test does not refresh the toolbar itself, so a disabled button shows that activating the
    // form did.
    EXPECT_FALSE(button->isEnabled());
    oToolbar() = nullptr;
}
