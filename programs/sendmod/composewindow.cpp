/*
 * Shows one message for writing, checks it and sends it on a worker thread while the window stays
 * responsive. Settings and address book are loaded when the window is made; sending parses the
 * three address fields, checks the message as a whole and hands copies to the worker. The worker
 * reports back through calls queued to the window's thread, which alone touches the widgets. While
 * a message is being sent the window refuses to close, because the worker still uses it and its
 * stop flag. A failed message leaves everything typed for another try, and a sent one adds its
 * addresses to the book and closes the window.
 */
#include "programs/sendmod/composewindow.h"

#include "programs/sendmod/addressbookdialog.h"
#include "programs/sendmod/formcaption.h"
#include "programs/sendmod/passwordstore.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace gw::sendmod {


// The subject and attachment fill in the new message. The mail settings are read once, here, and
// the same copy serves the sender line, the password lookup and sending.
ComposeWindow::ComposeWindow(const QString& attachment, const QString& subject, bool addressBook, QWidget* parent)
    : QDialog(parent), m_settings(loadSettings()), m_attachment(attachment)
{
    setWindowTitle(QStringLiteral("New Message"));
    m_book.load();
    m_to = new QLineEdit;
    m_cc = new QLineEdit;
    m_bcc = new QLineEdit;
    m_subject = new QLineEdit(subject);
    m_body = new QPlainTextEdit;
    m_body->setAccessibleName(QStringLiteral("Message"));
    // Tab moves on to the next control instead of typing a tab into the message, so the keyboard
    // can leave the field.
    m_body->setTabChangesFocus(true);

    auto* form = new QFormLayout;
    auto* from = new QLabel(m_settings.senderAddress.isEmpty()
                                ? QStringLiteral("(not set: open the mail settings)")
                                : displayText({m_settings.senderName, m_settings.senderAddress}));
    from->setAccessibleName(QStringLiteral("From"));
    form->addRow(QStringLiteral("From:"), from);
    const QList<QPair<QString, QLineEdit*>> fields = {
        {QStringLiteral("&To:"), m_to}, {QStringLiteral("&CC:"), m_cc}, {QStringLiteral("&BCC:"), m_bcc}};
    for (const auto& [text, field] : fields) {
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        if (addressBook) {
            // "&To:" becomes "To", which serves the tool tip, the object name "cmdBookTo" and the
            // title of the accepting button in the picker.
            const QString name = QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
            auto* book = new QPushButton(QStringLiteral("..."));
            book->setToolTip(QStringLiteral("Choose %1 addresses from the address book").arg(name));
            book->setAccessibleName(book->toolTip());
            book->setObjectName(QStringLiteral("cmdBook") + name);
            m_bookButtons.append(book);
            row->addWidget(book);
            connect(book, &QPushButton::clicked, this, [this, field, name] { addFromBook(field, name); });
        }
        form->addRow(caption(text, field), row);
    }
    form->addRow(caption(QStringLiteral("&Subject:"), m_subject), m_subject);

    // The attachment: its name and size, openable; a missing file is said here.
    m_attachmentLabel = new QLabel;
    m_attachmentLabel->setAccessibleName(QStringLiteral("Attachment"));
    m_attachmentLabel->setWordWrap(true);
    m_openAttachment = new QPushButton(QStringLiteral("&Open"));
    m_openAttachment->setAccessibleName(QStringLiteral("Open the attachment"));
    auto* attachRow = new QHBoxLayout;
    attachRow->addWidget(m_attachmentLabel, 1);
    attachRow->addWidget(m_openAttachment);
    if (!attachment.isEmpty()) {
        const QFileInfo info(attachment);
        if (info.isFile()) {
            m_attachmentLabel->setText(QStringLiteral("%1 (%2)").arg(info.fileName(), QLocale().formattedDataSize(info.size())));
        } else {
            m_attachmentLabel->setText(QStringLiteral("The attachment %1 is not there: the message can go without it, "
                                                      "or cancel and make it again.").arg(info.fileName()));
            // With the path cleared, send() builds the message without an attachment; the label
            // keeps telling the user why.
            m_attachment.clear();
            m_openAttachment->setEnabled(false);
        }
        form->addRow(QStringLiteral("Attachment:"), attachRow);
    } else {
        m_openAttachment->hide();
        m_attachmentLabel->hide();
    }
    connect(m_openAttachment, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_attachment)); });

    // The password is asked here only where no keyring keeps it; it is never written anywhere.
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordLabel = caption(QStringLiteral("Pass&word:"), m_password);
    // The keyring is asked only when the settings name a user. An answer with an empty password
    // counts as no stored password, so the field below is shown.
    const PasswordAnswer stored = m_settings.user.isEmpty() ? PasswordAnswer{} : readPassword(m_settings.user, m_settings.server);
    m_keyring = stored.keyringAnswered && !stored.password.isEmpty();
    form->addRow(m_passwordLabel, m_password);
    m_password->setToolTip(QStringLiteral("No keyring keeps the password on this computer: it is used for this message only."));
    m_passwordLabel->setVisible(!m_settings.user.isEmpty() && !m_keyring);
    m_password->setVisible(!m_settings.user.isEmpty() && !m_keyring);

    m_progress = new QProgressBar;
    m_progress->setAccessibleName(QStringLiteral("Sending"));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setVisible(false);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_send = new QPushButton(QStringLiteral("&Send"));
    m_send->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(caption(QStringLiteral("&Message:"), m_body));
    layout->addWidget(m_body, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(620, 520);

    connect(m_send, &QPushButton::clicked, this, &ComposeWindow::send);
    connect(m_cancel, &QPushButton::clicked, this, &ComposeWindow::reject);
    m_to->setFocus();
}

QString ComposeWindow::statusText() const
{
    return m_status->text();
}

QString ComposeWindow::attachmentText() const
{
    return m_attachmentLabel->text();
}

void ComposeWindow::showStatus(const QString& text, bool problem)
{
    m_status->setText(text);
    QPalette p = m_status->palette();
    // The normal colour is taken from the window's palette, not the label's, which may still hold
    // the red of an earlier problem.
    p.setColor(QPalette::WindowText, problem ? QColor(0xc0, 0x20, 0x20) : palette().color(QPalette::WindowText));
    m_status->setPalette(p);
}

void ComposeWindow::addFromBook(QLineEdit* field, const QString& name)
{
    AddressBookDialog dialog(m_book, name, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QStringList texts;
    if (!field->text().trimmed().isEmpty())
        texts.append(field->text().trimmed());
    for (const Address& a : dialog.chosen())
        texts.append(displayText(a));
    field->setText(texts.join(QStringLiteral(", ")));
}

void ComposeWindow::send()
{
    // A second call while the worker runs would start another one sharing the same stop flag and
    // progress bar.
    if (m_sending)
        return;
    MailMessage message;
    message.from = {m_settings.senderName, m_settings.senderAddress};
    // The fields are checked in the order they are shown. The first bad entry is named and its
    // field gets the focus, and nothing has been sent or changed by then.
    const QList<QPair<QLineEdit*, QList<Address>*>> fields = {{m_to, &message.to}, {m_cc, &message.cc}, {m_bcc, &message.bcc}};
    for (const auto& [field, list] : fields) {
        const AddressList parsed = parseAddresses(field->text());
        if (!parsed.problem.isEmpty()) {
            showStatus(QStringLiteral("%1 is not an e-mail address.").arg(parsed.problem), true);
            field->setFocus();
            return;
        }
        *list = parsed.addresses;
    }
    message.subject = m_subject->text();
    message.body = m_body->toPlainText();
    message.attachment = m_attachment;
    const QString problem = problemOf(message);
    if (!problem.isEmpty()) {
        showStatus(problem, true);
        return;
    }
    // A password kept by the keyring is read again for each message, as the constructor remembers
    // only that there was one. Otherwise the typed text is used, which is empty when the settings
    // name no user.
    QString password = m_password->text();
    if (m_keyring)
        password = readPassword(m_settings.user, m_settings.server).password;

    m_sending = true;
    // The stop flag is cleared before the worker starts, or a cancel of the previous try would
    // still be set for this one.
    m_stop = false;
    m_send->setEnabled(false);
    m_progress->setVisible(true);
    // A range of 0 to 0 makes the bar show activity without an amount until the first progress
    // report sets a real range.
    m_progress->setRange(0, 0);
    showStatus(QStringLiteral("Sending..."), false);
    // The worker gets its own copies of the settings, password, message and addresses, so it reads
    // none of the window's fields for them. It does use the window for its reports and for the
    // stop flag, so the window must outlive it.
    const MailSettings settings = m_settings;
    QList<Address> used = message.to + message.cc + message.bcc;
    auto* worker = QThread::create([this, settings, password, message, used] {
        const SendResult result = sendMessage(settings, password, message, [this](qint64 sent, qint64 total) {
            QMetaObject::invokeMethod(this, [this, sent, total] {
                // Counting in units of 1024 bytes keeps large sizes within an int. For 10000 bytes
                // the range is 0 to 10 and the last value 9; the added 1 also keeps a small total
                // from giving 0 to 0, the busy display.
                m_progress->setRange(0, int(total / 1024 + 1));
                m_progress->setValue(int(sent / 1024));
            }, Qt::QueuedConnection);
        }, &m_stop);
        QMetaObject::invokeMethod(this, [this, result, used] { done(result, used); }, Qt::QueuedConnection);
    });
    // The thread object has no parent, so it is deleted through its own finished signal once it
    // has ended.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Runs in the window's thread, queued by the worker after sendMessage() returns. The sending state
// is reset before the outcome is looked at, so the window can send again or close in either case.
void ComposeWindow::done(const SendResult& result, const QList<Address>& used)
{
    m_sending = false;
    // The result is stored before the signal goes out, so that whoever receives it can already
    // read the outcome.
    m_result = result;
    m_send->setEnabled(true);
    m_progress->setVisible(false);
    if (!result.ok()) {
        // Everything typed stays, so the user can correct it and send again.
        showStatus(result.message, true);
        emit finished();
        return;
    }
    // CC and BCC addresses are remembered as well as those in To, and only after the message was
    // sent.
    m_book.rememberUsed(used);
    m_book.save();
    showStatus(QStringLiteral("The message was sent."), false);
    emit finished();
    accept();
}

// While a message is being sent, this only asks the worker to stop and leaves the window open.
// done() then reports the outcome, and after a failure a further Cancel closes the window. Closing
// by the title bar comes through here too, as QDialog calls reject() for it.
void ComposeWindow::reject()
{
    if (m_sending) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}

} // namespace gw::sendmod
