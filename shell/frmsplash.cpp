#include "shell/frmsplash.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace gw {

namespace {
constexpr int kFirstReleaseYear = 2026;

bool isModalBox(const QObject* object, const QWidget* splash)
{
    if (!object->isWidgetType() || object == splash)
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget->isWindow() && widget->isModal();
}
} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0x22, 0x2a));
    pal.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 24);
    auto* logo = new QLabel(QStringLiteral("Gigwright"), this);
    QFont logoFont = logo->font();
    logoFont.setPointSize(36);
    logoFont.setBold(true);
    logo->setFont(logoFont);
    layout->addWidget(logo);

    const QString version = QCoreApplication::applicationVersion();
    layout->addWidget(new QLabel(version.isEmpty() ? QString() : QStringLiteral("Version ") + version, this));
    const int year = QDate::currentDate().year();
    const QString years = year > kFirstReleaseYear ? QStringLiteral("%1-%2").arg(kFirstReleaseYear).arg(year)
                                                   : QString::number(kFirstReleaseYear);
    layout->addWidget(new QLabel(QStringLiteral("Copyright \u00a9 %1 the Gigwright developers").arg(years), this));
    layout->addSpacing(12);
    auto* legal = new QLabel(QStringLiteral("Warning: this program is protected by copyright law.\n"
                                            "Unauthorised reproduction or redistribution of this program,\n"
                                            "or any part of it, may be prosecuted."),
                             this);
    QFont small = legal->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    legal->setFont(small);
    layout->addWidget(legal);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
}

frmSplash::~frmSplash()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool frmSplash::modalBoxShown(const QWidget* skip) const
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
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
    return QWidget::eventFilter(watched, event);
}

} // namespace gw
