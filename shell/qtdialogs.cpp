/*
 * Answers the program's dialog requests with Qt widgets: a request is turned into a modal box, run
 * until the user or a timer ends it, and its outcome translated back into the caller's types.
 * ownerWindow() picks the parent for these boxes. A notice does not block; the event filter that
 * the constructor puts on the whole application takes it away at the next key or click. The
 * QApplication must therefore exist before a QtDialogs is made.
 */
#include "shell/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace gw {

namespace {

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// TimedOut has no button of its own: message() returns it from its timer and not from a click.
QMessageBox::StandardButton qtButton(MsgResult result)
{
    switch (result) {
    case MsgResult::Ok: return QMessageBox::Ok;
    case MsgResult::Cancel: return QMessageBox::Cancel;
    case MsgResult::Abort: return QMessageBox::Abort;
    case MsgResult::Retry: return QMessageBox::Retry;
    case MsgResult::Ignore: return QMessageBox::Ignore;
    case MsgResult::Yes: return QMessageBox::Yes;
    case MsgResult::No: return QMessageBox::No;
    case MsgResult::TimedOut: break;
    }
    return QMessageBox::NoButton;
}

QWidget* ownerWindow()
{
    // An open modal dialog comes first, so that a box raised from it is stacked above it and not
    // behind it.
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    QWidget* active = QApplication::activeWindow();
    // The splash hides while a box shows: a box it owned would hang on a hidden window.
    if (active && active->windowType() == Qt::SplashScreen)
        return nullptr;
    return active;
}

// A wait of unknown length: the range 0 to 0 makes the bar a busy indicator, and the attempts are
// counted in the label instead. The caller works on the GUI thread and polls cancelled(), whose
// processEvents() call is what lets a press of Cancel arrive.
class ProgressWait : public Wait {
public:
    ProgressWait(const QString& text, const QString& title)
        : m_dialog(text, QObject::tr("Cancel"), 0, 0, ownerWindow()), m_baseText(text)
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // Without this Qt holds the dialog back for its default delay of some seconds.
        m_dialog.setMinimumDuration(0);
        m_dialog.show();
        QApplication::processEvents();
    }
    bool cancelled() override
    {
        QApplication::processEvents();
        return m_dialog.wasCanceled();
    }
    void progress(int attempt) override
    {
        // Built from the base text each time, so that the numbers do not pile up: attempt 3 shows
        // the text with "(3)" below it.
        m_dialog.setLabelText(m_baseText + QStringLiteral("\n(%1)").arg(attempt));
        QApplication::processEvents();
    }

private:
    QProgressDialog m_dialog;
    QString m_baseText;
};

} // namespace

QtDialogs::QtDialogs()
{
    qApp->installEventFilter(this);
}

QtDialogs::~QtDialogs()
{
    // The application object may already be gone when this one is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    // The label has no parent that would delete it; a null pointer is fine here.
    delete m_notice;
}

MsgResult QtDialogs::message(const MessageRequest& request)
{
    QMessageBox box(qtIcon(request.icon), request.title, request.text, QMessageBox::NoButton, ownerWindow());
    const auto results = buttonResults(request.buttons);
    QList<QAbstractButton*> buttons;
    // buttons and results keep the same order, so an index into one is valid in the other; the
    // default, the Esc button and the final answer rely on that.
    for (MsgResult r : results)
        buttons << box.addButton(qtButton(r));
    // defaultButton counts from 1. With two buttons, 2 picks buttons.at(1), while 0 or 3 falls
    // back to the first.
    const int def = (request.defaultButton >= 1 && request.defaultButton <= buttons.size()) ? request.defaultButton : 1;
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(def - 1)));
    // Esc answers Cancel where the set has it, else the last button.
    const int cancelIndex = results.indexOf(MsgResult::Cancel);
    box.setEscapeButton(buttons.at(cancelIndex >= 0 ? cancelIndex : buttons.size() - 1));
    bool timedOut = false;
    if (request.timeoutMs > 0) {
        // The box is the timer's context object: if it is destroyed first, the lambda does not run
        // and cannot touch the locals it refers to.
        QTimer::singleShot(request.timeoutMs, &box, [&box, &timedOut] {
            timedOut = true;
            box.done(-1);
        });
    }
    box.exec();
    if (timedOut)
        return MsgResult::TimedOut;
    const int index = buttons.indexOf(box.clickedButton());
    return index >= 0 ? results.at(index) : results.last();
}

PasswordAnswer QtDialogs::password(const PasswordRequest& request)
{
    QInputDialog box(ownerWindow());
    box.setWindowTitle(request.title);
    box.setLabelText(request.text);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    box.setAccessibleName(request.title);
    PasswordAnswer answer;
    // A cancelled box leaves the password unset, and accepted tells that apart from an empty
    // password that was confirmed.
    answer.accepted = box.exec() == QDialog::Accepted;
    if (answer.accepted)
        answer.password = box.textValue();
    return answer;
}

void QtDialogs::notice(const QString& text)
{
    hideNotice();
    auto* label = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // Closing the label also deletes it, so hideNotice() needs no delete.
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setMargin(8);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAutoFillBackground(true);
    label->adjustSize();
    QWidget* owner = ownerWindow();
    const QRect area = owner ? owner->frameGeometry()
                             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect());
    // Puts the label's centre on the area's centre; adjustSize() must have run before. An area of
    // 800 by 600 at 0,0 has its centre at 399,299 and a label of 200 by 40 at 99,19, so the label
    // goes to 300,280.
    label->move(area.center() - label->rect().center());
    label->show();
    m_notice = label;
}

void QtDialogs::hideNotice()
{
    if (m_notice)
        m_notice->close();
    m_notice = nullptr;
}

// The event is only watched, not consumed: the key or click that removes the notice still reaches
// its target.
bool QtDialogs::eventFilter(QObject* watched, QEvent* event)
{
    // A transient notice vanishes with the next key press or mouse click anywhere.
    if (m_notice) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            hideNotice();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString QtDialogs::file(const FileRequest& request)
{
    QFileDialog dialog(ownerWindow(), request.title, request.directory);
    if (!request.filters.isEmpty())
        dialog.setNameFilters(request.filters);
    switch (request.kind) {
    case FileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        break;
    case FileDialogKind::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.caption.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.caption);
    if (!request.label.isEmpty())
        dialog.setLabelText(QFileDialog::FileName, request.label);
    // An empty string tells the caller that nothing was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

std::unique_ptr<Wait> QtDialogs::wait(const QString& text, const QString& title)
{
    return std::make_unique<ProgressWait>(text, title);
}

} // namespace gw
