#pragma once
// A text box that checks its entry when the user leaves it (Tab, Shift+Tab, Enter, a click
// elsewhere). When the check refuses the entry, the focus stays in the box: a Tab or Enter does
// not move on, and a click that tried to leave the box is taken back, so that the button it
// landed on does not act on a value the box has refused. Switching to another window or opening a
// menu is not leaving the box.

#include <QLineEdit>

namespace gw {

class txtentrybase : public QLineEdit {
    Q_OBJECT
public:
    explicit txtentrybase(QWidget* parent = nullptr);

    // Selects the whole content whenever the box receives the focus.
    void setSelectOnEntry(bool on) { m_selectOnEntry = on; }
    bool selectOnEntry() const { return m_selectOnEntry; }

    // Runs the check now, as leaving would, for a departure the box itself does not see (a page
    // change hides it). False when the entry was refused; the focus is then put back in the box.
    bool checkentry();

    // A box with a fixed pattern (fittext) is as wide as the pattern, never wider.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The widest content the box can show, as a sample text; empty: the box takes the width the
    // window gives it.
    virtual QString fittext() const { return {}; }

    // The check run on leaving: may rewrite the content; false refuses and keeps the focus.
    virtual bool leaving() = 0;

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void retakeFocus(bool fromMouse);

    bool m_selectOnEntry = false;
    bool m_checkedOnLeave = false;  // the check already ran for this departure (Tab, Enter)
};

} // namespace gw
