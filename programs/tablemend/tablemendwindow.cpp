/*
 * Takes a database file from the user, repairs it on a worker thread and shows the resulting
 * report. startRepair makes the quick checks on the window's thread, sets m_running and starts the
 * worker; progress and the final report return as queued calls, so widgets are changed by the
 * window's thread alone. showReport ends the run: it clears m_running, stores the report and exit
 * status, and emits finished. The worker holds a pointer to the window, so the window must outlive
 * the run.
 */
#include "programs/tablemend/tablemendwindow.h"

#include "core/dialogs.h"
#include "programs/tablemend/tablemendrun.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace gw::tablemend {

TablemendWindow::TablemendWindow(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Repair a Gigwright Database"));
    setObjectName(QStringLiteral("tablemend"));

    auto* intro = new QLabel(QStringLiteral(
        "Every row that can still be read is saved into a new database file, which then takes the damaged "
        "file's place. The damaged file is kept beside it and is never changed."));
    intro->setWordWrap(true);

    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("txtFile"));
    m_browse = new QPushButton(QStringLiteral("&Browse..."));
    m_browse->setAccessibleName(QStringLiteral("Browse for the database file"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browse);
    auto* form = new QFormLayout;
    auto* fileLabel = new QLabel(QStringLiteral("&Database file:"));
    fileLabel->setBuddy(m_file);
    m_file->setAccessibleName(QStringLiteral("Database file"));
    form->addRow(fileLabel, fileRow);

    m_progress = new QProgressBar;
    m_progress->setAccessibleName(QStringLiteral("Progress of the repair"));
    // A range of 0 to 1 at value 0 shows an empty bar at rest; 0 to 0 would show the busy display.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_text = new QPlainTextEdit;
    m_text->setReadOnly(true);
    m_text->setAccessibleName(QStringLiteral("What the repair saved"));
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setMinimumHeight(160);

    m_repair = new QPushButton(QStringLiteral("&Repair"));
    m_repair->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_repair);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(560, 380);

    connect(m_browse, &QPushButton::clicked, this, &TablemendWindow::browse);
    connect(m_repair, &QPushButton::clicked, this, &TablemendWindow::startRepair);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_file, &QLineEdit::textChanged, this, &TablemendWindow::updateButtons);
    // textChanged has not fired yet, so this call is what disables Repair while the field is
    // empty.
    updateButtons();
}

// The field shows the platform's separators and file() turns them back. Setting the text fires
// textChanged, which updates the buttons.
void TablemendWindow::setFile(const QString& file)
{
    m_file->setText(QDir::toNativeSeparators(file));
}

// Trimmed, so a field of blanks counts as empty in updateButtons and startRepair alike.
QString TablemendWindow::file() const
{
    return QDir::fromNativeSeparators(m_file->text().trimmed());
}

QString TablemendWindow::reportText() const
{
    return m_text->toPlainText();
}

void TablemendWindow::browse()
{
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = QStringLiteral("Choose the Database to Repair");
    request.caption = QStringLiteral("Open");
    request.directory = QFileInfo(file()).absolutePath();
    request.filters = {QStringLiteral("Gigwright database (*.db)"), QStringLiteral("All files (*)")};
    const QString chosen = dialogs().file(request);
    if (!chosen.isEmpty())
        setFile(chosen);
}

void TablemendWindow::updateButtons()
{
    m_repair->setEnabled(!m_running && !file().isEmpty());
    m_browse->setEnabled(!m_running);
    // Read-only rather than disabled, so the path can still be selected and copied during the run.
    m_file->setReadOnly(m_running);
    m_close->setEnabled(!m_running);
}

void TablemendWindow::startRepair()
{
    // Read once, so that the checks and the worker all use the same path.
    const QString target = file();
    // The disabled button stops clicks only; this method is public and can also be called from
    // code.
    if (m_running || target.isEmpty())
        return;
    // A library on a server has no file here to mend, whether or not gigwright.db is there.
    const QString server = serverLibraryRefusal(target);
    if (!server.isEmpty()) {
        m_status->setText(server);
        return;
    }
    if (!QFileInfo(target).isFile()) {
        m_status->setText(QStringLiteral("The file %1 does not exist.").arg(QDir::toNativeSeparators(target)));
        return;
    }
    // repair makes this check again on the worker. A refusal here just sets the status text: the
    // last report and exit status stay, and finished is not emitted.
    const QString refused = usePermission(target, m_fromProgram);
    if (!refused.isEmpty()) {
        m_status->setText(refused);
        return;
    }
    m_running = true;
    updateButtons();
    m_text->clear();
    m_status->setText(QStringLiteral("Checking and saving the readable rows..."));
    // The bar shows busy until the first progress call brings a total.
    m_progress->setRange(0, 0);

    // Copied here so that the worker does not read the member from another thread.
    const bool fromProgram = m_fromProgram;
    auto* worker = QThread::create([this, target, fromProgram] {
        SalvageReport result = repair(target, fromProgram, [this](int done, int total) {
            QMetaObject::invokeMethod(this, [this, done, total] {
                m_progress->setRange(0, total);
                m_progress->setValue(done);
            }, Qt::QueuedConnection);
            return true;
        });
        // The report is captured by value because result ends with the thread function. Queued
        // calls posted by one thread run in order, so progress posted earlier by the worker cannot
        // overwrite the finished bar.
        QMetaObject::invokeMethod(this, [this, result] { showReport(result); }, Qt::QueuedConnection);
    });
    // The thread has no parent, so it is made to delete itself once it has finished.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void TablemendWindow::showReport(const SalvageReport& report)
{
    m_report = report;
    m_running = false;
    // Qualified, because the plain name would find the member exitStatus, which takes no argument.
    m_exitStatus = gw::tablemend::exitStatus(report);
    // This also ends the busy display when no progress call ever came.
    m_progress->setRange(0, 1);
    m_progress->setValue(1);
    const QStringList lines = report.text();
    // value(0) gives an empty string for a report without lines, where indexing would be out of
    // range.
    m_status->setText(lines.value(0));
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
    updateButtons();
    // Emitted last, so a listener finds running(), report() and exitStatus() up to date.
    emit finished();
}

// The Close button is disabled during a run, but the title bar and close() called from code still
// arrive here.
void TablemendWindow::closeEvent(QCloseEvent* event)
{
    // The salvage runs to its end: stopping it half-way would only leave the work folder behind.
    if (m_running)
        event->ignore();
    else
        event->accept();
}

} // namespace gw::tablemend
