// The e-mail program: its command line, address checks, the message it builds, and sending to a
// real mail server on 127.0.0.1 started by the test, with each way a send can fail.

#include "programs/sendmod/addressbook.h"
#include "programs/sendmod/addressbookdialog.h"
#include "programs/sendmod/addresses.h"
#include "programs/sendmod/commandline.h"
#include "programs/sendmod/composewindow.h"
#include "programs/sendmod/mailmessage.h"
#include "programs/sendmod/passwordstore.h"
#include "programs/sendmod/setupwindow.h"
#include "programs/sendmod/smtpsender.h"
#include "core/scripteddialogs.h"
#include "support/screenshots.h"
#include "support/workfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace gw::sendmod;

namespace {

// Tests the mail program from the inside: tables of inputs for the command line and the addresses,
// a hand-built message for the headers, and the real windows driven through their fields. Sent
// mail goes to a Python server that stores each message and its envelope as files, which the tests
// read back and have decoded by a second Python script. The tests that open windows first set up a
// work folder, switch the keyring off and install scripted dialogs, and where mail is sent they
// save settings before building the window.
const QString kPython = QStringLiteral("/usr/bin/python3");

QString script(const char* name)
{
    return gwtest::sourceDir() + QStringLiteral("/tests/programs/") + QString::fromLatin1(name);
}

// The test's own mail server, stopped at the end.
class MailServer {
public:
    // Starts the server with its storage folder and the login it accepts, then takes the port from
    // the first line it prints. If nothing comes within 20 seconds the port stays 0, which the
    // tests catch with ASSERT_GT before they send.
    MailServer()
    {
        m_process.start(kPython, {script("smtpserver.py"), m_folder.path(), "band", "s3cret-Pässwort"});
        if (m_process.waitForReadyRead(20000))
            m_port = QString::fromUtf8(m_process.readLine()).trimmed().toInt();
    }
    // Asks the server to end, forces it after three seconds, and waits once more so that the
    // process is gone before its QProcess is destroyed.
    ~MailServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished();
    }
    int port() const { return m_port; }
    // One .eml file stands for one message taken in, so the size of this list tells how many were
    // delivered.
    QStringList messages() const { return QDir(m_folder.path()).entryList({"*.eml"}, QDir::Files, QDir::Name); }
    // What the server was told during delivery: the sender and every recipient, BCC included.
    // Numbers start at 1, as in message1.json. Text that is not a JSON object gives an empty
    // object, so the checks on its fields fail rather than crash.
    QJsonObject envelope(int n) const
    {
        return QJsonDocument::fromJson(gwtest::readAll(m_folder.filePath(QStringLiteral("message%1.json").arg(n)))).object();
    }
    // What a reader of the mail would see, taken apart by Python and not by the program's own
    // code, so an encoding mistake cannot cancel itself out.
    QJsonObject decoded(int n) const
    {
        QProcess p;
        p.start(kPython, {script("decodemail.py"), m_folder.filePath(QStringLiteral("message%1.eml").arg(n))});
        p.waitForFinished(20000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private:
    // Declared before the process, so it is destroyed after it: the folder is still there for as
    // long as the server runs.
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

// Settings that fit MailServer: the same user name and no encryption. The password is left out, so
// tests that log in type it into the window; the port is a parameter because some tests need one
// that is closed or merely shown.
MailSettings localSettings(int port)
{
    MailSettings s;
    s.senderName = QStringLiteral("The Lantern Club Band");
    s.senderAddress = QStringLiteral("band@example.org");
    s.server = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = Security::None;
    s.user = QStringLiteral("band");
    return s;
}

// A port on 127.0.0.1 where nothing listens: one the system just handed out and took back.
int closedPort()
{
    QProcess p;
    // Binding to port 0 lets the system choose a free port, and getsockname tells which one it
    // was. The script does not listen on it, and the socket closes when the script ends.
    p.start(kPython, {"-c", "import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])"});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
}

// Keeps the keyring switched off for one scope, also when an assertion leaves the test early. The
// end sets it back to enabled whatever it was before, so these guards are not meant to be nested.
struct NoKeyring {
    NoKeyring() { setKeyringDisabled(true); }
    ~NoKeyring() { setKeyringDisabled(false); }
};

} // namespace

TEST(SendmodCommandLine, FollowsTheDocumentedRules)
{
    struct Case {
        QStringList args;
        QString problem;  // "" when accepted
        QString subject;
        bool addressBook = false;
    };
    // Options may come in any order, but their names are case-sensitive. The word after an option
    // is its value even when it starts with dashes, as "--- Friday ---" does, and quotes or shell
    // characters come through unchanged. An empty subject counts as a value, while --subject as
    // the last word is an error.
    const Case cases[] = {
        {{"--run", "frmsendnew", "--attachment", "/t/a b.pdf", "--subject", "Setlist attached: Friday", "--address-book", "true"},
         "", "Setlist attached: Friday", true},
        {{"--address-book", "false", "--subject", "x", "--run", "frmsendnew"}, "", "x", false},
        {{"--run", "frmsendnew", "--subject", "--- Friday ---", "--address-book", "true"}, "", "--- Friday ---", true},
        {{"--run", "frmsendnew", "--subject", "", "--address-book", "false"}, "", "", false},
        {{"--run", "frmsendnew", "--subject", "a\"b' & c; $(rm -rf ~) `x`", "--address-book", "false"}, "",
         "a\"b' & c; $(rm -rf ~) `x`", false},
        {{"--run", "frmsendsetup"}, "", "", false},
        {{"--run", "frmsendnew", "--to", "x@example.org"}, "Unknown argument: --to", "", false},
        {{"--RUN", "frmsendnew"}, "Unknown argument: --RUN", "", false},
        {{"--run", "frmsendnew", "--subject"}, "--subject needs a value.", "", false},
        {{"--run", "frmsendnew", "--run", "frmsendsetup"}, "--run is given more than once.", "", false},
        {{"--run", "frmother"}, "--run takes frmsendnew or frmsendsetup, not frmother.", "", false},
        {{"--run", "frmsendnew", "--address-book", "yes"}, "--address-book takes true or false, not yes.", "", false},
        {{"--subject", "x"}, "--run is missing: say which window to open.", "", false},
        {{"--run", "frmsendsetup", "--subject", "x"}, "The mail settings window takes no other arguments.", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Command command = parseCommand(c.args);
        EXPECT_EQ(command.problem, c.problem);
        // For refused arguments only the problem is compared; what the other fields hold then is
        // left open.
        if (c.problem.isEmpty()) {
            EXPECT_EQ(command.subject, c.subject);
            EXPECT_EQ(command.addressBook, c.addressBook);
        }
    }
    // The table has no column for the attachment, so its path, with a space in it, is checked
    // here.
    EXPECT_EQ(parseCommand({"--run", "frmsendnew", "--attachment", "/t/a b.pdf"}).attachment, "/t/a b.pdf");
}

TEST(SendmodAddresses, AreCheckedBeforeSending)
{
    struct Case {
        QString text;
        QStringList addresses;  // empty: refused
        QString problem;
    };
    const Case cases[] = {
        {"dana@example.org", {"dana@example.org"}, ""},
        {"Dana Reyes <dana@example.org>", {"dana@example.org"}, ""},
        {"\"Reyes, Dana\" <dana@example.org>; sam.o'neil+gigs@mail.example.co.uk, x@[192.0.2.1]",
         {"dana@example.org", "sam.o'neil+gigs@mail.example.co.uk", "x@[192.0.2.1]"}, ""},
        {"\"a b\"@example.org", {"\"a b\"@example.org"}, ""},
        {"dana@", {}, "dana@"},
        {"@example.org", {}, "@example.org"},
        {"dana example.org", {}, "dana example.org"},
        {"dana@example..org", {}, "dana@example..org"},
        {"ok@example.org, Name <bad>", {}, "Name <bad>"},
        {"dana@-example.org", {}, "dana@-example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const AddressList list = parseAddresses(c.text);
        EXPECT_EQ(list.problem, c.problem);
        QStringList got;
        for (const Address& a : list.addresses)
            got.append(a.address);
        if (c.problem.isEmpty()) {
            EXPECT_EQ(got, c.addresses);
        }
    }
    // The quotes that protect the comma are not part of the name. value(0) returns an empty entry
    // if parsing gave none, so the check fails without reading past the list.
    EXPECT_EQ(parseAddresses("\"Reyes, Dana\" <dana@example.org>").addresses.value(0).name, "Reyes, Dana");
    // A name can never carry a line break into a header.
    EXPECT_FALSE(parseAddresses("Dana\r\nBcc: x@example.org <dana@example.org>").problem.isEmpty());
}

TEST(SendmodMessage, NothingFromTheValuesCanAddAHeaderOrARecipient)
{
    MailMessage m;
    m.from = {"Band", "band@example.org"};
    m.to = {{"", "dana@example.org"}};
    m.bcc = {{"", "hidden@example.org"}};
    m.subject = "Friday\r\nBcc: x@example.org";
    EXPECT_EQ(problemOf(m), "The subject and names must stay on one line.");
    // Even rendered anyway, the line break never reaches the header block.
    const QByteArray bytes = render(m);
    // This covers two things at once: the line break in the subject must not start a header, and
    // the real BCC recipient must not be written into one.
    EXPECT_FALSE(bytes.contains("\r\nBcc:"));
    // The hidden address is still a recipient, so it reaches the server through the envelope and
    // not through the message text.
    EXPECT_EQ(recipients(m), QStringList({"dana@example.org", "hidden@example.org"}));
    m.subject = "ok";
    // The subject was put right first, so only the name can cause the problem now. A bare line
    // feed must be refused just like the CR LF above.
    m.from.name = "Band\nX-Evil: 1";
    EXPECT_EQ(problemOf(m), "The subject and names must stay on one line.");
}

TEST(SendmodSending, AMessageArrivesAsGivenWithItsAttachmentAndItsSubjectInAnyScript)
{
    MailServer server;
    ASSERT_GT(server.port(), 0);
    gwtest::WorkFolder work;
    NoKeyring noKeyring;
    gw::ScopedScriptedDialogs dialogs;
    ASSERT_TRUE(saveSettings(localSettings(server.port())));
    // Random bytes after the nine-byte header make 20009 in all, with line ends, zeros and values
    // above 127 to be expected among them. They survive only if the attachment is encoded and not
    // sent as text.
    QByteArray pdf = "%PDF-1.4\n";
    for (int i = 0; i < 20000; ++i)
        pdf += char(QRandomGenerator::global()->bounded(256));
    gwtest::writeAll(work.file("Setlist Friday.pdf"), pdf);
    const QString subject = QStringLiteral("Сет-лист на пятницу: «Lantern Club» 🎸");

    ComposeWindow window(work.file("Setlist Friday.pdf"), subject, true);
    window.show();
    // The last constructor argument turns the address book on, which gives three buttons; with
    // false there are none, as a later test checks.
    EXPECT_EQ(window.bookButtons().size(), 3);
    EXPECT_TRUE(window.attachmentText().startsWith("Setlist Friday.pdf ("));
    window.toField()->setText("Dana Reyes <dana@example.org>, sam@example.org");
    // The comma belongs to the name, so the quotes are needed here and must still be there in the
    // CC header that arrives.
    window.ccField()->setText("\"Ortiz, Lee\" <lee@example.org>");
    window.bccField()->setText("manager@example.org");
    window.bodyField()->setPlainText("Here is Friday's set list.\nSee you at eight.");
    // isVisibleTo asks whether the field would show along with the window, so the answer does not
    // depend on what is on the screen. With the keyring off, the password has to be typed here.
    ASSERT_TRUE(window.passwordField()->isVisibleTo(&window));
    window.passwordField()->setText("s3cret-Pässwort");
    // The spy must exist before send. wait runs the event loop and counts only signals that come
    // after it starts, so this also relies on send returning before the result is known.
    QSignalSpy finished(&window, &ComposeWindow::finished);
    window.send();
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(window.lastResult().ok()) << window.lastResult().message.toStdString();

    ASSERT_EQ(server.messages().size(), 1);
    const QJsonObject envelope = server.envelope(1);
    EXPECT_EQ(envelope["from"].toString(), "band@example.org");
    QStringList to;
    for (const QJsonValue& v : envelope["to"].toArray())
        to.append(v.toString());
    // The envelope lists To, then CC, then BCC, as bare addresses without names.
    EXPECT_EQ(to, QStringList({"dana@example.org", "sam@example.org", "lee@example.org", "manager@example.org"}));
    const QJsonObject mail = server.decoded(1);
    EXPECT_EQ(mail["subject"].toString(), subject);
    EXPECT_EQ(mail["to"].toString(), "Dana Reyes <dana@example.org>, sam@example.org");
    EXPECT_EQ(mail["cc"].toString(), "\"Ortiz, Lee\" <lee@example.org>");
    // The BCC address was in the envelope above, yet the message itself must not show that there
    // was one.
    EXPECT_FALSE(mail["bcc_header"].toBool());
    EXPECT_FALSE(mail["date"].toString().isEmpty());
    // The part after the @ matches the domain of the sender address in localSettings.
    EXPECT_TRUE(mail["message_id"].toString().endsWith("@example.org>"));
    // The Cyrillic subject with its emoji has to be encoded for this to hold.
    EXPECT_TRUE(mail["ascii"].toBool());
    // 998 characters, not counting CR LF, is the longest line the mail standard allows, so the
    // attachment cannot travel as one long line.
    EXPECT_LE(mail["longest_line"].toInt(), 998);
    // The text travels with the line ends of mail (CR LF).
    EXPECT_EQ(mail["body"].toString().trimmed(), QStringLiteral("Here is Friday's set list.\r\nSee you at eight."));
    const QJsonArray attachments = mail["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "Setlist Friday.pdf");
    EXPECT_EQ(attachments[0].toObject()["type"].toString(), "application/pdf");
    // Equal hashes show that the attachment came through byte for byte.
    EXPECT_EQ(attachments[0].toObject()["sha256"].toString(),
              QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()));

    // The addresses used are offered next time.
    AddressBook book;
    // A separate book loaded from storage is asked, so the window must have saved its entries by
    // now and not just remembered them.
    ASSERT_TRUE(book.load());
    EXPECT_EQ(book.search("lee").value(0).name, "Ortiz, Lee");
    // One entry for each of the four recipients, BCC included; the sender is not added.
    EXPECT_EQ(book.entries().size(), 4);

    // The password is in no file of the working folder or the home folder's settings.
    QStringList places = {work.path(), QDir::homePath() + "/.config", QDir::homePath() + "/.local/share"};
    for (const QString& place : places) {
        // Hidden files are included, since settings are often kept in them. Only the plain ASCII
        // start of the password is searched for, so it is found whether a file is in UTF-8 or
        // Latin-1.
        QDirIterator it(place, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Files of 20 MiB or more are skipped, because readAll would load them whole.
            if (QFileInfo(file).size() < 20 * 1024 * 1024) {
                EXPECT_FALSE(gwtest::readAll(file).contains("s3cret-P")) << file.toStdString();
            }
        }
    }
}

TEST(SendmodSending, EachFailureSaysWhyAndKeepsTheMessage)
{
    MailServer server;
    ASSERT_GT(server.port(), 0);
    gwtest::WorkFolder work;
    NoKeyring noKeyring;
    gw::ScopedScriptedDialogs dialogs;
    struct Case {
        const char* name;
        int port;
        QString password;
        QString to;
        SendResult::Failure failure;
        QString message;
    };
    // Looked up once, because the same number goes into the settings and into the expected
    // message.
    const int closed = closedPort();
    // The three failures come at different stages: connecting, logging in and naming recipients.
    // The last case mixes a good address with a refused one and expects that neither gets the
    // mail.
    const Case cases[] = {
        {"wrong password", server.port(), "wrong", "dana@example.org", SendResult::Failure::Login,
         "The mail server did not accept the user name or password. Check them in the mail settings."},
        {"server not there", closed, "s3cret-Pässwort", "dana@example.org", SendResult::Failure::Unreachable,
         QStringLiteral("The mail server 127.0.0.1:%1 could not be reached. Check the server name and port, and that "
                        "this computer is online.").arg(closed)},
        {"refused recipient", server.port(), "s3cret-Pässwort", "dana@example.org, nobody@example.org",
         SendResult::Failure::Recipient, "The mail server refused a recipient. Check the addresses in To, CC and BCC."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port differs between cases, so the settings are saved anew before each window is
        // built.
        ASSERT_TRUE(saveSettings(localSettings(c.port)));
        ComposeWindow window({}, "Friday", false);
        window.toField()->setText(c.to);
        window.bodyField()->setPlainText("Kept");
        window.passwordField()->setText(c.password);
        QSignalSpy finished(&window, &ComposeWindow::finished);
        window.send();
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_EQ(window.lastResult().failure, c.failure) << window.lastResult().serverAnswer.toStdString();
        EXPECT_EQ(window.statusText(), c.message);
        // After a failure the fields keep their text and the Send button works again, so the user
        // can correct the cause and retry without typing the message a second time.
        EXPECT_EQ(window.toField()->text(), c.to);
        EXPECT_EQ(window.bodyField()->toPlainText(), "Kept");
        EXPECT_TRUE(window.sendButton()->isEnabled());
    }
    // Checked once after all the cases, so it also shows that the good address in the
    // refused-recipient case received nothing.
    EXPECT_TRUE(server.messages().isEmpty());
}

TEST(SendmodWindows, ComposeChecksAddressesAndAMissingAttachmentIsSaid)
{
    gwtest::WorkFolder work;
    NoKeyring noKeyring;
    gw::ScopedScriptedDialogs dialogs;
    // The file was not created in the work folder, so the window has to notice on opening, before
    // anyone tries to send.
    ComposeWindow window(work.file("gone.pdf"), "Friday", false);
    EXPECT_TRUE(window.bookButtons().isEmpty());
    EXPECT_TRUE(window.attachmentText().startsWith("The attachment gone.pdf is not there"));
    window.toField()->setText("dana@example.org; not an address");
    // No spy or wait is needed: the bad address must stop send before it starts anything, so the
    // status text is there at once. It names only the second entry, because the first is valid.
    window.send();
    EXPECT_EQ(window.statusText(), "not an address is not an e-mail address.");
    EXPECT_FALSE(window.sending());
}

TEST(SendmodWindows, SettingsKeepNoPasswordWithoutAKeyringAndWarnWithoutSecurity)
{
    gwtest::WorkFolder work;
    NoKeyring noKeyring;
    gw::ScopedScriptedDialogs dialogs;
    SetupWindow window;
    window.show();
    EXPECT_TRUE(window.keyringText().startsWith("No keyring answers on this computer"));
    MailSettings s = localSettings(2525);
    s.security = Security::StartTls;
    window.setSettings(s);
    EXPECT_TRUE(window.warningText().isEmpty());
    // Choosing by text keeps the test independent of the order in the box. The change must bring
    // up the warning and also put the port for the new choice in place: 2525 from the settings
    // becomes 25.
    window.securityBox()->setCurrentIndex(window.securityBox()->findText("None"));
    EXPECT_TRUE(window.warningText().startsWith("Without security the password"));
    EXPECT_EQ(window.settings().port, 25);
    window.passwordField()->setText("never-on-disk-42");
    // Saving succeeds without a keyring. The password is simply not stored, which the search of
    // the settings file and then of the whole work folder confirms.
    ASSERT_TRUE(window.apply());
    const MailSettings read = loadSettings();
    EXPECT_EQ(read.server, "127.0.0.1");
    EXPECT_EQ(read.security, Security::None);
    EXPECT_EQ(read.user, "band");
    EXPECT_FALSE(gwtest::readAll(settingsFile()).contains("never-on-disk-42"));
    QDirIterator it(work.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(gwtest::readAll(it.next()).contains("never-on-disk-42"));
    // A sender address that is not one is refused.
    s.senderAddress = "band at example.org";
    // These settings still have STARTTLS and port 2525, and differ from the first set only in the
    // sender address, so that is what apply must refuse.
    window.setSettings(s);
    EXPECT_FALSE(window.apply());
    EXPECT_EQ(window.statusText(), "band at example.org is not an e-mail address.");
}

TEST(SendmodWindows, Pictures)
{
    gwtest::WorkFolder work;
    NoKeyring noKeyring;
    gw::ScopedScriptedDialogs dialogs;
    ASSERT_TRUE(saveSettings(localSettings(587)));
    gwtest::writeAll(work.file("Setlist Friday at the Harbour Inn.pdf"), QByteArray(48000, 'x'));
    // The book is saved before the windows are built. One entry has no name, so the pictures also
    // show how a bare address is listed.
    AddressBook book;
    book.put({"Dana Reyes", "dana@example.org"});
    book.put({"Lee Ortiz", "lee@example.org"});
    book.put({"", "venue@harbour-inn.example"});
    ASSERT_TRUE(book.save());
    ComposeWindow compose(work.file("Setlist Friday at the Harbour Inn.pdf"), "Setlist attached: Friday at the Harbour Inn", true);
    compose.toField()->setText("Dana Reyes <dana@example.org>");
    compose.bodyField()->setPlainText("Hi all,\n\nhere is Friday's set list.\n");
    SetupWindow setup;
    // The casts give both windows the common type that the list in the loop needs.
    for (QWidget* window : {static_cast<QWidget*>(&compose), static_cast<QWidget*>(&setup)}) {
        window->show();
        // Lets the pending show and layout events run, so that the clipping check and the pictures
        // see the final sizes.
        QApplication::processEvents();
        gwtest::expectNothingClipped(*window, gwtest::ClipCheck::WidthOnly);
        // Kept so that the dark palette is derived from the original one each time and the window
        // can be put back afterwards. Two palettes at two pixel ratios make four pictures per
        // window.
        const QPalette light = window->palette();
        const QString name = window == &compose ? "sendmod-compose" : "sendmod-settings";
        for (bool dark : {false, true}) {
            window->setPalette(dark ? gwtest::darkVariant(light) : light);
            for (int ratio : {1, 2})
                gwtest::shoot(*window, name + (dark ? "-dark" : ""), ratio);
        }
        window->setPalette(light);
    }
    // The address book as the To button opens it, over the compose window.
    AddressBook shared;
    // Reads back the three entries stored by book.save() above, which is the count the list shows
    // before a search.
    ASSERT_TRUE(shared.load());
    AddressBookDialog picker(shared, "To", &compose);
    picker.show();
    picker.list()->setCurrentRow(0);
    QApplication::processEvents();
    EXPECT_EQ(picker.list()->count(), 3);
    picker.searchBox()->setText("ortiz");
    EXPECT_EQ(picker.list()->count(), 1);
    // Clearing the search brings the full list back for the pictures.
    picker.searchBox()->clear();
    for (int ratio : {1, 2})
        gwtest::shoot(picker, "sendmod-addressbook", ratio);
}
