/*
 * Stands in for real dialogs by answering each request at once from first-in, first-out queues and
 * recording it in m_shown. Message, file and password requests take the front of their own queue,
 * and an empty queue falls back to a default. The query methods filter m_shown by kind, so their
 * results keep the order in which requests were recorded. A scoped guard puts such a facade in
 * place and later brings back the one it displaced.
 */
#include "core/scripteddialogs.h"

namespace gw {

namespace {

class ScriptedWait : public Wait {
public:
    ScriptedWait(int cancelAfter, std::function<void(int)> onPoll)
        : m_cancelAfter(cancelAfter), m_onPoll(std::move(onPoll)) {}
    // The callback runs before the verdict, so a test can change something during the very poll
    // that cancels. With a limit of 2, polls 1 and 2 return false and poll 3 returns true; a limit
    // of 0 cancels at the first poll, and a negative one never does.
    bool cancelled() override
    {
        ++m_polls;
        if (m_onPoll)
            m_onPoll(m_polls);
        return m_cancelAfter >= 0 && m_polls > m_cancelAfter;
    }
    void progress(int) override {}

private:
    int m_cancelAfter;
    std::function<void(int)> m_onPoll;
    int m_polls = 0;
};

} // namespace

ScriptedDialogs& ScriptedDialogs::answer(MsgResult result)
{
    m_answers.push_back(result);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFile(const QString& path)
{
    m_fileAnswers.push_back(path);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPassword(const QString& password)
{
    m_passwordAnswers.push_back({true, password});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelPassword()
{
    // A default PasswordAnswer is the same value password() returns when its queue is empty;
    // queuing it keeps the prompt counted as scripted.
    m_passwordAnswers.push_back({});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelWaitAfter(int polls)
{
    m_cancelAfter = polls;
    return *this;
}

std::vector<MessageRequest> ScriptedDialogs::messages() const
{
    std::vector<MessageRequest> out;
    for (const auto& s : m_shown)
        if (s.kind == Shown::Kind::Message)
            out.push_back(s.message);
    return out;
}

QStringList ScriptedDialogs::notices() const
{
    QStringList out;
    for (const auto& s : m_shown)
        if (s.kind == Shown::Kind::Notice)
            out << s.noticeText;
    return out;
}

std::vector<FileRequest> ScriptedDialogs::fileDialogs() const
{
    std::vector<FileRequest> out;
    for (const auto& s : m_shown)
        if (s.kind == Shown::Kind::File)
            out.push_back(s.file);
    return out;
}

int ScriptedDialogs::waits() const
{
    int n = 0;
    for (const auto& s : m_shown)
        n += s.kind == Shown::Kind::Wait;
    return n;
}

std::vector<PasswordRequest> ScriptedDialogs::passwordPrompts() const
{
    std::vector<PasswordRequest> out;
    for (const auto& s : m_shown)
        if (s.kind == Shown::Kind::Password)
            out.push_back({s.message.title, s.message.text});
    return out;
}

// Counts message, file and password requests that found no answer. Notices and waits keep the
// initial scripted = true, since they ask for none.
int ScriptedDialogs::unscripted() const
{
    int n = 0;
    for (const auto& s : m_shown)
        n += !s.scripted;
    return n;
}

// Empties the record and the queues and switches wait cancelling off, but leaves responder and
// onWaitPoll set.
void ScriptedDialogs::clear()
{
    m_shown.clear();
    m_answers.clear();
    m_fileAnswers.clear();
    m_passwordAnswers.clear();
    m_cancelAfter = -1;
}

// A queued answer wins over the responder, and the responder over the default button; only the
// last case counts as unscripted. The entry is stored after the responder returns, so a responder
// that looks at shown() does not find this box yet.
MsgResult ScriptedDialogs::message(const MessageRequest& request)
{
    Shown s;
    s.kind = Shown::Kind::Message;
    s.message = request;
    if (!m_answers.empty()) {
        s.answer = m_answers.front();
        m_answers.pop_front();
    } else if (responder) {
        s.answer = responder(request);
    } else {
        s.answer = buttonResult(request.buttons, request.defaultButton);
        s.scripted = false;
    }
    m_shown.push_back(s);
    return s.answer;
}

void ScriptedDialogs::notice(const QString& text)
{
    Shown s;
    s.kind = Shown::Kind::Notice;
    s.noticeText = text;
    m_shown.push_back(s);
}

// With nothing queued the answer stays an empty string, which reads as Cancel.
QString ScriptedDialogs::file(const FileRequest& request)
{
    Shown s;
    s.kind = Shown::Kind::File;
    s.file = request;
    if (!m_fileAnswers.empty()) {
        s.fileAnswer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
    } else {
        s.scripted = false;
    }
    m_shown.push_back(s);
    return s.fileAnswer;
}

std::unique_ptr<Wait> ScriptedDialogs::wait(const QString& text, const QString& title)
{
    Shown s;
    s.kind = Shown::Kind::Wait;
    s.message.text = text;
    s.message.title = title;
    m_shown.push_back(s);
    // The limit and the callback are copied into the wait, so changing them later does not affect
    // one already running. The limit is not used up: later waits get it too, each counting its
    // polls from zero.
    return std::make_unique<ScriptedWait>(m_cancelAfter, onWaitPoll);
}

PasswordAnswer ScriptedDialogs::password(const PasswordRequest& request)
{
    Shown s;
    s.kind = Shown::Kind::Password;
    s.message.title = request.title;
    s.message.text = request.text;
    PasswordAnswer answer;
    if (!m_passwordAnswers.empty()) {
        answer = m_passwordAnswers.front();
        m_passwordAnswers.pop_front();
    } else {
        s.scripted = false;
    }
    s.accepted = answer.accepted;
    m_shown.push_back(s);
    return answer;
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The plain pointer is taken before the move hands ownership to setDialogs(); afterwards the
    // local unique_ptr is empty.
    m_dialogs = dialogs.get();
    m_previous = setDialogs(std::move(dialogs));
}

// Guards may nest, but must end in reverse order of creation, or the wrong facade comes back.
ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    setDialogs(std::move(m_previous));
}

} // namespace gw
