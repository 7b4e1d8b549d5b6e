/*
 * Shows a wait display once work has run past a delay, and passes its Cancel back to the work. The
 * clock starts at construction, so the object should be made right before the work begins.
 */
#include "songs/songlistprogress.h"

namespace gw {

namespace {
int& delaySetting()
{
    static int delay = SongListProgress::kDefaultDelayMs;
    return delay;
}
} // namespace

void setSongListProgressDelay(int milliseconds)
{
    delaySetting() = milliseconds;
}

int songListProgressDelay()
{
    return delaySetting();
}

SongListProgress::SongListProgress(const QString& text, const QString& title, int delayMs)
    : m_text(text), m_title(title), m_delayMs(delayMs)
{
    m_clock.start();
}

bool SongListProgress::operator()(qint64 done)
{
    // The display can appear only during a progress call, so work that reports rarely shows it
    // later than the delay.
    if (!m_wait && m_clock.elapsed() >= m_delayMs)
        m_wait = dialogs().wait(m_text, m_title);
    if (!m_wait)
        return true;
    m_wait->progress(int(done));
    return !m_wait->cancelled();
}

} // namespace gw
