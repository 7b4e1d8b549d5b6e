/*
 * Tests the ready-made buttons: how a mode sets their state, what they show, which container
 * operation a click runs and how Esc reaches them. Most tests build a button inside a small parent
 * widget, click it from code and read the calls logged by the container or the errors caught by
 * the guard. The Esc tests need a shown, active dialog, since they send real key events. Guards
 * for errors and dialogs must be in place before the click they observe.
 */
#include "core/errors.h"
#include "core/scripteddialogs.h"
#include "libs/genbuttons.h"
#include "libs/icons.h"
#include "libs/recordcontainer.h"
#include "support/qtprint.h"
#include "widgettest.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

// A container that records the operations its buttons call.
class LoggingContainer : public QWidget, public RecordContainer, public ClearContainer {
public:
    // Calls are kept in order, so a test can check the sequence as well as the set.
    QStringList calls;
    // Lets a test make dosave report failure; the call is logged in either case.
    bool saveResult = true;
    void donew() override { calls << "donew"; }
    void doedit() override { calls << "doedit"; }
    bool dosave() override
    {
        calls << "dosave";
        return saveResult;
    }
    void dorevert() override { calls << "dorevert"; }
    bool dodelete() override
    {
        calls << "dodelete";
        return true;
    }
    void doclear() override { calls << "doclear"; }
};

// Records what reaches the error routine for the lifetime of the guard.
struct ErrorCatcher {
    std::vector<ErrorInfo> errors;
    ErrorCatcher()
    {
        // The routine keeps a pointer to this object, so the catcher must stay where it was built.
        // Continue lets the test go on after an error.
        setErrorRoutine([this](const ErrorInfo& e) {
            errors.push_back(e);
            return ErrorAction::Continue;
        });
    }
    // Clears the routine, so that no later error reaches a destroyed catcher.
    ~ErrorCatcher() { setErrorRoutine({}); }
};

QImage picture(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    // A fixed size, a pixel ratio of 1 and one pixel format make two pictures comparable by their
    // pixels, whatever the screen.
    return icon.pixmap(QSize(16, 16), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

using Factory = std::function<cmdbase*(QWidget*)>;
template <typename T>
Factory make()
{
    // The new button belongs to the parent passed in, so the tests never delete it.
    return [](QWidget* parent) { return new T(parent); };
}

} // namespace

TEST(ButtonMode, RefreshAppliesTheMode)
{
    // The last field is the mode read back after the refresh: "X", the empty string and the
    // lower-case "e" all end as "E".
    struct Case { const char* mode; bool enabled; bool hidden; const char* after; };
    const Case cases[] = {
        {"E", true, false, "E"}, {"D", false, false, "D"}, {"H", false, true, "H"},
        {"X", true, false, "E"}, {"", true, false, "E"}, {"e", true, false, "E"},
    };
    for (const auto& c : cases) {
        QWidget window;
        auto* button = new cmdbase(&window);
        button->setCObjMode(QString::fromLatin1(c.mode));
        button->refresh();
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.mode;
        // isHidden is used because the window is never shown; isVisible would be false in every
        // case.
        EXPECT_EQ(button->isHidden(), c.hidden) << c.mode;
        EXPECT_EQ(button->cObjMode(), c.after) << c.mode;
    }
}

TEST(ButtonMode, DirectStateLastsUntilTheNextRefreshOfTheWindow)
{
    QWidget window;
    auto* inner = new QWidget(&window);
    auto* shown = new cmdsave(inner);
    // This button sits one container deeper than the other, so the refresh has to descend through
    // several levels.
    auto* hidden = new cmddelete(new QWidget(inner));
    hidden->setCObjMode("H");
    refreshcontrols(&window);
    EXPECT_TRUE(hidden->isHidden());
    // Mode "H" also disables the button, so it is not merely out of sight.
    EXPECT_FALSE(hidden->isEnabled());

    // Disabling the button directly leaves its mode at "E", so the next refresh enables it again.
    shown->setEnabled(false);
    // Going from "H" to "D" must bring the button back into view while it stays disabled.
    hidden->setCObjMode("D");
    refreshcontrols(&window);  // nested buttons are reached
    EXPECT_TRUE(shown->isEnabled());
    EXPECT_FALSE(hidden->isHidden());
    EXPECT_FALSE(hidden->isEnabled());
}

TEST(ReadyMadeButtons, CaptionPictureAndEsc)
{
    // The picture is the name of an icon, and esc tells whether the Esc key presses the button.
    struct Case { const char* name; Factory make; const char* caption; const char* picture; bool esc; };
    const Case cases[] = {
        {"cmdadd", make<cmdadd>(), "&Add", "add", false},
        {"cmdnew", make<cmdnew>(), "New", "page_add", false},
        {"cmdedit", make<cmdedit>(), "&Edit", "application_edit", false},
        {"cmdsave", make<cmdsave>(), "&Save", "disk", false},
        {"cmdsavenew", make<cmdsavenew>(), "Save/&New", "savenew", false},
        {"cmdundo", make<cmdundo>(), "&Undo", "arrow_undo", false},
        {"cmddelete", make<cmddelete>(), "&Delete", "delete", false},
        {"cmdclear", make<cmdclear>(), "&Clear", "clear", false},
        {"cmdexit", make<cmdexit>(), "E&xit", "door_in", true},
        {"cmdreturn", make<cmdreturn>(), "&Return", "door_in", true},
        {"cmdok", make<cmdok>(), "&OK", "accept", false},
        {"cmdcancel", make<cmdcancel>(), "&Cancel", "cancel", true},
        {"cmdfind", make<cmdfind>(), "&Find", "magnifier", false},
        {"cmdprint", make<cmdprint>(), "&Print", "printer", false},
        {"cmdpreview", make<cmdpreview>(), "Pre&view", "report_magnify", false},
        {"cmdpdf", make<cmdpdf>(), "PDF", "page_white_acrobat", false},
        {"cmdexcel", make<cmdexcel>(), "&Export", "page_excel", false},
        {"cmdemailnew", make<cmdemailnew>(), "E-mail", "email_add", false},
        {"cmdemailsend", make<cmdemailsend>(), "Send", "email_go", false},
        {"cmdappgo", make<cmdappgo>(), "&Send", "application_go", false},
        {"cmdopen", make<cmdopen>(), "Open", "folder_open", false},
        {"cmdprocess", make<cmdprocess>(), "&Process", "computer_go", false},
        {"cmdclose", make<cmdclose>(), "&Close", "folder_page", false},
        {"cmdreview", make<cmdreview>(), "Re&view", "table", false},
        {"cmdarrowtop", make<cmdarrowtop>(), "", "arrow_top", false},
        {"cmdarrowup", make<cmdarrowup>(), "", "arrow_up", false},
        {"cmdarrowdown", make<cmdarrowdown>(), "", "arrow_down", false},
        {"cmdarrowbottom", make<cmdarrowbottom>(), "", "arrow_bottom", false},
        {"cmdnavprevious", make<cmdnavprevious>(), "", "resultset_previous", false},
        {"cmdnavnext", make<cmdnavnext>(), "", "resultset_next", false},
    };
    for (const auto& c : cases) {
        QWidget window;
        cmdbase* b = c.make(&window);
        // The class name comes from Qt's meta-object, so a class that lacks its own Q_OBJECT would
        // report its base class here.
        EXPECT_STREQ(b->metaObject()->className(), (std::string("gw::") + c.name).c_str());
        EXPECT_EQ(b->text(), c.caption) << c.name;
        EXPECT_EQ(b->escPresses(), c.esc) << c.name;
        EXPECT_EQ(b->cObjMode(), "E") << c.name;
        // Stops the test if the picture is missing; otherwise two empty images could compare as
        // equal.
        ASSERT_TRUE(hasIcon(c.picture)) << c.picture;
        EXPECT_EQ(picture(b->icon()), picture(icon(c.picture))) << c.name;
        // The disabled button shows the greyed picture.
        EXPECT_EQ(picture(b->icon(), QIcon::Disabled), picture(icon(QString::fromLatin1(c.picture) + "_disabled")))
            << c.name;
    }
}

TEST(ReadyMadeButtons, DataButtonsCallTheOperationOfTheirContainer)
{
    // Save/New expects two calls in this order, saving first. OK and Find call nothing, even
    // inside a container that offers every operation.
    struct Case { Factory make; QStringList calls; };
    const Case cases[] = {
        {make<cmdadd>(), {"donew"}},       {make<cmdnew>(), {"donew"}},
        {make<cmdedit>(), {"doedit"}},     {make<cmdsave>(), {"dosave"}},
        {make<cmdundo>(), {"dorevert"}},   {make<cmddelete>(), {"dodelete"}},
        {make<cmdclear>(), {"doclear"}},   {make<cmdsavenew>(), {"dosave", "donew"}},
        {make<cmdok>(), {}},               {make<cmdfind>(), {}},
    };
    for (const auto& c : cases) {
        LoggingContainer container;
        // The button stands in a row of buttons inside the container.
        auto* row = new QWidget(&container);
        // The button's direct parent is a plain widget, so it has to look further up its ancestors
        // to find the container.
        cmdbase* b = c.make(row);
        b->click();
        EXPECT_EQ(container.calls, c.calls) << b->metaObject()->className();
    }
}

TEST(ReadyMadeButtons, SaveNewStartsNoNewRowWhenTheSaveFails)
{
    LoggingContainer container;
    auto* b = new cmdsavenew(&container);
    // dosave is still logged, but its false result must keep donew from running, so the current
    // row is not left behind.
    container.saveResult = false;
    b->click();
    EXPECT_EQ(container.calls, QStringList{"dosave"});

    // Outside any container it does nothing, and that is no fault.
    ErrorCatcher errors;
    QWidget plain;
    // Unlike the delete button in the next test, this one treats a missing container as normal and
    // reports nothing.
    auto* lone = new cmdsavenew(&plain);
    lone->click();
    EXPECT_TRUE(errors.errors.empty());
}

TEST(ReadyMadeButtons, ADataButtonOutsideAnyContainerIsReportedAsAFault)
{
    ErrorCatcher errors;
    QWidget plain;
    auto* b = new cmddelete(&plain);
    b->click();
    // Stops here if nothing was caught, because the next lines read the first entry.
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0].number, err::ProgramError);
    // The message names both the button's class and the operation it looked for.
    EXPECT_EQ(errors.errors[0].message, "gw::cmddelete stands in no container that offers dodelete.");
}

TEST(ReadyMadeButtons, AWindowReplacesTheClickAndMayStillRunTheClassClick)
{
    // Message boxes take their answers from this script for the length of the test, so no real
    // dialog opens.
    ScopedScriptedDialogs d;
    LoggingContainer container;
    auto* b = new cmddelete(&container);
    // The handler replaces the class's own click completely; the deletion runs only if the handler
    // calls classclick.
    b->setclick([&] {
        if (messagebox("Delete it?", "Warning", MsgIcon::Exclamation, MsgButtons::YesNo) == MsgResult::Yes)
            b->classclick();
    });
    // Answers are used in order: the first click gets No and deletes nothing, the second gets Yes
    // and deletes once.
    d->answer(MsgResult::No).answer(MsgResult::Yes);
    b->click();
    EXPECT_TRUE(container.calls.isEmpty());
    b->click();
    EXPECT_EQ(container.calls, QStringList{"dodelete"});
    // An empty handler brings back the class's click, so the third click deletes without asking
    // and needs no third answer.
    b->setclick({});
    b->click();
    EXPECT_EQ(container.calls, (QStringList{"dodelete", "dodelete"}));
}

TEST(ReadyMadeButtons, EscPressesExitWhichClosesTheWindow)
{
    QDialog window;
    auto* layout = new QHBoxLayout(&window);
    auto* save = new cmdsave(&window);
    auto* exit = new cmdexit(&window);
    layout->addWidget(save);
    layout->addWidget(exit);
    showActive(window);
    // The focus is on Save, so Esc is sent to a different button from the one that must react.
    save->setFocus();
    QSignalSpy rejected(&window, &QDialog::rejected);
    QSignalSpy clicked(exit, &QPushButton::clicked);
    QTest::keyClick(save, Qt::Key_Escape);
    settle();
    // Exactly one click: the key must not reach the exit button twice.
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(ReadyMadeButtons, EscPressesCancelOnlyWhileItIsThere)
{
    QDialog window;
    auto* layout = new QHBoxLayout(&window);
    auto* ok = new cmdok(&window);
    auto* cancel = new cmdcancel(&window);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    int cancels = 0;
    // The handler only counts and does not close the dialog, so the window can disappear only if
    // Esc also gets through to QDialog, which rejects on that key.
    cancel->setclick([&] { ++cancels; });
    showActive(window);
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Escape);
    settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(window.isVisible());  // the button took Esc: the dialog was not dismissed

    // A hidden button must no longer react to Esc. The count therefore stays at 1 after the second
    // key press; what the dialog itself does then is not checked.
    cancel->setCObjMode("H");
    cancel->refresh();
    QTest::keyClick(ok, Qt::Key_Escape);
    settle();
    EXPECT_EQ(cancels, 1);
}
