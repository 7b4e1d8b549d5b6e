/*
 * Drives the free dialog functions with a scripted facade in place of a screen: answers are queued
 * first, the calls under test use them up in order, and the script keeps a record of what was
 * asked. Where the queue is empty, a default button or a cancel answers, so these calls need no
 * user. The last two tests cover the numbering of buttons and the window registry.
 */
#include "core/dialogs.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace gw;

TEST(ScriptedDialogs, AnswersFromScriptThenWithDefaultButton)
{
    ScopedScriptedDialogs d;
    d->answer(MsgResult::No);
    EXPECT_EQ(messagebox("Save?", "Question", MsgIcon::Question, MsgButtons::YesNoCancel), MsgResult::No);
    // Nothing scripted: the default button (the second here) answers and is counted.
    EXPECT_EQ(messagebox("Again?", "Q", MsgIcon::Question, MsgButtons::YesNoCancel, 2), MsgResult::No);
    ASSERT_EQ(d->messages().size(), 2u);
    EXPECT_EQ(d->messages()[0].text, "Save?");
    EXPECT_EQ(d->messages()[0].icon, MsgIcon::Question);
    EXPECT_EQ(d->unscripted(), 1);
}

TEST(ScriptedDialogs, RecordsNoticesFilesAndWaits)
{
    ScopedScriptedDialogs d;
    notice("Invalid path or file name...");
    d->answerFile("/tmp/x.pdf");
    FileRequest r;
    r.kind = FileDialogKind::Save;
    r.title = "Save PDF";
    EXPECT_EQ(dialogs().file(r), "/tmp/x.pdf");
    EXPECT_EQ(dialogs().file(r), "");  // unscripted file dialogs cancel
    // Two polls of cancelled() pass before the third reports a cancel.
    d->cancelWaitAfter(2);
    auto w = dialogs().wait("Waiting", "Busy");
    EXPECT_FALSE(w->cancelled());
    EXPECT_FALSE(w->cancelled());
    EXPECT_TRUE(w->cancelled());
    EXPECT_EQ(d->notices(), QStringList{"Invalid path or file name..."});
    EXPECT_EQ(d->fileDialogs().size(), 2u);
    EXPECT_EQ(d->waits(), 1);
}

TEST(ScriptedDialogs, AnswersPasswordPromptsFromTheScriptAndCancelsUnscriptedOnes)
{
    ScopedScriptedDialogs d;
    // The script holds a password, a cancel and an accepted empty password, so the third and
    // fourth answers differ only in the accepted flag. The scripted cancel is not counted as
    // unscripted.
    d->answerPassword("first").cancelPassword().answerPassword("");
    struct Expected {
        bool accepted;
        const char* password;
    };
    for (const Expected& e : {Expected{true, "first"}, Expected{false, ""}, Expected{true, ""}, Expected{false, ""}}) {
        const PasswordAnswer a = askPassword("Type it.", "Password");
        EXPECT_EQ(a.accepted, e.accepted);
        EXPECT_EQ(a.password, e.password);
    }
    ASSERT_EQ(d->passwordPrompts().size(), 4u);
    EXPECT_EQ(d->passwordPrompts()[0].title, "Password");
    EXPECT_EQ(d->passwordPrompts()[0].text, "Type it.");
    EXPECT_EQ(d->unscripted(), 1);  // the fourth
    EXPECT_TRUE(d->messages().empty());
}

TEST(Dialogs, AFacadeThatCannotAskAPasswordAnswersCancel)
{
    // The facade installed before any other (no one at a screen).
    std::unique_ptr<Dialogs> previous = setDialogs(nullptr);
    // An ASSERT here would leave the test on failure before the previous facade is put back.
    EXPECT_FALSE(askPassword("Type it.", "Password").accepted);
    setDialogs(std::move(previous));
}

TEST(ButtonSets, NthButtonResult)
{
    struct Case { MsgButtons set; int n; MsgResult expected; };
    // Buttons count from 1 in the order the set's name lists them, so 3 in YesNoCancel is Cancel.
    const Case cases[] = {
        {MsgButtons::Ok, 1, MsgResult::Ok},
        {MsgButtons::OkCancel, 2, MsgResult::Cancel},
        {MsgButtons::AbortRetryIgnore, 3, MsgResult::Ignore},
        {MsgButtons::YesNoCancel, 3, MsgResult::Cancel},
        {MsgButtons::YesNo, 2, MsgResult::No},
        {MsgButtons::RetryCancel, 1, MsgResult::Retry},
        {MsgButtons::YesNo, 7, MsgResult::Yes},  // out of range: the first button
    };
    for (const auto& c : cases)
        EXPECT_EQ(buttonResult(c.set, c.n), c.expected) << toString(c.set).toStdString() << " " << c.n;
}

TEST(WindowRegistry, OpensByNameWithoutRegardToCase)
{
    // Starts from an empty registry, so that the lookups below can only find the window registered
    // here.
    clearWindowRegistry();
    registerWindow("frmActs", [](QWidget* parent, const QVariantList&) {
        auto* w = new QWidget(parent);
        w->setObjectName("frmacts");
        return w;
    });
    EXPECT_TRUE(hasWindow("FRMACTS"));
    std::unique_ptr<QWidget> w(createWindow("frmacts"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), "frmacts");
    EXPECT_EQ(createWindow("frmnosuch"), nullptr);
}
