#pragma once
// The mail settings window: sender, server, port, security, user name and password, and a test
// message to the sender's own address. OK writes the settings file; the password goes only to
// the keyring, and where there is none the window says it will be asked for when sending.

#include "programs/sendmod/mailsettings.h"
#include "programs/sendmod/smtpsender.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;

namespace gw::sendmod {

class SetupWindow : public QDialog {
    Q_OBJECT
public:
    explicit SetupWindow(QWidget* parent = nullptr);

    MailSettings settings() const;
    void setSettings(const MailSettings& settings);
    QLineEdit* passwordField() const { return m_password; }
    QComboBox* securityBox() const { return m_security; }
    QString warningText() const;
    QString keyringText() const;
    QString statusText() const;
    // Saves the settings (and the password into the keyring); false with the reason shown.
    bool apply();
    // Sends a short message to the sender's own address with the settings as they stand.
    SendResult sendTestMessage();

    void accept() override;

private:
    void securityChanged();

    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_server = nullptr;
    QSpinBox* m_port = nullptr;
    QComboBox* m_security = nullptr;
    QLabel* m_warning = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_keyring = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_test = nullptr;
    bool m_keyringThere = false;
};

} // namespace gw::sendmod
