#pragma once
// The compose window: To, CC and BCC (with address-book buttons when asked for), the subject, a
// message, the attachment with its name and size, Send and Cancel. A failed send says why and
// keeps the message, so the user can correct it and send again.

#include "programs/sendmod/addressbook.h"
#include "programs/sendmod/mailsettings.h"
#include "programs/sendmod/smtpsender.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace gw::sendmod {

class ComposeWindow : public QDialog {
    Q_OBJECT
public:
    ComposeWindow(const QString& attachment, const QString& subject, bool addressBook, QWidget* parent = nullptr);

    QLineEdit* toField() const { return m_to; }
    QLineEdit* ccField() const { return m_cc; }
    QLineEdit* bccField() const { return m_bcc; }
    QLineEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* bodyField() const { return m_body; }
    QLineEdit* passwordField() const { return m_password; }
    QPushButton* sendButton() const { return m_send; }
    QList<QPushButton*> bookButtons() const { return m_bookButtons; }
    QString statusText() const;
    QString attachmentText() const;
    bool sending() const { return m_sending; }
    const SendResult& lastResult() const { return m_result; }

    // What Send does: check, then send in the background; finished() tells the end.
    void send();
    // Adds the address book's chosen entries to a field.
    void addFromBook(QLineEdit* field, const QString& name);

signals:
    void finished();

protected:
    void reject() override;

private:
    void showStatus(const QString& text, bool problem);
    void done(const SendResult& result, const QList<Address>& used);

    MailSettings m_settings;
    AddressBook m_book;
    QString m_attachment;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_cc = nullptr;
    QLineEdit* m_bcc = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QLabel* m_attachmentLabel = nullptr;
    QPushButton* m_openAttachment = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QPushButton*> m_bookButtons;
    std::atomic<bool> m_stop{false};
    bool m_sending = false;
    bool m_keyring = false;
    SendResult m_result;
};

} // namespace gw::sendmod
