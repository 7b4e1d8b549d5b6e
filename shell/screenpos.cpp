#include "shell/screenpos.h"

#include "core/globals.h"
#include "shell/inimgr.h"
#include "shell/mainwindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

namespace gw {

namespace {

const QString kKey = QStringLiteral("SCREENPOS");
const QString kSettingsFile = QStringLiteral("GIGWRIGHT.INI");

QSize screenSize(const QWidget* window)
{
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

} // namespace

screenpos::screenpos(QWidget* window)
    : m_window(window)
{
    const QString value = oini() ? oini()->GetValue(g().pcsec, kKey) : QString();
    applyScreenpos(window, value);
}

void screenpos::SaveSettings() const
{
    gw::SaveSettings();
}

void applyScreenpos(QWidget* window, const QString& value)
{
    const QStringList parts = (value.isEmpty() ? QStringLiteral("0,0,0,0") : value).split(QLatin1Char(','));
    auto part = [&parts](int i) { return i < parts.size() ? parts.at(i).trimmed().toInt() : 0; };
    int height = part(0);
    int width = part(1);
    const int left = part(2);
    const int top = part(3);
    const QSize screen = screenSize(window);
    height = qMin(height, screen.height());
    width = qMin(width, screen.width());
    const bool whole = height == screen.height() && width == screen.width();
    if (whole || (height == 0 && width == 0 && left == 0 && top == 0)) {
        window->showMaximized();
        return;
    }
    // Size and place first, show after: a top-level window placed before it is shown has its
    // frame's outer corner put there, the corner SCREENPOS stores. Placed once it is shown, before
    // the window manager has framed it, its inner corner would land there instead and the window
    // would creep up by its title bar's height on every start.
    window->setWindowState(window->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    window->resize(width, height);
    window->move(left, top);
    window->showNormal();
}

QString screenposValue(const QWidget* window)
{
    // The frame's outer corner (pos) and the inner size: what applyScreenpos gives back.
    if (window->isMaximized())
        return QStringLiteral("0,0,0,0");
    return QStringLiteral("%1,%2,%3,%4").arg(window->height()).arg(window->width()).arg(window->x()).arg(window->y());
}

void SaveSettings()
{
    MainWindow* window = mainWindow();
    // Nothing is stored before start-up has named the section.
    if (!window || g().pcsec.isEmpty())
        return;
    if (!oini())
        setOini(std::make_unique<IniMgr>(kSettingsFile));
    oini()->SetValue(g().pcsec, kKey, screenposValue(window));
}

} // namespace gw
