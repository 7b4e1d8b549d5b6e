/*
 * Lets the user choose where the library lives, try out a server, make the schema there and move
 * the library either way. The fields are the only source: composedSetting() turns them into a
 * DatabaseSetting, and the preview, the actions and accept() all go through it. m_moving locks the
 * window during a move, and m_cancel carries the wish to stop into the running move. Nothing but
 * accept() writes the setting to GIGWRIGHT.INI, so a finished move only selects the matching radio
 * button and asks for OK.
 */
#include "shell/server/frmdbserver.h"

#include "core/dialogs.h"
#include "core/windowregistry.h"
#include "shell/inimgr.h"
#include "shell/server/serverwords.h"
#include "store/schema/connectionschema.h"
#include "store/connection/database.h"
#include "store/connection/library.h"
#include "store/move/librarymove.h"
#include "store/connection/ownconnection.h"
#include "store/connection/serverpassword.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gw {

namespace {

const QString kTitle = QStringLiteral("Database Server");

// The encryption choices, in the order the list shows them, with the sslmode each stands for.
struct SslChoice {
    const char* caption;
    const char* mode;
};
// The mode is stored as the item's data and the caption is only shown, so captions can be reworded
// freely. The first entry is also what fill() falls back to for a mode not in the list.
constexpr SslChoice kSslChoices[] = {
    {"When the server offers it", "prefer"},
    {"Always", "require"},
    {"Always, checking the server's certificate authority", "verify-ca"},
    {"Always, checking the server's certificate and name", "verify-full"},
    {"Only when the server insists", "allow"},
    {"Never", "disable"},
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog push buttons are auto-default, and Enter in a field could then press one of
    // these instead of OK.
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

// Begins in lower case because it is set into the middle of the messages' sentences.
QString databaseOn(const DatabaseSetting& s)
{
    return QStringLiteral("the database %1 on %2").arg(s.databaseName, serverPlace(s));
}

} // namespace

frmdbserver::frmdbserver(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmdbserver"));
    setWindowTitle(kTitle);
    // Modal, so that other windows take no input while a move handles events between its rows.
    setModal(true);
    // Asked once: both the note under the password field and accept() go by this answer.
    m_keyring = serverPasswordKeyringAnswers();

    auto* layout = new QVBoxLayout(this);
    auto* where = new QGroupBox(tr("Where the library lives"), this);
    auto* whereLayout = new QVBoxLayout(where);
    m_local = new QRadioButton(tr("On this &computer, in the data folder (gigwright.db)"), where);
    m_local->setObjectName(QStringLiteral("optLocal"));
    m_server = new QRadioButton(tr("On a database se&rver (PostgreSQL), shared by several computers"), where);
    m_server->setObjectName(QStringLiteral("optServer"));
    whereLayout->addWidget(m_local);
    whereLayout->addWidget(m_server);
    layout->addWidget(where);

    auto* address = new QGroupBox(tr("The server"), this);
    auto* form = new QFormLayout(address);
    // The ampersand in a caption makes the shortcut that jumps to the field through the label's
    // buddy. For the accessible name it is taken out along with the colon: "Pass&word:" becomes
    // "Password".
    auto field = [&](const QString& caption, QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        auto* label = new QLabel(caption, address);
        label->setBuddy(w);
        w->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        form->addRow(label, w);
    };
    m_host = new QLineEdit(address);
    m_host->setPlaceholderText(tr("nas.local, 192.168.1.20, or /run/postgresql"));
    m_host->setToolTip(tr("The server's name or address; for a server on this computer, the folder of its socket"));
    field(tr("&Host or socket folder:"), m_host, "txtHost");
    m_port = new QSpinBox(address);
    // setValue() clamps to this range, so the port read back from the box is always one that can
    // exist.
    m_port->setRange(1, 65535);
    field(tr("&Port:"), m_port, "spnPort");
    m_database = new QLineEdit(address);
    field(tr("&Database:"), m_database, "txtDatabase");
    m_user = new QLineEdit(address);
    field(tr("&User:"), m_user, "txtUser");
    m_sslMode = new QComboBox(address);
    for (const SslChoice& c : kSslChoices)
        m_sslMode->addItem(tr(c.caption), QString::fromLatin1(c.mode));
    field(tr("&Encryption (TLS):"), m_sslMode, "cboSslMode");
    m_password = new QLineEdit(address);
    m_password->setEchoMode(QLineEdit::Password);
    field(tr("Pass&word:"), m_password, "txtPassword");
    m_passwordNote = new QLabel(address);
    m_passwordNote->setObjectName(QStringLiteral("lblPasswordNote"));
    m_passwordNote->setWordWrap(true);
    m_passwordNote->setText(m_keyring
                                ? tr("The password is kept in this computer's keyring, never in a file.")
                                : tr("No keyring answers on this computer: the password will be asked at each start "
                                     "and never written."));
    form->addRow(QString(), m_passwordNote);
    layout->addWidget(address);

    auto* actions = new QHBoxLayout;
    m_test = button(this, "cmdTest", tr("&Test Connection"), tr("Connects to the server once and says what it found"));
    m_schema = button(this, "cmdSchema", tr("Create &Schema"),
                      tr("Makes the tables, indexes and delete rules of the library in an empty database"));
    m_toServer = button(this, "cmdToServer", tr("&Move Library to Server"),
                        tr("Copies the library of this computer into the empty server database"));
    m_toLocal = button(this, "cmdToLocal", tr("Move &Library to This Computer"),
                       tr("Copies the server's library into this computer's data folder, keeping the file there"));
    for (QPushButton* b : {m_test, m_schema, m_toServer, m_toLocal})
        actions->addWidget(b);
    layout->addLayout(actions);

    auto* progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgMove"));
    m_progress->setAccessibleName(tr("Progress of the move"));
    // The bar counts in thousandths and not in rows, as row counts are 64-bit and the bar takes an
    // int; runMove() does the scaling.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("lblProgress"));
    m_stop = button(this, "cmdStop", tr("Cancel"), tr("Stops the move; the target is left as it was"));
    m_stop->setAccessibleName(tr("Cancel the move"));
    m_stop->setEnabled(false);
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_progressText);
    progressRow->addWidget(m_stop);
    layout->addLayout(progressRow);

    auto* previewRow = new QFormLayout;
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("lblSetting"));
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preview->setWordWrap(true);
    auto* previewLabel = new QLabel(tr("DATABASE in GIGWRIGHT.INI:"), this);
    previewLabel->setBuddy(m_preview);
    m_preview->setAccessibleName(tr("DATABASE in GIGWRIGHT.INI"));
    previewRow->addRow(previewLabel, m_preview);
    layout->addLayout(previewRow);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOk"));
    m_buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &frmdbserver::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &frmdbserver::reject);
    connect(m_test, &QPushButton::clicked, this, &frmdbserver::cmdtest);
    connect(m_schema, &QPushButton::clicked, this, &frmdbserver::cmdschema);
    connect(m_toServer, &QPushButton::clicked, this, &frmdbserver::cmdtoserver);
    connect(m_toLocal, &QPushButton::clicked, this, &frmdbserver::cmdtolocal);
    connect(m_stop, &QPushButton::clicked, this, &frmdbserver::cmdstop);
    // The two radio buttons exclude each other within their group box, so watching one of them
    // catches a switch in either direction.
    connect(m_local, &QRadioButton::toggled, this, &frmdbserver::refresh);
    for (QLineEdit* e : {m_host, m_database, m_user})
        connect(e, &QLineEdit::textChanged, this, &frmdbserver::refresh);
    connect(m_port, &QSpinBox::valueChanged, this, &frmdbserver::refresh);
    connect(m_sslMode, &QComboBox::currentIndexChanged, this, &frmdbserver::refresh);

    // Has to come last: filling the fields fires the signals connected above, and refresh() then
    // touches nearly every widget made in this constructor.
    fill(librarySetting());
}

void frmdbserver::fill(const DatabaseSetting& s)
{
    m_server->setChecked(s.onServer());
    m_local->setChecked(!s.onServer());
    m_host->setText(s.host);
    m_port->setValue(s.port);
    // With the library on this computer there is no server database to show, so the usual name is
    // proposed.
    m_database->setText(s.onServer() ? s.databaseName : QStringLiteral("gigwright"));
    m_user->setText(s.user);
    // findData() gives -1 for a mode the list does not have; the first entry is then selected. An
    // empty mode is looked up as "prefer".
    const int ssl = m_sslMode->findData(s.sslMode.isEmpty() ? QStringLiteral("prefer") : s.sslMode);
    m_sslMode->setCurrentIndex(ssl >= 0 ? ssl : 0);
    // The kept password is not put into the field, only hinted at. An empty field thus means "use
    // the kept one", which password() and accept() both rely on.
    if (s.onServer() && !readServerPassword(s).password.isEmpty())
        m_password->setPlaceholderText(tr("kept in the keyring"));
    // Called outright because the signals may not do it: with a server setting m_local was never
    // checked, so it does not toggle, and a field given the value it already holds emits nothing.
    refresh();
}

// Derives the state of all the controls from two facts, the chosen place and m_moving, so it can
// be called at any time and as often as needed. The server fields and actions need the server
// choice and no running move; Cancel beside the progress bar is the reverse and works only during
// a move.
void frmdbserver::refresh()
{
    const bool server = m_server->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_host, m_port, m_database, m_user, m_sslMode, m_password,
                                                      m_test, m_schema, m_toServer, m_toLocal})
        w->setEnabled(server && !m_moving);
    m_local->setEnabled(!m_moving);
    m_server->setEnabled(!m_moving);
    m_buttons->setEnabled(!m_moving);
    m_stop->setEnabled(m_moving);
    m_preview->setText(settingPreview());
}

// Gives the setting the fields describe, or false with a sentence for the user in error. The local
// choice is always valid and yields a default DatabaseSetting, whatever the server fields hold.
// For a server the host, database and user are required, checked in that order, and only the first
// gap is reported.
bool frmdbserver::composedSetting(DatabaseSetting* setting, QString* error) const
{
    if (!m_server->isChecked()) {
        *setting = DatabaseSetting();
        return true;
    }
    DatabaseSetting s;
    s.backend = Backend::PostgreSQL;
    // Trimmed before the checks, so a field of blanks counts as empty.
    s.host = m_host->text().trimmed();
    s.port = m_port->value();
    s.databaseName = m_database->text().trimmed();
    s.user = m_user->text().trimmed();
    // Takes the sslmode word from the item's data, not the caption.
    s.sslMode = m_sslMode->currentData().toString();
    if (s.host.isEmpty()) {
        *error = QStringLiteral("Type the server's name or address, or the folder of its socket.");
        return false;
    }
    if (s.databaseName.isEmpty()) {
        *error = QStringLiteral("Type the name of the database on the server.");
        return false;
    }
    if (s.user.isEmpty()) {
        *error = QStringLiteral("Type the user the program connects as.");
        return false;
    }
    // The text written, read back: what the program reads at its next start.
    return parseDatabaseSetting(databaseSettingText(s), setting, error);
}

// While the fields are incomplete the preview shows what is still needed instead of a setting, so
// the user sees it before pressing anything.
QString frmdbserver::settingPreview() const
{
    DatabaseSetting s;
    QString error;
    if (!composedSetting(&s, &error))
        return error;
    return s.onServer() ? databaseSettingText(s) : tr("(empty: the library in the data folder)");
}

// A typed password wins over the kept one, so a new password can be tested or used for a move
// before OK stores it. The lookup goes by the setting passed in, that is by the fields as they
// stand now.
QString frmdbserver::password(const DatabaseSetting& setting) const
{
    if (!m_password->text().isEmpty())
        return m_password->text();
    return readServerPassword(setting).password;
}

void frmdbserver::say(const QString& text, bool problem)
{
    messagebox(text, kTitle, problem ? MsgIcon::Exclamation : MsgIcon::Information, MsgButtons::Ok);
}

// When this returns false the user has already been told why, so callers just return.
bool frmdbserver::settingOrSay(DatabaseSetting* setting)
{
    QString error;
    if (composedSetting(setting, &error))
        return true;
    say(error, true);
    return false;
}

void frmdbserver::cmdtest()
{
    DatabaseSetting s;
    if (!settingOrSay(&s))
        return;
    // Probes with the values in the fields, saved or not.
    const ServerProbe probe = probeServer(s, password(s));
    if (!probe.connected) {
        say(QStringLiteral("Could not connect. ")
                + (probe.wantsPassword ? passwordWantedText(s) : plainConnectionFailure(s, probe.failure)),
            true);
        return;
    }
    // The order of the cases matters: a table with rows means a library, and only without one does
    // probe.empty tell a bare structure from a database with nothing in it.
    QString holds;
    if (!probe.tableWithRows.isEmpty())
        holds = QStringLiteral("It holds a library.");
    else if (!probe.empty)
        holds = QStringLiteral("It holds the structure of a library, with no rows yet.");
    else
        holds = QStringLiteral("It is empty: create the schema there, or move the library there.");
    say(QStringLiteral("Connected to PostgreSQL %1 at %2. ").arg(probe.version, serverPlace(s))
            + QStringLiteral("The database %1: ").arg(s.databaseName) + holds,
        false);
}

void frmdbserver::cmdschema()
{
    DatabaseSetting s;
    if (!settingOrSay(&s))
        return;
    OwnConnection c;
    QString error;
    if (!c.openServer(s, password(s), &error)) {
        say(QStringLiteral("Could not connect. ") + plainConnectionFailure(s, error), true);
        return;
    }
    // Looked at before anything is made: a database with rows is refused, while one whose tables
    // are all empty goes on to createSchemaOn().
    const LibraryContents contents = libraryContentsOn(c.db());
    if (!contents.tableWithRows.isEmpty()) {
        say(QStringLiteral("The database %1 already holds a library; nothing was changed.").arg(s.databaseName), true);
        return;
    }
    if (!createSchemaOn(c.db(), &error)) {
        say(QStringLiteral("The schema could not be made: ") + error, true);
        return;
    }
    say(QStringLiteral("The schema of the library was made in %1.").arg(databaseOn(s)), false);
}

void frmdbserver::cmdtoserver()
{
    runMove(true);
}

void frmdbserver::cmdtolocal()
{
    runMove(false);
}

// Only raises the flag. The click arrives while runMove() is still on the stack, through the
// processEvents() call in its progress callback, so the move has to come to its end by itself.
void frmdbserver::cmdstop()
{
    m_cancel = true;
}

// Runs one move from start to end on the GUI thread. The setting is taken from the fields before
// they are locked, and the lock is lifted before the result is told. For a move to the server the
// file is the source; for the other direction the same two places change roles.
void frmdbserver::runMove(bool toServer)
{
    DatabaseSetting s;
    if (!settingOrSay(&s))
        return;
    // Cleared for each run, or a stop asked for in an earlier move would still stand in this one.
    m_cancel = false;
    m_moving = true;
    m_progress->setValue(0);
    refresh();
    MoveControl control;
    // The move gets the flag's address and not its value, so that a press of Cancel during the
    // copy can be seen there.
    control.cancel = &m_cancel;
    control.progress = [this](qint64 done, qint64 total) {
        // Multiplied in 64 bits before the division, which would otherwise round down to 0 until
        // the end: 3 of 8 rows gives 3000 / 8 = 375 of 1000. A total of 0 shows an empty bar
        // instead of dividing by zero.
        m_progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
        m_progressText->setText(tr("%1 of %2 rows").arg(done).arg(total));
        // Lets the Cancel button be pressed while the rows are copied.
        QCoreApplication::processEvents();
    };
    const MoveResult r = toServer ? moveLibraryToServer(databasePath(), s, password(s), control)
                                  : moveLibraryToFile(s, password(s), databasePath(), control);
    // Unlocked before the message, so that the OK button the message speaks of works once it is
    // closed.
    m_moving = false;
    refresh();
    sayMoveResult(toServer, s, r);
}

// Tells the outcome and, after a successful move, selects the place the library went to. The
// program's own setting is still the old one at this point; it changes only when the user presses
// OK and accept() writes it.
void frmdbserver::sayMoveResult(bool toServer, const DatabaseSetting& s, const MoveResult& r)
{
    switch (r.outcome) {
    case MoveOutcome::Moved:
        if (toServer) {
            say(QStringLiteral("The library was moved to %1: %2 rows. The library on this computer stays as it "
                               "was. Press OK to make the program use the server.")
                    .arg(databaseOn(s))
                    .arg(r.rows),
                false);
            m_server->setChecked(true);
        } else {
            QString text = QStringLiteral("The library was copied from %1 into this computer's data folder: %2 rows.")
                               .arg(databaseOn(s))
                               .arg(r.rows);
            if (!r.keptFile.isEmpty())
                text += QStringLiteral(" The file that was there is kept as %1.").arg(QDir::toNativeSeparators(r.keptFile));
            say(text + QStringLiteral(" Press OK to make the program use it."), false);
            m_local->setChecked(true);
        }
        break;
    // Stopping was the user's own wish, so it is told as information and not as a problem.
    case MoveOutcome::Cancelled: say(r.message, false); break;
    case MoveOutcome::TargetNotEmpty: say(r.message, true); break;
    case MoveOutcome::Failed: {
        // Connection failures are known only by how the message begins, so these two beginnings
        // must stay in step with the wording the move uses. Other messages are shown as they are.
        const bool connecting = r.message.startsWith(QLatin1String("Could not connect"))
                                || r.message.startsWith(QLatin1String("The PostgreSQL driver"));
        say(QStringLiteral("The library could not be moved. ")
                + (connecting ? plainConnectionFailure(s, r.message) : r.message),
            true);
        break;
    }
    }
}

// Stores the password first and the setting second, then closes. A keyring that fails is reported
// but does not hold things up, as the password can be asked for at start; a setting that cannot be
// written keeps the window open.
void frmdbserver::accept()
{
    if (m_moving)
        return;
    DatabaseSetting s;
    if (!settingOrSay(&s))
        return;
    // An empty field leaves the kept password alone, and without a keyring nothing is stored.
    if (s.onServer() && !m_password->text().isEmpty() && m_keyring) {
        QString error;
        if (!storeServerPassword(s, m_password->text(), &error)) {
            say(QStringLiteral("The keyring did not keep the password (%1); it will be asked at each start.").arg(error),
                true);
        }
    }
    // A missing settings object and a result of 0 or less both count as not written.
    if (!oini() || oini()->SetValue(databaseSettingSection(), databaseSettingKey(), databaseSettingText(s)) <= 0) {
        say(QStringLiteral("GIGWRIGHT.INI could not be written; the setting is unchanged."), true);
        return;
    }
    // Pressing OK with the setting unchanged closes the window without this message.
    if (!(s == librarySetting())) {
        const QString where = s.onServer() ? databaseOn(s) : QStringLiteral("this computer's data folder");
        say(QStringLiteral("The program uses the library in %1 from its next start. Close the program and start it "
                           "again.")
                .arg(where),
            false);
    }
    QDialog::accept();
}

void frmdbserver::reject()
{
    // Esc or the close box during a move stop the move; the window stays until it has stopped.
    if (m_moving) {
        m_cancel = true;
        return;
    }
    QDialog::reject();
}

void registerServerWindow()
{
    // The registry makes the window by this name; the extra arguments are ignored, as the dialog
    // reads its start values from librarySetting().
    registerWindow(QStringLiteral("frmdbserver"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmdbserver(parent);
    });
}

} // namespace gw
