#pragma once
// Progress with Cancel for a song list import or export that takes longer than a moment: after
// the delay the dialog facade's wait is shown with the rows done so far, and its Cancel stops
// the work. Nothing is shown for work that ends sooner.

#include "core/dialogs.h"
#include "store/songliststorage.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

namespace gw {

class SongListProgress {
public:
    static constexpr int kDefaultDelayMs = 400;

    SongListProgress(const QString& text, const QString& title, int delayMs = kDefaultDelayMs);
    // False once the user pressed Cancel.
    bool operator()(qint64 done);
    SongListProgressFn fn() { return [this](qint64 done) { return (*this)(done); }; }
    bool shown() const { return m_wait != nullptr; }
    // Ends the display (before the closing message).
    void finish() { m_wait.reset(); }

private:
    QString m_text;
    QString m_title;
    int m_delayMs;
    QElapsedTimer m_clock;
    std::unique_ptr<Wait> m_wait;
};

// How long before the progress shows; tests set 0 so that it shows at the first step.
void setSongListProgressDelay(int milliseconds);
int songListProgressDelay();

} // namespace gw
