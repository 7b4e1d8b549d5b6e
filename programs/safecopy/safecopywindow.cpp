/*
 * Builds a window with a backup box and a restore box, and runs the chosen job on a thread of its
 * own so that the window keeps responding. Both starts lead to run(), which reads the fields,
 * calls makeBackup() or restoreBackup() in the worker and has progress and the result queued back
 * to the window's thread. There done() shows the outcome and emits finished(). m_running decides
 * through updateButtons() what can be used, and m_cancel is the flag the worker polls. One job
 * runs at a time, and the window refuses to close until it has ended.
 */
#include "programs/safecopy/safecopywindow.h"

#include "core/dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace gw::safecopy {

namespace {

const QString kTitle = QStringLiteral("Gigwright Backup");

// The accessible name is for buttons whose text does not tell them apart, such as the two
// "Browse..." ones. The button has no parent until a layout adopts it.
QPushButton* button(const QString& text, const QString& accessible = {})
{
    auto* b = new QPushButton(text);
    if (!accessible.isEmpty())
        b->setAccessibleName(accessible);
    return b;
}

// The letter after '&' moves the focus to the buddy, and the buddy takes the caption without '&'
// and ':' as its accessible name: "Backup &folder:" gives "Backup folder".
QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return l;
}

} // namespace

SafecopyWindow::SafecopyWindow(const Places& places, QWidget* parent)
    : QWidget(parent), m_places(places)
{
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("safecopy"));

    // Back up.
    m_folder = new QLineEdit;
    m_browseFolder = button(QStringLiteral("Browse..."), QStringLiteral("Browse for the backup folder"));
    m_attachments = new QCheckBox(QStringLiteral("Include the linked files (the attachments folder)"));
    m_backup = button(QStringLiteral("&Back Up Now"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browseFolder);
    auto* backupForm = new QFormLayout;
    backupForm->addRow(label(QStringLiteral("Backup &folder:"), m_folder), folderRow);
    backupForm->addRow(QString(), m_attachments);
    auto* backupButtons = new QHBoxLayout;
    backupButtons->addStretch(1);
    backupButtons->addWidget(m_backup);
    auto* backupBox = new QGroupBox(QStringLiteral("Back up"));
    auto* backupLayout = new QVBoxLayout(backupBox);
    auto* backupNote = new QLabel(QStringLiteral(
        "Writes the library, the settings and the report layouts into one .zip file named with the date and "
        "time, and checks it by reading it back. Other copies of Gigwright may keep running."));
    backupNote->setWordWrap(true);
    backupLayout->addWidget(backupNote);
    backupLayout->addLayout(backupForm);
    backupLayout->addLayout(backupButtons);

    // Restore.
    m_archive = new QLineEdit;
    m_browseArchive = button(QStringLiteral("Browse..."), QStringLiteral("Browse for the backup to restore"));
    m_restore = button(QStringLiteral("&Restore..."));
    auto* archiveRow = new QHBoxLayout;
    archiveRow->addWidget(m_archive, 1);
    archiveRow->addWidget(m_browseArchive);
    auto* restoreForm = new QFormLayout;
    restoreForm->addRow(label(QStringLiteral("Backup &to restore:"), m_archive), archiveRow);
    auto* restoreButtons = new QHBoxLayout;
    restoreButtons->addStretch(1);
    restoreButtons->addWidget(m_restore);
    auto* restoreBox = new QGroupBox(QStringLiteral("Restore"));
    auto* restoreLayout = new QVBoxLayout(restoreBox);
    auto* restoreNote = new QLabel(QStringLiteral(
        "Checks the backup, keeps the data as it is now in a folder \"Before restore\" with the date and time, "
        "then puts the backup's files in place. Every other copy of Gigwright must be closed."));
    restoreNote->setWordWrap(true);
    restoreLayout->addWidget(restoreNote);
    restoreLayout->addLayout(restoreForm);
    restoreLayout->addLayout(restoreButtons);

    m_progress = new QProgressBar;
    m_progress->setAccessibleName(QStringLiteral("Progress"));
    // Range 0 to 1 at value 0 draws an empty bar; 0 to 0 would draw the moving busy bar that run()
    // uses.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_cancel_button = button(QStringLiteral("Cancel"));
    m_close = button(QStringLiteral("&Close"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_cancel_button);
    bottom->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(backupBox);
    layout->addWidget(restoreBox);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addStretch(1);
    layout->addLayout(bottom);
    resize(580, 460);

    // Filled in before textChanged is connected, so the updateButtons() call at the end of the
    // constructor is what sets the first state of the buttons.
    setBackupFolder(lastBackupFolder(places));
    connect(m_browseFolder, &QPushButton::clicked, this, &SafecopyWindow::chooseFolder);
    connect(m_browseArchive, &QPushButton::clicked, this, &SafecopyWindow::chooseArchive);
    connect(m_backup, &QPushButton::clicked, this, &SafecopyWindow::startBackup);
    connect(m_restore, &QPushButton::clicked, this, &SafecopyWindow::startRestore);
    connect(m_cancel_button, &QPushButton::clicked, this, &SafecopyWindow::cancel);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_folder, &QLineEdit::textChanged, this, &SafecopyWindow::updateButtons);
    connect(m_archive, &QLineEdit::textChanged, this, &SafecopyWindow::updateButtons);
    updateButtons();
}

// The field shows the system's own separators; run() and the choosers turn them back into '/'
// before using the path.
void SafecopyWindow::setBackupFolder(const QString& folder)
{
    m_folder->setText(QDir::toNativeSeparators(folder));
}

void SafecopyWindow::setArchive(const QString& archive)
{
    m_archive->setText(QDir::toNativeSeparators(archive));
}

void SafecopyWindow::setAttachments(bool on)
{
    m_attachments->setChecked(on);
}

QString SafecopyWindow::statusText() const
{
    return m_status->text();
}

void SafecopyWindow::chooseFolder()
{
    FileRequest request;
    request.kind = FileDialogKind::Folder;
    request.title = QStringLiteral("Choose the Backup Folder");
    request.caption = QStringLiteral("Select");
    request.directory = QDir::fromNativeSeparators(m_folder->text());
    const QString chosen = dialogs().file(request);
    if (!chosen.isEmpty())
        setBackupFolder(chosen);
}

void SafecopyWindow::chooseArchive()
{
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = QStringLiteral("Choose the Backup to Restore");
    request.caption = QStringLiteral("Open");
    // Starts in the backup folder, where earlier backups are likely to be, not in the folder of
    // the archive already entered.
    request.directory = QDir::fromNativeSeparators(m_folder->text());
    request.filters = {QStringLiteral("Gigwright backups (*.zip)")};
    const QString chosen = dialogs().file(request);
    if (!chosen.isEmpty())
        setArchive(chosen);
}

// Must run after every change of m_running and on every edit of the two paths. A path of blanks
// counts as empty, because run() trims it. Cancel is the one control that is enabled only during a
// job.
void SafecopyWindow::updateButtons()
{
    m_backup->setEnabled(!m_running && !m_folder->text().trimmed().isEmpty());
    m_restore->setEnabled(!m_running && !m_archive->text().trimmed().isEmpty());
    for (QWidget* w : {static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_archive),
                       static_cast<QWidget*>(m_browseFolder), static_cast<QWidget*>(m_browseArchive),
                       static_cast<QWidget*>(m_attachments), static_cast<QWidget*>(m_close)})
        w->setEnabled(!m_running);
    m_cancel_button->setEnabled(m_running);
}

// Callable without a click, so it asks the button's state, which already stands for a folder being
// entered; otherwise the call does nothing.
void SafecopyWindow::startBackup()
{
    if (!m_running && m_backup->isEnabled())
        run(true);
}

void SafecopyWindow::startRestore()
{
    if (m_running || !m_restore->isEnabled())
        return;
    const QString archive = QDir::fromNativeSeparators(m_archive->text().trimmed());
    // Asked before anything starts: with any answer but Yes, neither the fields nor the data are
    // touched.
    const MsgResult answer = messagebox(
        QStringLiteral("The data as it is now will be kept in a folder \"Before restore\", and then replaced by "
                       "the backup %1.\n\nDo you want to restore this backup?")
            .arg(QFileInfo(archive).fileName()),
        kTitle, MsgIcon::Question, MsgButtons::YesNo, 2);
    if (answer == MsgResult::Yes)
        run(false);
}

// Relies on its callers to have checked that no job is running. It returns at once; the outcome
// arrives later in done().
void SafecopyWindow::run(bool backup)
{
    m_running = true;
    // Clears a cancel left from an earlier job. It has to happen before the worker starts, or the
    // new job would be told to stop at its first progress report.
    m_cancel = false;
    updateButtons();
    m_status->setText(backup ? QStringLiteral("Backing up...") : QStringLiteral("Restoring..."));
    m_progress->setRange(0, 0);
    // Everything the job needs is copied here, since widgets may be read only on the window's
    // thread. Of the window's state, the worker itself reads just m_cancel.
    const QString folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    const QString archive = QDir::fromNativeSeparators(m_archive->text().trimmed());
    const bool attachments = m_attachments->isChecked();
    const Places places = m_places;
    auto* worker = QThread::create([this, backup, folder, archive, attachments, places] {
        const Progress progress = [this](const QString& step, qint64 done, qint64 total) {
            // The job calls this on the worker's thread, so the widget changes are queued to the
            // window's thread and the job does not wait for them. The return value is read
            // straight away, which makes a cancel take effect at the next report.
            QMetaObject::invokeMethod(this, [this, step, done, total] {
                m_status->setText(step + QStringLiteral("..."));
                m_progress->setRange(0, int(total));
                m_progress->setValue(int(done));
            }, Qt::QueuedConnection);
            return !m_cancel.load();
        };
        const Result result = backup ? makeBackup(places, folder, attachments, progress)
                                     : restoreBackup(places, archive, progress);
        // Posted to the same object after the progress reports, so it is delivered after them and
        // no late report overwrites the final status.
        QMetaObject::invokeMethod(this, [this, backup, result] { done(backup, result); }, Qt::QueuedConnection);
    });
    // The thread has no parent to delete it; it is freed by the event loop once it has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void SafecopyWindow::done(bool backup, const Result& result)
{
    m_running = false;
    m_result = result;
    m_progress->setRange(0, 1);
    m_progress->setValue(result.ok ? 1 : 0);
    // Tested before ok, so that a cancelled job gets its own wording and not the text of
    // result.error.
    if (result.cancelled) {
        m_status->setText(backup ? QStringLiteral("The backup was cancelled. Nothing was written.")
                                 : QStringLiteral("The restore was cancelled. Nothing was replaced."));
    } else if (!result.ok) {
        m_status->setText(result.error);
    } else if (backup) {
        // Remembered only after a backup that succeeded, and taken from the archive's own path,
        // which makes the folder absolute.
        rememberBackupFolder(m_places, QFileInfo(result.archive).absolutePath());
        // A negative count adds nothing to the total: counts of 10, -1 and 5 give 15 rows.
        qint64 rows = 0;
        for (qint64 n : result.rows)
            rows += qMax<qint64>(0, n);
        m_status->setText(QStringLiteral("The backup %1 was written and checked (%2 rows).")
                              .arg(QDir::toNativeSeparators(result.archive))
                              .arg(rows));
    } else {
        m_status->setText(QStringLiteral("The backup was restored. The data as it was before is in %1.")
                              .arg(QDir::toNativeSeparators(result.keptCopy)));
    }
    updateButtons();
    emit finished();
}

void SafecopyWindow::closeEvent(QCloseEvent* event)
{
    // The worker's lambdas use this window, so it must outlive the job. Closing during a job only
    // asks for a cancel and is refused; the user closes again once done() has run. The Close
    // button is disabled meanwhile, but the title bar still leads here.
    if (m_running) {
        m_cancel = true;
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace gw::safecopy
