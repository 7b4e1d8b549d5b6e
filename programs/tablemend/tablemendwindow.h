#pragma once
// The repair program's window: the database file, Repair, the progress of the salvage, and the
// report of what was saved and what could not be.

#include "store/schema/salvage.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QLabel;

namespace gw::tablemend {

class TablemendWindow : public QWidget {
    Q_OBJECT
public:
    explicit TablemendWindow(QWidget* parent = nullptr);

    void setFile(const QString& file);
    QString file() const;
    // Starts the repair of the chosen file (as Repair does).
    void startRepair();
    // Started by the error handler: it has closed the file and waits for the window to close.
    void setFromProgram(bool fromProgram) { m_fromProgram = fromProgram; }

    bool running() const { return m_running; }
    const SalvageReport& report() const { return m_report; }
    QString reportText() const;
    int exitStatus() const { return m_exitStatus; }

signals:
    void finished();

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void browse();
    void showReport(const SalvageReport& report);
    void updateButtons();

    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_repair = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPlainTextEdit* m_text = nullptr;
    SalvageReport m_report;
    bool m_fromProgram = false;
    bool m_running = false;
    int m_exitStatus = 1;
};

} // namespace gw::tablemend
