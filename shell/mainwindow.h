#pragma once
// The desktop frame: menu bar, an MDI area for the set list windows, and a status bar.

#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;

namespace gw {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return m_mdi; }
    // Makes the window of that name through the window registry and shows it as a sub-window of
    // the MDI area, made current; null when no window has that name.
    QMdiSubWindow* openSubWindow(const QString& name);

protected:
    // Closing the frame is the abrupt end: the shutdown hook runs and the program ends at once.
    void closeEvent(QCloseEvent* event) override;
    // The area behind the set list windows follows the palette, light or dark.
    void changeEvent(QEvent* event) override;

private:
    QMdiArea* m_mdi;
};

// The one main window while the program runs (null before start-up made it and after it ended).
MainWindow* mainWindow();
void setMainWindow(MainWindow* window);

} // namespace gw
