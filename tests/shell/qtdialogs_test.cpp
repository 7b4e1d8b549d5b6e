/*
 * Shows real Qt dialogs and answers them without a user. Where a dialog blocks its caller, a
 * zero-delay timer is set before the call; it fires inside the dialog's own event loop, notes what
 * is on the screen and closes the dialog. The notes go into locals captured by reference, which
 * are checked once the call has returned. Setting the timer after the call would be too late,
 * since nothing would close the dialog.
 */
#include "shell/qtdialogs.h"
#include "support/workfolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace gw;

TEST(QtDialogs, MessageBoxShowsTextTitleIconButtonsAndDefault)
{
    QtDialogs dialogs;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // The codes of the standard buttons are kept instead of their captions, so the checks do
        // not depend on wording or language.
        for (auto* b : box->buttons())
            buttons << QString::number(box->standardButton(b));
        if (box->defaultButton())
            defaultText = QString::number(box->standardButton(box->defaultButton()));
        box->button(QMessageBox::No)->click();
    });
    // The 2 counts the buttons from one: of Yes, No and Cancel the second is the default, hence
    // the check for No below.
    const MsgResult r = dialogs.message({"Do you want to save?", "Save Changes", MsgIcon::Question,
                                         MsgButtons::YesNoCancel, 2, 0});
    EXPECT_EQ(r, MsgResult::No);
    EXPECT_EQ(title, "Save Changes");
    EXPECT_EQ(text, "Do you want to save?");
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons.size(), 3);
    EXPECT_EQ(defaultText, QString::number(QMessageBox::No));
}

TEST(QtDialogs, TimedMessageClosesByItself)
{
    // Nobody presses a button here, so the call can return only through the time limit given as
    // the last value.
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.message({"Saved.", "Done", MsgIcon::Information, MsgButtons::Ok, 1, 30}), MsgResult::TimedOut);
}

TEST(QtDialogs, NoticeVanishesAtTheNextKeyPress)
{
    QtDialogs dialogs;
    QWidget window;
    window.show();
    dialogs.notice("Invalid Time Entered");
    // Counts the visible top-level labels with the notice's text; one that is hidden but not yet
    // deleted counts as gone.
    auto visibleNotices = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<QLabel*>(w); l && l->isVisible() && l->text() == "Invalid Time Entered")
                ++n;
        return n;
    };
    EXPECT_EQ(visibleNotices(), 1);
    QTest::keyClick(&window, Qt::Key_A);
    // Handles what the key press has posted, so a notice that closes through the event loop is
    // gone before the count.
    QApplication::processEvents();
    EXPECT_EQ(visibleNotices(), 0);
}

TEST(QtDialogs, ASaveDialogConfirmsAnOverwriteUnlessTheCallerAsksItself)
{
    for (bool confirm : {true, false}) {
        gw::QtDialogs dialogs;
        gw::FileRequest request;
        request.kind = gw::FileDialogKind::Save;
        request.title = "Save";
        request.confirmOverwrite = confirm;
        // Starts as the opposite of what is expected, so the test fails if the timer finds no file
        // dialog to look at.
        bool asks = !confirm;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                    asks = !d->testOption(QFileDialog::DontConfirmOverwrite);
                    d->reject();
                }
            }
        });
        EXPECT_EQ(dialogs.file(request), QString());
        EXPECT_EQ(asks, confirm);
    }
}

TEST(QtDialogs, APasswordIsTypedIntoAMaskedFieldWithOkAndCancel)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QtDialogs dialogs;
        QString title, label;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            title = box->windowTitle();
            label = box->labelText();
            auto* field = box->findChild<QLineEdit*>();
            ASSERT_TRUE(field);
            echo = field->echoMode();
            QTest::keyClicks(field, "pa55 w");
            // The part with the ö is inserted instead of typed; the answer must hold both parts
            // joined, "pa55 wörd".
            field->insert(QStringLiteral("örd"));
            // The marks for keyboard shortcuts are taken off the captions, and the later sort
            // makes the order of the buttons irrelevant.
            for (auto* b : box->findChildren<QPushButton*>())
                buttons << b->text().remove('&');
            if (ok)
                box->accept();
            else
                box->reject();
        });
        const PasswordAnswer answer = dialogs.password({"Database Server Password", "Type the password."});
        EXPECT_EQ(title, "Database Server Password");
        EXPECT_EQ(label, "Type the password.");
        EXPECT_EQ(echo, QLineEdit::Password);
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({"Cancel", "OK"}));
        EXPECT_EQ(answer.accepted, ok);
        // The field was filled in both rounds, so this also checks that Cancel does not hand back
        // what was typed.
        EXPECT_EQ(answer.password, ok ? "pa55 wörd" : "");
    }
}
