/*
 * Shows the mail settings for editing, tries them with a test message and saves them. The
 * constructor builds the fields and fills them through setSettings; settings() reads them back,
 * trimmed, for both saving and testing. OK runs accept, which closes the window only when apply
 * has checked and stored everything. A test sends what the fields hold at that moment and saves
 * nothing.
 */
#include "programs/sendmod/setupwindow.h"

#include "programs/sendmod/addresses.h"
#include "programs/sendmod/formcaption.h"
#include "programs/sendmod/passwordstore.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gw::sendmod {


SetupWindow::SetupWindow(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("E-mail Settings"));
    // The widgets are made without a parent; the layouts below hand them to the window, which then
    // deletes them.
    m_name = new QLineEdit;
    m_address = new QLineEdit;
    m_server = new QLineEdit;
    m_port = new QSpinBox;
    // Keeps the port valid by itself, which is why apply has no check for it.
    m_port->setRange(1, 65535);
    m_security = new QComboBox;
    // Each item carries its enum value as data. Reading and selecting go by that data, so the
    // order and wording of the items can change freely.
    m_security->addItem(QStringLiteral("STARTTLS"), int(Security::StartTls));
    m_security->addItem(QStringLiteral("TLS"), int(Security::Tls));
    m_security->addItem(QStringLiteral("None"), int(Security::None));
    m_warning = new QLabel(QStringLiteral("Without security the password and the message cross the network as plain "
                                          "text. Use this only with a server on this computer or your own network."));
    m_warning->setWordWrap(true);
    m_user = new QLineEdit;
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_keyring = new QLabel;
    m_keyring->setWordWrap(true);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_test = new QPushButton(QStringLiteral("Send &Test Message"));

    auto* form = new QFormLayout;
    form->addRow(caption(QStringLiteral("Sender &name:"), m_name), m_name);
    form->addRow(caption(QStringLiteral("Sender &address:"), m_address), m_address);
    form->addRow(caption(QStringLiteral("SMTP &server:"), m_server), m_server);
    form->addRow(caption(QStringLiteral("&Port:"), m_port), m_port);
    form->addRow(caption(QStringLiteral("S&ecurity:"), m_security), m_security);
    form->addRow(QString(), m_warning);
    form->addRow(caption(QStringLiteral("&User name:"), m_user), m_user);
    form->addRow(caption(QStringLiteral("Pass&word:"), m_password), m_password);
    form->addRow(QString(), m_keyring);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(m_test, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_status);
    layout->addStretch(1);
    layout->addWidget(buttons);
    resize(520, 440);

    // Filled in before the signals are connected, so loading is not taken for a choice made by the
    // user.
    setSettings(loadSettings());
    connect(m_security, &QComboBox::currentIndexChanged, this, &SetupWindow::securityChanged);
    connect(m_test, &QPushButton::clicked, this, [this] { sendTestMessage(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &SetupWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

MailSettings SetupWindow::settings() const
{
    MailSettings s;
    s.senderName = m_name->text().trimmed();
    s.senderAddress = m_address->text().trimmed();
    s.server = m_server->text().trimmed();
    s.port = m_port->value();
    s.security = Security(m_security->currentData().toInt());
    s.user = m_user->text().trimmed();
    return s;
}

void SetupWindow::setSettings(const MailSettings& s)
{
    m_name->setText(s.senderName);
    m_address->setText(s.senderAddress);
    m_server->setText(s.server);
    // With signals on, selecting the item would run securityChanged and put in the usual port. The
    // port from the settings is set only after this.
    m_security->blockSignals(true);
    m_security->setCurrentIndex(m_security->findData(int(s.security)));
    m_security->blockSignals(false);
    m_port->setValue(s.port);
    m_user->setText(s.user);
    // Without a user there is no password to look up, but the window must still learn whether a
    // keyring answers. The lookup under "-" serves only to find that out.
    const PasswordAnswer stored = s.user.isEmpty() ? readPassword(QStringLiteral("-"), QStringLiteral("-"))
                                                   : readPassword(s.user, s.server);
    // Remembered for apply, which leaves the keyring alone when none answered here.
    m_keyringThere = stored.keyringAnswered;
    m_password->setText(stored.password);
    m_keyring->setText(m_keyringThere
                           ? QStringLiteral("The password is kept in this computer's keyring.")
                           : QStringLiteral("No keyring answers on this computer, so the password is not kept: it is "
                                            "asked for each time a message is sent, and never written to disk."));
    m_warning->setVisible(s.security == Security::None);
}

QString SetupWindow::warningText() const
{
    // isVisible() would be false as long as the window itself is not shown. isVisibleTo(this)
    // tells whether the warning would appear with the window, so the answer is right before that
    // too.
    return m_warning->isVisibleTo(this) ? m_warning->text() : QString();
}

QString SetupWindow::keyringText() const
{
    return m_keyring->text();
}

QString SetupWindow::statusText() const
{
    return m_status->text();
}

void SetupWindow::securityChanged()
{
    const Security security = Security(m_security->currentData().toInt());
    // Replaces any port, even one typed by hand: with 2525 entered, a change to TLS makes it 465.
    m_port->setValue(MailSettings::usualPort(security));
    m_warning->setVisible(security == Security::None);
}

// The checks come first, so a bad address or name leaves both the file and the keyring as they
// were. The file is written before the keyring is tried: when the keyring refuses, the other
// settings are already saved, and false keeps the window open.
bool SetupWindow::apply()
{
    const MailSettings s = settings();
    if (!validAddress(s.senderAddress)) {
        // An empty field has nothing to quote, so the text then names the field: "The sender
        // address is not an e-mail address."
        m_status->setText(QStringLiteral("%1 is not an e-mail address.").arg(s.senderAddress.isEmpty() ? QStringLiteral("The sender address") : s.senderAddress));
        m_address->setFocus();
        return false;
    }
    if (s.senderName.contains(QLatin1Char('\n')) || s.senderName.contains(QLatin1Char('\r'))) {
        m_status->setText(QStringLiteral("The sender name must stay on one line."));
        return false;
    }
    if (!saveSettings(s)) {
        m_status->setText(QStringLiteral("The settings could not be written to %1.").arg(settingsFile()));
        return false;
    }
    if (m_keyringThere && !s.user.isEmpty()) {
        QString error;
        // Emptying the password field is how a user removes a stored password.
        if (m_password->text().isEmpty())
            forgetPassword(s.user, s.server);
        else if (!storePassword(s.user, s.server, m_password->text(), &error)) {
            m_status->setText(QStringLiteral("The password could not be kept in the keyring: %1").arg(error));
            return false;
        }
    }
    return true;
}

SendResult SetupWindow::sendTestMessage()
{
    const MailSettings s = settings();
    MailMessage message;
    message.from = {s.senderName, s.senderAddress};
    message.to = {{s.senderName, s.senderAddress}};
    message.subject = QStringLiteral("Gigwright test message");
    message.body = QStringLiteral("This message was sent by Gigwright to check the mail settings.");
    m_status->setText(QStringLiteral("Sending a test message to %1...").arg(s.senderAddress));
    // sendMessage does not return until the transfer ends, and no events are handled meanwhile.
    // Painting at once lets the user see the text before the wait.
    m_status->repaint();
    // The password comes from the field, not the keyring, so one just typed can be tried before it
    // is saved. No cancel flag is passed, so the test runs until it succeeds, fails or times out.
    const SendResult result = sendMessage(s, m_password->text(), message);
    m_status->setText(result.ok() ? QStringLiteral("The test message was sent to %1.").arg(s.senderAddress) : result.message);
    return result;
}

void SetupWindow::accept()
{
    if (apply())
        QDialog::accept();
}

} // namespace gw::sendmod
