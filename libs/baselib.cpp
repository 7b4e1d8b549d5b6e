/*
 * Provides a modal dialog that prepares and centres itself, a text box sized by its maximum
 * length, and groups of buttons, options and pages addressed by number from 1. The dialog's first
 * setVisible(true) runs formcreated() before QDialog shows it, and the show event then places it;
 * done() finishes the dialog before closing its frame. The button and option groups create their
 * layout first, since adding a member uses it, and number members by the current count.
 */
#include "libs/baselib.h"

#include "libs/fitwidth.h"
#include "libs/formfocus.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace gw::baselib {

frmbase::frmbase(QWidget* parent, WorkspaceChoice workspace)
    : QDialog(parent), m_workspace(workspace, parent, QString())
{
    setModal(true);
}

frmbase::~frmbase() = default;

// QDialog::done() goes first, so the result is set and directly connected slots of finished() have
// run while the frame still exists.
void frmbase::done(int result)
{
    QDialog::done(result);
    // A window that stands in a sub-window of the main window takes its sub-window with it.
    closeformframe(this);
}

void frmbase::refreshform()
{
    refreshcontrols(this);
}

void frmbase::setVisible(bool visible)
{
    if (visible && !m_created) {
        // Set before the call, so a formcreated() that itself shows the window does not run a
        // second time.
        m_created = true;
        formcreated();
    }
    QDialog::setVisible(visible);
}

void frmbase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a window of its own is placed; a window framed by a sub-window stays where its frame is.
    if (m_autocenter && !m_centred && isWindow()) {
        // Placed once per object: a window the user has moved keeps its position when hidden and
        // shown again.
        m_centred = true;
        // The caller: the window it was opened over, or the form in a sub-window that opened it.
        QWidget* caller = parentWidget();
        QScreen* screen = caller ? caller->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Centred on its caller, and wholly on the caller's screen.
            const QRect available = screen->availableGeometry();
            QRect frame = frameGeometry();
            const QRect over = !caller ? available
                               : caller->isWindow() ? caller->frameGeometry()
                                                    : QRect(caller->mapToGlobal(QPoint(0, 0)), caller->size());
            // A caller that is not visible gives no useful position, so the centre of its screen
            // is used.
            frame.moveCenter(caller && caller->isVisible() ? over.center() : available.center());
            // QRect::right() is left + width - 1, hence the + 1: on a screen spanning 0 to 1919, a
            // frame 400 wide gets a left edge of at most 1520. The outer qMax wins for a frame
            // wider than the screen, keeping its left edge visible.
            frame.moveLeft(qMax(available.left(), qMin(frame.left(), available.right() - frame.width() + 1)));
            frame.moveTop(qMax(available.top(), qMin(frame.top(), available.bottom() - frame.height() + 1)));
            move(frame.topLeft());
        }
    }
}

// Just the width follows the maximum length; a box with no usable limit, or one above
// kLongestFittedLength, asks for the normal line edit size.
QSize txtbase::sizeHint() const
{
    const int length = maxLength();
    if (length <= 0 || length > kLongestFittedLength)
        return QLineEdit::sizeHint();
    return {fittedwidth(this, length), QLineEdit::sizeHint().height()};
}

bool txtbase::event(QEvent* event)
{
    // The maximum length is set after the box is made; by the time it is laid out it is known.
    if (event->type() == QEvent::Polish || event->type() == QEvent::Show) {
        const int length = maxLength();
        const bool fitted = length > 0 && length <= kLongestFittedLength;
        // Maximum lets a fitted box shrink but not grow past sizeHint(). The vertical policy is
        // carried over, so a height policy set earlier survives; a horizontal one set by hand is
        // overwritten at each show.
        setSizePolicy(fitted ? QSizePolicy::Maximum : QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    }
    return QLineEdit::event(event);
}

cmgbase::cmgbase(QWidget* parent, int buttons) : QWidget(parent), m_group(new QButtonGroup(this)), m_value(1)
{
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // Stored before the signal, so a slot that reads the value sees the new number.
        m_value = id;
        emit pressed(id);
    });
    for (int i = 1; i <= buttons; ++i)
        addbutton(QStringLiteral("Command%1").arg(i));
}

QPushButton* cmgbase::button(int number) const
{
    return qobject_cast<QPushButton*>(m_group->button(number));
}

int cmgbase::buttoncount() const
{
    return int(m_group->buttons().size());
}

QPushButton* cmgbase::addbutton(const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    // Otherwise a button in a dialog could become the default and react to Enter pressed in
    // another control.
    b->setAutoDefault(false);
    // With three buttons the next gets number 4. Numbers stay unique as long as no button is taken
    // out of the group.
    m_group->addButton(b, buttoncount() + 1);
    layout()->addWidget(b);
    return b;
}

opgbase::opgbase(QWidget* parent, int options) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    // A change of choice toggles two buttons, the old one off and the new one on; passing on only
    // the latter gives one valueChanged per change.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            emit valueChanged(value());
    });
    for (int i = 1; i <= options; ++i)
        addoption(QStringLiteral("Option%1").arg(i));
    if (options > 0)
        setvalue(1);
}

int opgbase::value() const
{
    const int id = m_group->checkedId();
    // The group reports -1 when nothing is checked; callers see 0.
    return id < 0 ? 0 : id;
}

// A number without an option, such as 0, clears the choice, and does so without valueChanged.
void opgbase::setvalue(int value)
{
    if (QAbstractButton* b = m_group->button(value)) {
        b->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its chosen button, so exclusivity is lifted for
        // that one call.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

QRadioButton* opgbase::option(int number) const
{
    return qobject_cast<QRadioButton*>(m_group->button(number));
}

int opgbase::optioncount() const
{
    return int(m_group->buttons().size());
}

QRadioButton* opgbase::addoption(const QString& caption)
{
    auto* b = new QRadioButton(caption, this);
    m_group->addButton(b, optioncount() + 1);
    layout()->addWidget(b);
    return b;
}

pgfbase::pgfbase(QWidget* parent, int pages) : QTabWidget(parent)
{
    for (int i = 1; i <= pages; ++i)
        addTab(new pagbase, QStringLiteral("Page%1").arg(i));
}

// Page 1 is tab index 0. A number out of range, or a tab whose widget is not a pagbase, gives
// null.
pagbase* pgfbase::page(int number) const
{
    return qobject_cast<pagbase*>(widget(number - 1));
}

} // namespace gw::baselib
