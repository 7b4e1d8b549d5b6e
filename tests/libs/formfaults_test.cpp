// What a window does with the keyboard and the focus whatever it holds: a save takes what is still
// being typed into the focused box, Enter presses no button of its own accord, and Exit and Esc
// close the form they stand in, also when it is a sub-window of the main window.

#include "core/scripteddialogs.h"
#include "datafixture.h"
#include "libs/genbuttons.h"
#include "libs/genform.h"
#include "libs/genpageframe.h"
#include "libs/gigkit.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"
#include "widgettest.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

// A set list form: its date box, a length box over tblSongs, a name box, and the data buttons
// with Add first.
class SetForm : public genform {
public:
    // The controls are made in declaration order before the constructor body runs, and the form,
    // as their Qt parent, deletes them.
    cmdadd* add = new cmdadd(this);
    txtgkbase* desc = new txtgkbase(this);
    txtdate* date = new txtdate(this);
    cmdsave* save = new cmdsave(this);
    cmdsavenew* savenew = new cmdsavenew(this);
    cmdexit* exit = new cmdexit(this);
    // Borrowed from the form's data workspace and not deleted here; it stays null if the table
    // could not be opened. The Enter test reads it to see whether a row was added.
    Cursor* sets = nullptr;

    SetForm()
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{add, desc, date, save, savenew, exit})
            layout->addWidget(w);
        setcalias("tblSetlists");
        // The order matters: openBuffered() leaves the cursor on its first row, the boxes are then
        // tied to its fields, and refreshform() at the end fills them. A row has to be stored
        // before the form is constructed, or the boxes have nothing to show.
        sets = gwtest::openBuffered(dataworkspace(), "tblSetlists");
        desc->setcontrolsource("tblSetlists.setdesc");
        bind(date, "tblSetlists.dcreated");
        refreshform();
    }
};

void storeSet()
{
    // storeRows() commits through a workspace that ends with the call, so the row is in the
    // database before a form opens its own cursor on the table.
    gwtest::storeRows("tblSetlists", {{{"pksetid", 1}, {"setdesc", "Friday"}, {"dcreated", QDate(2024, 5, 1)},
                                       {"act_fk", 0}}});
}

// Types into the date box as the user does (the box selects its content on entry).
void typeDate(txtdate* box, const QString& digits)
{
    // The selected content is replaced by the digits, so "06152025" typed over 05/01/2024 leaves
    // 06/15/2025 in the box. The focus stays there, which means the entry is still pending when
    // the helper returns.
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClicks(box, digits);
}

} // namespace

TEST(PendingEntry, EverySaveTakesWhatIsTypedInTheFocusedDateBox)
{
    // One way of starting a save; the form is passed in because a new one is built for each case.
    struct Case {
        const char* name;
        std::function<void(SetForm&)> save;
    };
    const Case cases[] = {
        {"the form's save run by a menu command", [](SetForm& f) { f.dosave(); }},
        {"Save pressed from code", [](SetForm& f) { f.save->click(); }},
        {"Save/New pressed from code", [](SetForm& f) { f.savenew->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Locals are destroyed in reverse order, so the form goes first and the database is closed
        // last. Keep the folder declared ahead of whatever uses the database.
        gwtest::DataFolder data;
        ScopedScriptedDialogs d;
        storeSet();
        SetForm form;
        showActive(form);
        typeDate(form.date, "06152025");
        // Without the focus in the date box the case would prove nothing about pending text, so it
        // stops here.
        ASSERT_TRUE(form.date->hasFocus());
        c.save(form);
        // storedValues() reads through another workspace and so sees what was committed, not what
        // the form holds in its buffer. Just the first row is compared, which leaves room for a
        // row that Save/New may add.
        EXPECT_EQ(gwtest::storedValues("tblSetlists", "dcreated").value(0), "2025-06-15");
        EXPECT_TRUE(d->messages().empty());
    }
}

TEST(PendingEntry, ARefusedEntryStopsTheSaveAndKeepsTheFocus)
{
    gwtest::DataFolder data;
    ScopedScriptedDialogs d;
    storeSet();
    SetForm form;
    showActive(form);
    // A valid change is made first, in another box. Moving on to the date box then leaves two
    // edits waiting: "Friday Late", which is acceptable, and a date with month 13 and day 45,
    // which is not.
    form.desc->setFocus();
    QTest::keyClicks(form.desc, " Late");
    typeDate(form.date, "13452025");
    EXPECT_FALSE(form.dosave());
    // Events still queued are handled before the focus is checked, since a focus change may arrive
    // late.
    settle();
    EXPECT_EQ(d->notices(), QStringList{"Invalid Date"});
    // The description stays "Friday" although its own edit was valid: one refused box holds back
    // the whole row, so no half of it is stored.
    EXPECT_EQ(gwtest::storedValues("tblSetlists", "setdesc"), QStringList{"Friday"});
    EXPECT_EQ(gwtest::storedValues("tblSetlists", "dcreated"), QStringList{"2024-05-01"});
    EXPECT_TRUE(form.date->hasFocus());
}

namespace {

// A song window with a browse page and an edit page holding the length box.
class SongPages : public genform {
public:
    // The frame has to come before the two pages, because their initialisers call addpage() on it.
    // The two boxes start without a parent and get one when the constructor puts them into the
    // layout of the edit page.
    pgfgen* frame = new pgfgen(this);
    pggen* browse = frame->addpage("List");
    pggen* edit = frame->addpage("Details");
    txttimewc* length = new txttimewc;
    txtgkbase* title = new txtgkbase;

    SongPages()
    {
        (new QVBoxLayout(this))->addWidget(frame);
        auto* fields = new QVBoxLayout(edit);
        fields->addWidget(title);
        fields->addWidget(length);
        browse->setcalias("tblSongs");
        edit->setcalias("tblSongs");
        edit->setledittab(true);
        // The table is opened in the form's workspace before the boxes are bound to its fields, as
        // in SetForm.
        gwtest::openBuffered(dataworkspace(), "tblSongs");
        title->setcontrolsource("tblSongs.songtitle");
        bind(length, "tblSongs.songlength");
    }
};

} // namespace

TEST(PendingEntry, ThePagesSaveAndItsSaveQuestionTakeWhatIsTypedInTheLengthBox)
{
    // Besides the way of saving, a case states how many messages it may show: none for a plain
    // save, one for the save question.
    struct Case {
        const char* name;
        std::function<void(SongPages&)> save;
        size_t questions;
    };
    const Case cases[] = {
        {"the page's save", [](SongPages& f) { f.edit->dosave(); }, 0},
        {"the save question, answered Yes", [](SongPages& f) { f.edit->checkforchanges(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::DataFolder data;
        ScopedScriptedDialogs d;
        gwtest::storeRows("tblSongs", {{{"pksongid", 1}, {"songtitle", "Caravan"}, {"songlength", "06:01"}}});
        SongPages form;
        showActive(form);
        // The page with the length box must be in front, since Qt gives no focus to a widget that
        // is not visible.
        ASSERT_TRUE(form.frame->activatepage(1));
        form.length->setFocus(Qt::TabFocusReason);
        form.length->selectAll();
        QTest::keyClicks(form.length, "0512");
        // The answer is queued in both cases, but the plain save must not use it; the message
        // count below shows whether a question was asked. In the second case the question appears
        // only if the typed "0512" already counts as a change from 06:01.
        d->answer(MsgResult::Yes);
        c.save(form);
        EXPECT_EQ(d->messages().size(), c.questions);
        EXPECT_EQ(gwtest::storedValues("tblSongs", "songlength"), QStringList{"05:12"});
    }
}

TEST(EnterKey, PressesNoButtonOfAWindowOrAPage)
{
    gwtest::DataFolder data;
    ScopedScriptedDialogs d;
    storeSet();
    SetForm form;
    showActive(form);
    // QDialog turns on autoDefault for the push buttons inside it, and Enter in a text box then
    // presses one of them. Both flags are checked on buttons at any depth, so a newly added button
    // is covered too.
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->autoDefault()) << b->text();
        EXPECT_FALSE(b->isDefault()) << b->text();
    }
    form.desc->setFocus();
    QTest::keyClick(form.desc, Qt::Key_Return);
    // The Enter key of the number pad has a key code of its own, so handling Return alone would
    // not cover it.
    QTest::keyClick(form.desc, Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    EXPECT_EQ(form.sets->visibleCount(), 1);  // Add did not run
    EXPECT_FALSE(form.sets->hasPendingChanges());
    EXPECT_TRUE(form.isVisible());  // nor did Exit
}

namespace {

// The main window's work area with framework forms as its sub-windows.
struct WorkArea {
    // The main window is a plain member, while the work area is allocated on the heap because
    // setCentralWidget() takes ownership of it.
    QMainWindow main;
    QMdiArea* mdi = new QMdiArea;

    WorkArea()
    {
        main.setCentralWidget(mdi);
        main.resize(700, 500);
        showActive(main);
    }

    // Returns a guarded pointer: the sub-window deletes itself on closing, and a QPointer then
    // turns null instead of dangling.
    QPointer<QMdiSubWindow> add(QWidget* form)
    {
        form->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = mdi->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        // Activation is asked for explicitly and its events are handled before returning, so the
        // form added last is the active one when a test goes on.
        mdi->setActiveSubWindow(sub);
        settle();
        return sub;
    }
};

} // namespace

TEST(ExitAndEsc, CloseTheSubWindowOfTheirFormAndLeaveTheMainWindowAndTheOtherForms)
{
    struct Case {
        const char* name;
        std::function<void(SetForm&)> leave;
    };
    const Case cases[] = {
        {"Exit", [](SetForm& f) { f.exit->click(); }},
        {"Esc in a text box", [](SetForm& f) {
             // The key goes to the text box first and has to travel on from there to the form; the
             // next case sends it to the form directly.
             f.desc->setFocus();
             QTest::keyClick(f.desc, Qt::Key_Escape);
         }},
        {"Esc on the form itself", [](SetForm& f) {
             f.setFocus();
             QTest::keyClick(&f, Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::DataFolder data;
        ScopedScriptedDialogs d;
        storeSet();
        WorkArea area;
        auto* first = new SetForm;
        auto* second = new SetForm;
        // Modality is switched off before the forms enter the work area, as a modal form would
        // block the other windows.
        first->setModal(false);
        second->setModal(false);
        QPointer<QMdiSubWindow> one = area.add(first);
        QPointer<QMdiSubWindow> two = area.add(second);
        ASSERT_EQ(area.mdi->activeSubWindow(), two.data());
        c.leave(*second);
        settle();
        // Closing deletes through deleteLater(), and ordinary event processing can leave such
        // deletions pending. Sending them by hand settles whether the sub-window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleted or merely hidden would both pass this line; the count of one at the end also
        // requires that the closed sub-window has left the work area.
        EXPECT_TRUE(two.isNull() || !two->isVisible());
        EXPECT_FALSE(one.isNull());
        EXPECT_TRUE(one && one->isVisible());
        EXPECT_TRUE(area.main.isVisible());
        EXPECT_EQ(area.mdi->subWindowList().size(), 1);
    }
}

TEST(ModalForm, IsAWindowOfItsOwnCentredOnItsCaller)
{
    QWidget caller;
    caller.setGeometry(QRect(QPoint(60, 40), QSize(500, 400)));
    showActive(caller);
    frmgkbase form(&caller);
    form.resize(200, 120);
    form.show();
    settle();
    EXPECT_TRUE(form.isWindow());
    // QRect::center() rounds down to whole pixels. A caller 500 wide at x 60 has its centre at
    // 309, and so has a form 200 wide at x 210. The tolerance of 2 adds up both axes, which allows
    // one pixel of rounding on each.
    const QPoint offset = form.frameGeometry().center() - caller.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
}

TEST(ModalForm, OpenedFromAFormInASubWindowIsCentredOnThatForm)
{
    gwtest::DataFolder data;
    WorkArea area;
    area.main.move(0, 0);
    auto* caller = new frmgkbase(nullptr, WorkspaceChoice::Private);
    caller->setModal(false);
    caller->resize(300, 200);
    QPointer<QMdiSubWindow> sub = area.add(caller);
    // The sub-window is moved away from its first place, so that centring on the main window would
    // not pass for centring on the caller.
    sub->move(260, 150);
    settle();
    frmgkbase form(caller);
    form.resize(160, 90);
    form.show();
    settle();
    EXPECT_TRUE(form.isWindow());
    // The caller is a child widget here, and its own geometry is relative to the sub-window around
    // it. mapToGlobal() gives the screen position that can be compared with the frame of a
    // top-level form.
    const QRect callerOnScreen(caller->mapToGlobal(QPoint(0, 0)), caller->size());
    const QPoint offset = form.frameGeometry().center() - callerOnScreen.center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    EXPECT_TRUE(sub->isVisible());  // the caller's sub-window stays
}
