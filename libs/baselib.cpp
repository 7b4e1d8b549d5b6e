#include "libs/baselib.h"

#include <QButtonGroup>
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

void frmbase::refreshform()
{
    refreshcontrols(this);
}

void frmbase::setVisible(bool visible)
{
    if (visible && !m_created) {
        m_created = true;
        formcreated();
    }
    QDialog::setVisible(visible);
}

void frmbase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_autocenter && !m_centred) {
        m_centred = true;
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

cmgbase::cmgbase(QWidget* parent, int buttons) : QWidget(parent), m_group(new QButtonGroup(this)), m_value(1)
{
    new QHBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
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
    m_group->addButton(b, buttoncount() + 1);
    layout()->addWidget(b);
    return b;
}

opgbase::opgbase(QWidget* parent, int options) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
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
    return id < 0 ? 0 : id;
}

void opgbase::setvalue(int value)
{
    if (QAbstractButton* b = m_group->button(value)) {
        b->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = m_group->checkedButton()) {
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

pagbase* pgfbase::page(int number) const
{
    return qobject_cast<pagbase*>(widget(number - 1));
}

} // namespace gw::baselib
