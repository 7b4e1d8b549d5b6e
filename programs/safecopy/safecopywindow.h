/*
 * Declares a window that can be driven by its buttons or by calls: set the folder or archive,
 * start a job, wait for finished(), then read lastResult(). The starts return before the job is
 * over.
 */
#pragma once
// The backup program's window: back up the data into a chosen folder (remembered), or restore it
// from a backup, with a progress bar and Cancel.

#include "programs/safecopy/safecopyjob.h"

#include <QWidget>

#include <atomic>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace gw::safecopy {

class SafecopyWindow : public QWidget {
    Q_OBJECT
public:
    explicit SafecopyWindow(const Places& places, QWidget* parent = nullptr);

    void setBackupFolder(const QString& folder);
    void setArchive(const QString& archive);
    void setAttachments(bool on);
    void startBackup();
    void startRestore();
    void cancel() { m_cancel = true; }

    bool running() const { return m_running; }
    // Empty until the first job has ended; during a later job it still holds the result of the one
    // before.
    const Result& lastResult() const { return m_result; }
    QString statusText() const;

signals:
    // Emitted after success, failure and cancel alike, when running() is already false and
    // lastResult() is set.
    void finished();

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void chooseFolder();
    void chooseArchive();
    void run(bool backup);
    void done(bool backup, const Result& result);
    void updateButtons();

    Places m_places;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_attachments = nullptr;
    QLineEdit* m_archive = nullptr;
    QPushButton* m_backup = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_browseFolder = nullptr;
    QPushButton* m_browseArchive = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QPushButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    // Atomic because the window's thread sets it while the worker reads it.
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    Result m_result;
};

} // namespace gw::safecopy
