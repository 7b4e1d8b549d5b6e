/*
 * Sets up the frame around an MDI area and holds the program-wide pointer to it that mainWindow()
 * hands out. openSubWindow makes windows by name and puts them in the area, while a close request
 * goes to the shutdown hook instead of Qt's own close handling. Until setMainWindow is called,
 * mainWindow() gives null.
 */
#include "shell/mainwindow.h"

#include "core/windowregistry.h"
#include "shell/shutdown.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>

namespace gw {

namespace {
// A QPointer turns null by itself when the window is destroyed, so mainWindow() gives null
// afterwards and not a dangling pointer.
QPointer<MainWindow>& current()
{
    static QPointer<MainWindow> window;
    return window;
}
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("gigwright"));
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdi);
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    statusBar();
}

QMdiSubWindow* MainWindow::openSubWindow(const QString& name)
{
    QWidget* window = createWindow(name, nullptr);
    if (!window)
        return nullptr;
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        m_mdi->setBackground(palette().brush(QPalette::Dark));
    QMainWindow::changeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The hook ends the program; should it return (a hook that only records), the frame stays.
    event->ignore();
    runShutdownHook();
}

MainWindow* mainWindow()
{
    return current();
}

void setMainWindow(MainWindow* window)
{
    current() = window;
}

} // namespace gw
