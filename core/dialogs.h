#pragma once
// The dialog facade: every message box, transient notice, wait with Cancel and file or folder
// dialog of the program goes through the one installed Dialogs object. The program installs
// QtDialogs (shell/); tests install ScriptedDialogs, which records what was shown and answers
// from a script, so no test ever blocks on a real modal dialog.

#include <QString>
#include <QStringList>

#include <memory>

namespace gw {

enum class MsgIcon { None, Stop, Exclamation, Question, Information };

// The classic button sets.
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

enum class MsgResult { Ok, Cancel, Abort, Retry, Ignore, Yes, No, TimedOut };

struct MessageRequest {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 1;  // 1, 2 or 3: which button of the set is the default
    int timeoutMs = 0;      // 0: no time-out; otherwise the box closes by itself (TimedOut)
};

enum class FileDialogKind { Open, Save, Folder };

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;        // window title
    QString caption;      // text of the accept button ("Open", "Save", "Select"...)
    QString label;        // caption of the name field or prompt ("Folder Name"); "": the dialog's own
    QString directory;    // folder the dialog starts in
    QString fileName;     // proposed file name (save dialogs)
    QStringList filters;  // "Report layouts (*.gwl)", ...; empty: all files
    // Save dialogs: the dialog asks before an existing file is chosen. Off where the caller asks
    // its own question, so the user is never asked twice.
    bool confirmOverwrite = true;
};

// A masked single-line field for a password, with OK and Cancel.
struct PasswordRequest {
    QString title;  // window title
    QString text;   // what is asked for, above the field
};

struct PasswordAnswer {
    bool accepted = false;  // OK was pressed (an empty password is a password too)
    QString password;
};

// A wait the user can cancel, shown while the program retries something (a busy database).
class Wait {
public:
    virtual ~Wait() = default;
    // Lets the user interact; true once the user pressed Cancel.
    virtual bool cancelled() = 0;
    // Shows how far the wait has come (attempts so far); the display is the implementation's.
    virtual void progress(int attempt) = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgResult message(const MessageRequest& request) = 0;
    // A small non-blocking text that vanishes with the next key press or mouse click.
    virtual void notice(const QString& text) = 0;
    // The chosen path, or "" when the user cancelled.
    virtual QString file(const FileRequest& request) = 0;
    virtual std::unique_ptr<Wait> wait(const QString& text, const QString& title) = 0;
    // Asks for a password; the answer is never shown, logged or kept by the facade. A facade that
    // cannot ask (no one at a screen) answers Cancel.
    virtual PasswordAnswer password(const PasswordRequest&) { return {}; }
};

// The installed facade (a silent stand-in that answers every box with its default button until
// something is installed).
Dialogs& dialogs();
// Installs a facade; returns the previous one.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> dialogs);

// Shorthands.
MsgResult messagebox(const QString& text, const QString& title, MsgIcon icon = MsgIcon::None,
                     MsgButtons buttons = MsgButtons::Ok, int defaultButton = 1, int timeoutMs = 0);
void notice(const QString& text);
PasswordAnswer askPassword(const QString& text, const QString& title);

// The result a button set gives for its n-th button (1-based), e.g. (YesNo, 2) -> No.
MsgResult buttonResult(MsgButtons buttons, int n);
// The results a button set can give, in button order.
QList<MsgResult> buttonResults(MsgButtons buttons);
QString toString(MsgResult result);
QString toString(MsgIcon icon);
QString toString(MsgButtons buttons);

} // namespace gw
