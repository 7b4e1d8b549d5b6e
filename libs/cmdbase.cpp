#include "libs/cmdbase.h"

#include "core/errors.h"
#include "libs/icons.h"
#include "libs/recordcontainer.h"

#include <QShortcut>

namespace gw {

cmdbase::cmdbase(QWidget* parent) : QPushButton(parent)
{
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

void cmdbase::setup(const QString& caption, const QString& picture, bool esc)
{
    setText(caption);
    // A disabled button draws its picture greyed (every picture has its greyed variant).
    setIcon(gw::icon(picture));
    if (esc && !m_esc) {
        m_esc = true;
        // A window shortcut is live only while the button is visible and enabled.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QPushButton::click);
        connect(shortcut, &QShortcut::activatedAmbiguously, this, &QPushButton::click);
    }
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
