#include "shell/frmsplash.h"

#include <QCoreApplication>
#include <QDate>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace gw {

namespace {
constexpr int kFirstReleaseYear = 2026;
}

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
}

} // namespace gw
