#include "libs/cmdbase.h"

#include "core/errors.h"
#include "libs/formfocus.h"
#include "libs/icons.h"
#include "libs/recordcontainer.h"

#include <QEvent>
#include <QShortcut>

namespace gw {

cmdbase::cmdbase(QWidget* parent) : QPushButton(parent)
{
    // Enter belongs to the control that has the focus: no button of a window presses itself on
    // Enter unless the window makes it the default on purpose.
    setAutoDefault(false);
    setDefault(false);
    setIconSize(QSize(16, 16));
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_click)
            m_click();
        else
            classclick();
    });
}

void cmdbase::refresh()
{
    if (m_mode != QLatin1String("E") && m_mode != QLatin1String("D") && m_mode != QLatin1String("H"))
        m_mode = QStringLiteral("E");
    setEnabled(m_mode == QLatin1String("E"));
    setHidden(m_mode == QLatin1String("H"));
}

cmdbase::~cmdbase()
{
    delete m_escKey.data();
}

namespace {

bool pressable(const cmdbase* b)
{
    return b->escPresses() && b->isVisible() && b->isEnabled();
}

// Esc with several Esc buttons on show: the first of them, in the order they were made.
void pressfirstesc(QWidget* form)
{
    for (cmdbase* b : form->findChildren<cmdbase*>())
        if (pressable(b) && nearestform(b) == form) {
            b->click();
            return;
        }
}

} // namespace

void cmdbase::setup(const QString& caption, const QString& picture, bool esc)
{
    setText(caption);
    m_picture = picture;
    inkpicture();
    if (esc && !m_esc) {
        m_esc = true;
        placeesc();
    }
}

// The picture is drawn in the button's text colour, so that it shows in a dark palette too; a
// disabled button draws it greyed (every picture has its greyed variant).
void cmdbase::inkpicture()
{
    if (!m_picture.isEmpty())
        setIcon(gw::icon(m_picture, palette().color(QPalette::Active, QPalette::ButtonText)));
}

bool cmdbase::event(QEvent* event)
{
    const bool result = QPushButton::event(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        inkpicture();
    if (m_esc) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange:
        case QEvent::ParentChange: placeesc(); break;
        default: break;
        }
    }
    return result;
}

// The Esc key lives on the form the button stands in (found again whenever the button is moved or
// shown) and counts only while the focus is inside that form and the button can be pressed.
void cmdbase::placeesc()
{
    QWidget* form = nearestform(this);
    if (!form)
        return;
    auto* key = qobject_cast<QShortcut*>(m_escKey.data());
    if (key && key->parent() != form) {
        delete key;
        key = nullptr;
    }
    if (!key) {
        key = new QShortcut(QKeySequence(Qt::Key_Escape), form);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this] {
            if (pressable(this))
                click();
        });
        connect(key, &QShortcut::activatedAmbiguously, this, [form] { pressfirstesc(form); });
        m_escKey = key;
    }
    key->setEnabled(pressable(this));
}

RecordContainer* cmdbase::container(const char* operation) const
{
    if (auto* c = recordcontainer(this))
        return c;
    raiseError(ErrorInfo{err::ProgramError,
                         QStringLiteral("%1 stands in no container that offers %2.")
                             .arg(QString::fromLatin1(metaObject()->className()), QString::fromLatin1(operation)),
                         QString::fromLatin1(operation), QStringLiteral("cmdbase.container"), 0, {}});
    return nullptr;
}

} // namespace gw
