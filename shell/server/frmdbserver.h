#pragma once
// The Database Server window: where the library lives (this computer's data folder, or a
// PostgreSQL server), the server's address and password, testing the connection, making the
// library's structure in an empty database, and moving the library to the server and back with a
// progress bar and Cancel. OK writes the DATABASE setting; the program uses the library it names
// from its next start.

#include "store/connection/databasesetting.h"

#include <QDialog>

#include <atomic>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace gw {

struct MoveResult;

class frmdbserver : public QDialog {
    Q_OBJECT
public:
    explicit frmdbserver(QWidget* parent = nullptr);

    // The setting the fields describe; false with the reason when they describe none.
    bool composedSetting(DatabaseSetting* setting, QString* error) const;
    // The DATABASE text OK would write ("" for this computer; the reason when invalid).
    QString settingPreview() const;
    bool moving() const { return m_moving; }

public slots:
    void cmdtest();
    void cmdschema();
    void cmdtoserver();
    void cmdtolocal();
    void cmdstop();
    void accept() override;
    void reject() override;

private:
    void fill(const DatabaseSetting& setting);
    void refresh();
    QString password(const DatabaseSetting& setting) const;
    // The setting of the fields, or a message box saying why there is none.
    bool settingOrSay(DatabaseSetting* setting);
    void runMove(bool toServer);
    void sayMoveResult(bool toServer, const DatabaseSetting& setting, const MoveResult& result);
    void say(const QString& text, bool problem);

    QRadioButton* m_local;
    QRadioButton* m_server;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_database;
    QLineEdit* m_user;
    QComboBox* m_sslMode;
    QLineEdit* m_password;
    QLabel* m_passwordNote;
    QLabel* m_preview;
    QPushButton* m_test;
    QPushButton* m_schema;
    QPushButton* m_toServer;
    QPushButton* m_toLocal;
    QProgressBar* m_progress;
    QLabel* m_progressText;
    QPushButton* m_stop;
    QDialogButtonBox* m_buttons;
    bool m_keyring = false;
    bool m_moving = false;
    std::atomic<bool> m_cancel{false};
};

// Registers the window under the name "frmdbserver".
void registerServerWindow();

} // namespace gw
