/*
 * Routes every free function that shows something to the one installed Dialogs object, which this
 * code owns through a unique_ptr. Until another is installed, a silent implementation answers at
 * once without showing anything. Installing swaps the object and hands the old one to the caller,
 * who can put it back later. The rest maps button sets to results and turns the enums into text.
 */
#include "core/dialogs.h"

namespace gw {

namespace {

class SilentWait : public Wait {
public:
    // A silent wait is never cancelled, so a loop that uses it needs its own limit on attempts.
    bool cancelled() override { return false; }
    void progress(int) override {}
};

// Answers every box with its default button, cancels every file dialog.
class SilentDialogs : public Dialogs {
public:
    // password() is not overridden, so the base class answers it as not accepted.
    MsgResult message(const MessageRequest& r) override { return buttonResult(r.buttons, r.defaultButton); }
    void notice(const QString&) override {}
    QString file(const FileRequest&) override { return {}; }
    std::unique_ptr<Wait> wait(const QString&, const QString&) override { return std::make_unique<SilentWait>(); }
};

std::unique_ptr<Dialogs>& installed()
{
    // Created at first use, so dialogs() works even during the start-up of other static objects.
    // The pointer is never null between calls.
    static std::unique_ptr<Dialogs> instance = std::make_unique<SilentDialogs>();
    return instance;
}

} // namespace

Dialogs& dialogs()
{
    return *installed();
}

// The returned pointer owns the previous facade: dropping it destroys that object, and references
// obtained earlier from dialogs() then dangle.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> dialogs)
{
    auto previous = std::move(installed());
    // Passing null brings back the silent facade instead of leaving nothing installed.
    installed() = dialogs ? std::move(dialogs) : std::make_unique<SilentDialogs>();
    return previous;
}

MsgResult messagebox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons,
                     int defaultButton, int timeoutMs)
{
    // The values fill MessageRequest by position, so their order must follow its fields.
    return dialogs().message({text, title, icon, buttons, defaultButton, timeoutMs});
}

void notice(const QString& text)
{
    dialogs().notice(text);
}

PasswordAnswer askPassword(const QString& text, const QString& title)
{
    // PasswordRequest has the title first, the reverse of this function's parameters.
    return dialogs().password({title, text});
}

QList<MsgResult> buttonResults(MsgButtons buttons)
{
    // The order in each list is the button order that buttonResult counts by.
    switch (buttons) {
    case MsgButtons::Ok: return {MsgResult::Ok};
    case MsgButtons::OkCancel: return {MsgResult::Ok, MsgResult::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgResult::Abort, MsgResult::Retry, MsgResult::Ignore};
    case MsgButtons::YesNoCancel: return {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    case MsgButtons::YesNo: return {MsgResult::Yes, MsgResult::No};
    case MsgButtons::RetryCancel: return {MsgResult::Retry, MsgResult::Cancel};
    }
    return {MsgResult::Ok};
}

MsgResult buttonResult(MsgButtons buttons, int n)
{
    const auto results = buttonResults(buttons);
    // A number outside the set falls back to the first button: (YesNo, 3) gives Yes, while (YesNo,
    // 2) gives No.
    if (n < 1 || n > results.size())
        return results.first();
    return results.at(n - 1);
}

QString toString(MsgResult result)
{
    switch (result) {
    case MsgResult::Ok: return QStringLiteral("Ok");
    case MsgResult::Cancel: return QStringLiteral("Cancel");
    case MsgResult::Abort: return QStringLiteral("Abort");
    case MsgResult::Retry: return QStringLiteral("Retry");
    case MsgResult::Ignore: return QStringLiteral("Ignore");
    case MsgResult::Yes: return QStringLiteral("Yes");
    case MsgResult::No: return QStringLiteral("No");
    case MsgResult::TimedOut: return QStringLiteral("TimedOut");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString toString(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None: return QStringLiteral("None");
    case MsgIcon::Stop: return QStringLiteral("Stop");
    case MsgIcon::Exclamation: return QStringLiteral("Exclamation");
    case MsgIcon::Question: return QStringLiteral("Question");
    case MsgIcon::Information: return QStringLiteral("Information");
    }
    return {};
}

QString toString(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::Ok: return QStringLiteral("Ok");
    case MsgButtons::OkCancel: return QStringLiteral("OkCancel");
    case MsgButtons::AbortRetryIgnore: return QStringLiteral("AbortRetryIgnore");
    case MsgButtons::YesNoCancel: return QStringLiteral("YesNoCancel");
    case MsgButtons::YesNo: return QStringLiteral("YesNo");
    case MsgButtons::RetryCancel: return QStringLiteral("RetryCancel");
    }
    return {};
}

} // namespace gw
