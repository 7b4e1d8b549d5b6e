#pragma once
// The splash window: borderless, shown while the program starts: the logo, the program's name,
// "Version " and the version the program was built as (the application version; the line is empty
// when there is none), the rights line and a short legal notice. It stays on top of the other
// windows, so while a modal box (a message, a file dialog, a wait) is up it steps aside: it hides
// when the box shows and comes back when the last box has gone, should start-up go on.

#include <QWidget>

namespace gw {

// The three-line notice under the splash's rights line.
QString splashlegalnotice();

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when another modal top-level window than skip is visible.
    bool modalBoxShown(const QWidget* skip) const;
    bool m_steppedAside = false;
};

} // namespace gw
