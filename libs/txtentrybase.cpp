#include "libs/txtentrybase.h"

#include "libs/fitwidth.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace gw {

namespace {

// Set while a box takes the focus back after a refusal: the control that briefly held the focus
// is not being left by the user, so a box there runs no check of its own.
bool g_retaking = false;

// Swallows the mouse press that tried to leave a refusing box, and the rest of that click. It is
// made while that press is being delivered; when no press follows (the focus moved for another
// reason), it goes away as soon as the event loop runs again.
class ClickSwallower : public QObject {
public:
    ClickSwallower()
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            if (!m_pressed)
                finish();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_pressed = true;
            return true;
        case QEvent::MouseMove:
            return m_pressed;
        case QEvent::MouseButtonRelease:
            if (!m_pressed)
                return false;
            finish();
            return true;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        deleteLater();
    }

    bool m_pressed = false;
};

bool isDeparture(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:  // another window, a popup or the menu bar: the user comes back to the box
        return false;
    }
}

} // namespace

txtentrybase::txtentrybase(QWidget* parent) : QLineEdit(parent) {}

QSize txtentrybase::sizeHint() const
{
    const QString sample = fittext();
    return sample.isEmpty() ? QLineEdit::sizeHint() : fittedsize(this, sample);
}

QSize txtentrybase::minimumSizeHint() const
{
    const QString sample = fittext();
    return sample.isEmpty() ? QLineEdit::minimumSizeHint() : fittedsize(this, sample);
}

void txtentrybase::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!m_selectOnEntry)
        return;
    selectAll();
    // A click places the cursor after the focus arrived: select again once it has.
    if (event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                selectAll();
        });
}

void txtentrybase::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_checkedOnLeave) {
        m_checkedOnLeave = false;
        return;
    }
    if (g_retaking || !isDeparture(event->reason()) || !isVisible())
        return;
    if (!leaving())
        retakeFocus(event->reason() == Qt::MouseFocusReason);
}

void txtentrybase::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        if (leaving()) {
            m_checkedOnLeave = true;
            if (!QLineEdit::focusNextPrevChild(true) || hasFocus())
                m_checkedOnLeave = false;
        }
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool txtentrybase::focusNextPrevChild(bool next)
{
    // Moving on from a box that is being hidden is no departure by the user.
    if (!hasFocus() || !isVisible())
        return QLineEdit::focusNextPrevChild(next);
    if (!leaving())
        return true;  // refused: the key is used up and the focus stays
    m_checkedOnLeave = true;
    const bool moved = QLineEdit::focusNextPrevChild(next);
    if (hasFocus())
        m_checkedOnLeave = false;  // nowhere to go: the next departure checks again
    return moved;
}

bool txtentrybase::checkentry()
{
    if (leaving())
        return true;
    if (isVisible() && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    return false;
}

void txtentrybase::retakeFocus(bool fromMouse)
{
    if (fromMouse)
        new ClickSwallower;
    g_retaking = true;
    QPointer<txtentrybase> self(this);
    // No context object: the flag must be cleared even when the box is gone by then.
    QTimer::singleShot(0, [self] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
        g_retaking = false;
    });
}

} // namespace gw
