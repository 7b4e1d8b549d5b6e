/*
 * Shows the start-up window and keeps it out of the way of modal boxes. The constructor builds and
 * centres the window, then installs it as an event filter on the whole application, so it sees the
 * show and hide events of other windows. When a modal box appears the splash hides and remembers
 * that it did so; when the last such box goes, it shows itself again. The application object must
 * exist before the splash is created.
 */
#include "shell/frmsplash.h"

#include "shell/logo.h"
#include "shell/productinfo.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace gw {

namespace {

bool isModalBox(const QObject* object, const QWidget* splash)
{
    // The type test has to come first, because the filter sees events of plain objects too and the
    // cast below is valid only for widgets.
    if (!object->isWidgetType() || object == splash)
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->isModal();
}

QLabel* line(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

QString splashlegalnotice()
{
    return QStringLiteral("Warning: this program is protected by copyright law.\n"
                          "Unauthorised reproduction or redistribution of this program,\n"
                          "or any part of it, may be prosecuted.");
}

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAccessibleName(QStringLiteral("Gigwright is starting"));
    setAutoFillBackground(true);
    // The splash keeps its own colours whatever the desktop's theme: the logo is drawn for them.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x22, 0x2a));
    pal.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    // The widget takes a copy of the palette, so the dimmer text colour set on pal further down
    // reaches only the tagline and the legal notice.
    setPalette(pal);

    auto* logo = new imglogo(this);
    logo->setObjectName(QStringLiteral("imglogo"));
    logo->setFixedSize(128, 128);

    auto* name = line(QStringLiteral("lblname"), QStringLiteral("Gigwright"), this);
    QFont nameFont = name->font();
    // Relative to the desktop's own font: 10 points become 26 here, and 8.5 for the legal notice.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    auto* tagline = line(QStringLiteral("lbltagline"), QStringLiteral("Set lists and song library for performing musicians"), this);
    auto* version = line(QStringLiteral("lblversion"), versionline(QCoreApplication::applicationVersion()), this);
    auto* rights = line(QStringLiteral("lblrights"), rightsline(), this);
    auto* legal = line(QStringLiteral("lbllegal"), splashlegalnotice(), this);
    QFont small = legal->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    legal->setFont(small);
    pal.setColor(QPalette::WindowText, QColor(0xb8, 0xbc, 0xc8));
    legal->setPalette(pal);
    tagline->setPalette(pal);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(name);
    text->addWidget(tagline);
    text->addSpacing(10);
    text->addWidget(version);
    text->addWidget(rights);
    text->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(24);
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 32, 22);
    layout->addLayout(top);
    layout->addSpacing(16);
    layout->addWidget(legal);
    adjustSize();
    // Needs the final size from adjustSize(). On a free area of 1920 by 1040 a splash of 600 by
    // 300 lands at 960 - 300 = 660 and 520 - 150 = 370.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
}

frmSplash::~frmSplash()
{
    // The application object may already be gone at the end of the program.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool frmSplash::modalBoxShown(const QWidget* skip) const
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        // skip leaves out the box that is just being hidden, so the answer does not depend on
        // whether it still counts as visible at that moment.
        if (w != skip && w->isVisible() && isModalBox(w, this))
            return true;
    }
    return false;
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Both happen while the box's own code runs (its exec() or the start-up step after it), so the
    // splash is out of the way before the box is drawn and back before start-up goes on.
    if (event->type() == QEvent::Show && isModalBox(watched, this)) {
        // With a second box opened from the first, the splash is already hidden and nothing
        // happens. When the second closes, the first is still visible, so the splash waits for
        // that one too. A splash hidden for another reason leaves the flag unset and is not
        // brought back.
        if (isVisible()) {
            m_steppedAside = true;
            hide();
        }
    } else if (event->type() == QEvent::Hide && m_steppedAside && isModalBox(watched, this)) {
        if (!modalBoxShown(static_cast<QWidget*>(watched))) {
            m_steppedAside = false;
            show();
        }
    }
    // The base class returns false, so the filter only watches and the event still reaches its
    // box.
    return QWidget::eventFilter(watched, event);
}

} // namespace gw
