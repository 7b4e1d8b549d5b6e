#include "shell/mainwindow.h"

#include "shell/shutdown.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPointer>
#include <QStatusBar>

namespace gw {

namespace {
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
    statusBar();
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
