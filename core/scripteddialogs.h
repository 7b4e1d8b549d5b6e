#pragma once
// A Dialogs facade for tests: records every box, notice, wait and file dialog, and answers from a
// script. A box whose answer was not scripted answers with its default button and counts as
// unscripted, so a test can tell a question it did not expect.

#include "core/dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace gw {

struct Shown {
    enum class Kind { Message, Notice, File, Wait, Password };
    Kind kind = Kind::Message;
    MessageRequest message;  // Message; for Wait and Password: text and title
    QString noticeText;      // Notice
    FileRequest file;        // File
    MsgResult answer = MsgResult::Ok;  // what a Message answered
    QString fileAnswer;      // what a File dialog answered
    bool accepted = false;   // what a Password prompt answered: OK (true) or Cancel
    bool scripted = true;
};

class ScriptedDialogs : public Dialogs {
public:
    // Queue the answer of the next message box.
    ScriptedDialogs& answer(MsgResult result);
    // Queue the answer of the next file or folder dialog ("" is Cancel).
    ScriptedDialogs& answerFile(const QString& path);
    // Queue the answer of the next password prompt: OK with this password.
    ScriptedDialogs& answerPassword(const QString& password);
    // Queue Cancel as the answer of the next password prompt (an unscripted prompt cancels too).
    ScriptedDialogs& cancelPassword();
    // The next wait reports Cancel after this many polls (-1: never).
    ScriptedDialogs& cancelWaitAfter(int polls);
    // Called for a box that has no queued answer (before the default button is used).
    std::function<MsgResult(const MessageRequest&)> responder;
    // Called whenever a wait is polled (attempt number); lets a test act while a routine waits.
    std::function<void(int)> onWaitPoll;

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<MessageRequest> messages() const;
    QStringList notices() const;
    std::vector<FileRequest> fileDialogs() const;
    int waits() const;
    // The password prompts shown (title and text; the password typed is not recorded).
    std::vector<PasswordRequest> passwordPrompts() const;
    int unscripted() const;
    void clear();

    MsgResult message(const MessageRequest& request) override;
    void notice(const QString& text) override;
    QString file(const FileRequest& request) override;
    std::unique_ptr<Wait> wait(const QString& text, const QString& title) override;
    PasswordAnswer password(const PasswordRequest& request) override;

private:
    std::vector<Shown> m_shown;
    std::deque<MsgResult> m_answers;
    std::deque<QString> m_fileAnswers;
    std::deque<PasswordAnswer> m_passwordAnswers;
    int m_cancelAfter = -1;
};

// Installs a ScriptedDialogs for the lifetime of the guard and restores the previous facade.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs& operator*() { return *m_dialogs; }
    ScriptedDialogs* operator->() { return m_dialogs; }

private:
    ScriptedDialogs* m_dialogs;
    std::unique_ptr<Dialogs> m_previous;
};

} // namespace gw
