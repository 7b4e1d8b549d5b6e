// The Database Server window: the address, the password, testing a server, making the schema,
// moving the library there and back, and OK writing the DATABASE setting.

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "libs/palettes.h"
#include "libs/widgettest.h"
#include "shell/inimgr.h"
#include "shell/server/frmdbserver.h"
#include "store/schema/connectionschema.h"
#include "store/connection/database.h"
#include "store/connection/library.h"
#include "store/connection/ownconnection.h"
#include "store/postgres/serverdatabase.h"
#include "store/schema/schema.h"
#include "support/pgserver.h"
#include "support/screenshots.h"
#include "support/workfolder.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>

using namespace gw;

namespace {

// Searches the whole tree below the window by object name and type, so a wrong type counts as not
// found. A miss records a failure and still returns null, because a function that returns a value
// cannot use ASSERT. Callers use the result at once, so the names here must match the ones the
// window sets.
template <typename T>
T* child(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Gives each test its own work folder and INI file, while the PostgreSQL server is shared between
// tests. Tests keep apart on the server by asking newDatabase for a database of their own.
class DbServerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a window is made, so that the result does not depend on whether the machine
        // has a keyring. The password note test relies on it.
        qputenv("GW_NO_KEYRING", "1");
        folder.makeFolders();
        // The settings object is global and points into the work folder, so pressing OK in a test
        // writes there. The INI checks read this same object or this same file.
        setOini(std::make_unique<IniMgr>(folder.file("GIGWRIGHT.INI")));
        QString error;
        server = gwtest::PgServer::shared(&error);
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // a missing server gives one clear message and no null use of server.
        ASSERT_NE(server, nullptr) << error;
    }
    void TearDown() override
    {
        // Both the connection and the configured library are global and outlive the fixture. The
        // connection goes first, while the folder with its file still exists; the folder member is
        // destroyed only after TearDown.
        closeDatabase();
        // Takes back the server address that the move-back test configures, so that the next test
        // starts with the library in the data folder.
        configureLibrary(QString());
        setOini(nullptr);
        qunsetenv("GW_NO_KEYRING");
    }

    // Types the address of a database of the tests' server into the window.
    void typeAddress(frmdbserver& w, const QString& database, const QString& user = QStringLiteral("gwtest"),
                     const QString& host = {})
    {
        child<QRadioButton>(w, "optServer")->setChecked(true);
        // With no host given, the socket folder of the tests' server is used. The connection test
        // passes a different folder to reach a place where nothing listens.
        child<QLineEdit>(w, "txtHost")->setText(host.isEmpty() ? server->socketFolder() : host);
        child<QLineEdit>(w, "txtDatabase")->setText(database);
        child<QLineEdit>(w, "txtUser")->setText(user);
    }
    // The window's wording for a host that is a socket folder. Expected messages are built from it
    // because the folder differs from run to run.
    QString place() const { return QStringLiteral("this computer (socket folder %1)").arg(server->socketFolder()); }
    // Returns an empty name after recording a failure, so a test that goes on will fail again at
    // its first connection.
    QString newDatabase()
    {
        QString error;
        const QString name = server->createDatabase(&error);
        EXPECT_FALSE(name.isEmpty()) << error;
        return name;
    }
    // Turns the server's address into the form OwnConnection takes. Tests use it to look at the
    // server over a second connection, independent of the window under test.
    DatabaseSetting settingOf(const QString& database)
    {
        DatabaseSetting s;
        EXPECT_TRUE(parseDatabaseSetting(server->uri(database), &s));
        return s;
    }
    // The library in the data folder, open as the program has it, with one act and two songs.
    void openLocalLibrary()
    {
        // The ASSERTs leave only this helper, not the calling test. They need a helper that
        // returns void.
        QString error;
        ASSERT_TRUE(openDatabase(databasePath(), &error)) << error;
        ASSERT_TRUE(ensureSchema(&error)) << error;
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec("INSERT INTO tblAct (act_nme) VALUES ('The Band')"));
        // One act and two songs make the 3 rows that the move messages and the progress label
        // count.
        ASSERT_TRUE(q.exec("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (1, 'One', 1), (2, 'Two', 1)"));
    }
    // The one box the window showed.
    MessageRequest onlyMessage()
    {
        // A copy, so that clearing the script below does not empty it. Clearing lets the next call
        // see just the boxes shown since this one.
        const auto shown = script->messages();
        EXPECT_EQ(shown.size(), 1u);
        script->clear();
        // With no box shown, a default request is returned, so the comparisons in expectSaid fail
        // instead of reading the front of an empty vector.
        return shown.empty() ? MessageRequest() : shown.front();
    }
    // Uses up the recorded box. A test with several clicks must therefore call this after each
    // one, or the count of one box no longer holds.
    void expectSaid(const QString& text, MsgIcon icon)
    {
        const MessageRequest m = onlyMessage();
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.title, "Database Server");
        EXPECT_EQ(m.icon, icon);
        EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
    // Gives -1 when the query fails, for instance on a missing table, which no real count can
    // equal. The database is a shared handle, so passing it by value opens nothing new.
    qint64 rowsOn(QSqlDatabase db, const char* table)
    {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) && q.next()
                   ? q.value(0).toLongLong()
                   : -1;
    }

    // Declared first and so destroyed last, after the scripted dialogs.
    gwtest::WorkFolder folder;
    // Not owned by the fixture; the same server serves the following tests.
    gwtest::PgServer* server = nullptr;
    ScopedScriptedDialogs script;
};

// Asks the accessibility interface, which can take the name from a button's text or a label, where
// QWidget::accessibleName would return just the property set by hand.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

TEST_F(DbServerWindow, OpensByNameFromTheRegistry)
{
    // The registry finds windows by name, so the window has to be registered before createWindow
    // is called.
    registerServerWindow();
    std::unique_ptr<QWidget> w(createWindow(QStringLiteral("frmdbserver")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Database Server");
    EXPECT_TRUE(qobject_cast<QDialog*>(w.get())->isModal());
}

TEST_F(DbServerWindow, EveryControlHasANameAScreenReaderSpeaks)
{
    frmdbserver w;
    gwtest::showActive(w);
    const std::pair<const char*, const char*> names[] = {
        {"optLocal", "On this computer, in the data folder (gigwright.db)"},
        {"optServer", "On a database server (PostgreSQL), shared by several computers"},
        {"txtHost", "Host or socket folder"},
        {"spnPort", "Port"},
        {"txtDatabase", "Database"},
        {"txtUser", "User"},
        {"cboSslMode", "Encryption (TLS)"},
        {"txtPassword", "Password"},
        {"cmdTest", "Test Connection"},
        {"cmdSchema", "Create Schema"},
        {"cmdToServer", "Move Library to Server"},
        {"cmdToLocal", "Move Library to This Computer"},
        {"prgMove", "Progress of the move"},
        {"cmdStop", "Cancel the move"},
        {"lblSetting", "DATABASE in GIGWRIGHT.INI"},
        {"cmdOk", "OK"},
        {"cmdCancel", "Cancel"},
    };
    for (const auto& [object, name] : names) {
        SCOPED_TRACE(object);
        // Looked up as a plain QWidget because the table mixes buttons, edits, labels and a
        // progress bar. The ASSERT ends the whole test, not just this turn of the loop.
        QWidget* c = w.findChild<QWidget*>(QString::fromLatin1(object));
        ASSERT_NE(c, nullptr);
        // A drop-down speaks its current item as its name here, and its label through the
        // label relation: its own name is the label's text.
        if (qobject_cast<QComboBox*>(c))
            EXPECT_EQ(c->accessibleName(), QString::fromUtf8(name));
        else
            EXPECT_EQ(accessibleName(c), QString::fromUtf8(name));
    }
    EXPECT_EQ(child<QLineEdit>(w, "txtPassword")->echoMode(), QLineEdit::Password);
    // Every access key reaches one control only.
    QMap<QChar, QString> keys;
    // Takes the letter after the first ampersand, in lower case, so that \"&Test\" and \"s&top\"
    // would collide on t. Captions without an ampersand, or with one at the very end, are skipped.
    auto key = [&](const QString& caption) {
        const int at = caption.indexOf(QLatin1Char('&'));
        if (at < 0 || at + 1 >= caption.size())
            return;
        const QChar k = caption.at(at + 1).toLower();
        EXPECT_FALSE(keys.contains(k)) << caption << " and " << keys.value(k);
        keys.insert(k, caption);
    };
    // Labels and buttons go into one map because a label's access key moves the focus to its
    // partner field and so competes with the buttons' keys in the same window.
    for (QLabel* l : w.findChildren<QLabel*>())
        key(l->text());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        key(b->text());
    // Guards the check itself: with no captions found, no duplicates would be found either and the
    // test would pass for nothing.
    EXPECT_GE(keys.size(), 12);
    QStringList choices;
    for (int i = 0; i < child<QComboBox>(w, "cboSslMode")->count(); ++i)
        choices << child<QComboBox>(w, "cboSslMode")->itemText(i);
    // The order matters as well as the wording, since the window is driven by row number: row 1
    // gives sslmode=require and row 5 gives sslmode=disable in the setting test.
    EXPECT_EQ(choices, QStringList({"When the server offers it", "Always",
                                    "Always, checking the server's certificate authority",
                                    "Always, checking the server's certificate and name",
                                    "Only when the server insists", "Never"}));
}

TEST_F(DbServerWindow, WithoutAKeyringItSaysThePasswordIsAskedAtEachStart)
{
    frmdbserver w;
    EXPECT_EQ(child<QLabel>(w, "lblPasswordNote")->text(),
              "No keyring answers on this computer: the password will be asked at each start and never written.");
}

TEST_F(DbServerWindow, TheSettingShowsAsItWillBeWritten)
{
    struct Case {
        bool onServer;
        const char* host;
        int port;
        const char* database;
        const char* user;
        int ssl;  // row of the encryption list
        const char* shown;
    };
    // The address leaves out what is the default: port 5432 is dropped while 5433 is written, and
    // encryption row 0 adds no sslmode. A socket folder cannot stand where a host name does, so it
    // moves to the host parameter, leaving \"me@/gigs\". When one part is missing, the label asks
    // for that part instead.
    const Case cases[] = {
        {false, "", 5432, "", "", 0, "(empty: the library in the data folder)"},
        {true, "nas.local", 5432, "library", "band", 0, "postgresql://band@nas.local/library"},
        {true, "db.example.org", 5433, "library", "band", 1, "postgresql://band@db.example.org:5433/library?sslmode=require"},
        {true, "/run/postgresql", 5432, "gigs", "me", 5, "postgresql://me@/gigs?host=/run/postgresql&sslmode=disable"},
        {true, "", 5432, "library", "band", 0, "Type the server's name or address, or the folder of its socket."},
        {true, "nas", 5432, "", "band", 0, "Type the name of the database on the server."},
        {true, "nas", 5432, "library", "", 0, "Type the user the program connects as."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // A new window for each case, so that nothing typed for the previous one carries over.
        frmdbserver w;
        child<QRadioButton>(w, c.onServer ? "optServer" : "optLocal")->setChecked(true);
        child<QLineEdit>(w, "txtHost")->setText(QString::fromLatin1(c.host));
        child<QSpinBox>(w, "spnPort")->setValue(c.port);
        child<QLineEdit>(w, "txtDatabase")->setText(QString::fromLatin1(c.database));
        child<QLineEdit>(w, "txtUser")->setText(QString::fromLatin1(c.user));
        child<QComboBox>(w, "cboSslMode")->setCurrentIndex(c.ssl);
        EXPECT_EQ(child<QLabel>(w, "lblSetting")->text(), QString::fromLatin1(c.shown));
        // The button follows the choice of place alone: it stays enabled in the last three cases,
        // although their addresses are not complete.
        EXPECT_EQ(child<QPushButton>(w, "cmdTest")->isEnabled(), c.onServer);
    }
}

TEST_F(DbServerWindow, TestConnectionSaysConnectedWithTheVersionOrWhyNotInPlainWords)
{
    // Two databases on one server: this one lets gwtest in without a password, the other demands
    // \"letmein\" from gwpassword.
    const QString empty = newDatabase();
    QString error;
    const QString guarded = server->createPasswordDatabase(QStringLiteral("letmein"), &error);
    ASSERT_FALSE(guarded.isEmpty()) << error;
    OwnConnection c;
    ASSERT_TRUE(c.openServer(settingOf(empty), QString(), &error)) << error;
    // The version is asked from the server itself, so the expected text holds for whichever
    // PostgreSQL runs the tests.
    QSqlQuery version(c.db());
    ASSERT_TRUE(version.exec("SHOW server_version") && version.next());
    const QString connected = QStringLiteral("Connected to PostgreSQL %1 at %2. ").arg(version.value(0).toString(), place());
    // The test does not create this folder, so no server socket can be in it.
    const QString nowhere = folder.file("nosocket");
    struct Case {
        QString database;
        QString user;
        QString password;
        QString host;
        QString text;
        MsgIcon icon;
    };
    // A missing and a wrong password are expected to give the same sentence. The other failures
    // each name what was not found: the database, the user or the server.
    const Case cases[] = {
        {empty, "gwtest", "", "", connected + "The database " + empty + ": It is empty: create the schema there, or "
                                                                          "move the library there.",
         MsgIcon::Information},
        {guarded, "gwpassword", "letmein", "", connected + "The database " + guarded + ": It is empty: create the "
                                                                                      "schema there, or move the "
                                                                                      "library there.",
         MsgIcon::Information},
        {guarded, "gwpassword", "", "", "Could not connect. The server wants the password of the user gwpassword, and "
                                        "none was given or it was not the right one.",
         MsgIcon::Exclamation},
        {guarded, "gwpassword", "wrong", "", "Could not connect. The server wants the password of the user gwpassword, "
                                             "and none was given or it was not the right one.",
         MsgIcon::Exclamation},
        {"nosuchdb", "gwtest", "", "", "Could not connect. The server has no database named nosuchdb.",
         MsgIcon::Exclamation},
        {empty, "nobody", "", "", "Could not connect. The server knows no user named nobody.", MsgIcon::Exclamation},
        {empty, "gwtest", "", nowhere,
         "Could not connect. No database server answers at this computer (socket folder " + nowhere + ").",
         MsgIcon::Exclamation},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        frmdbserver w;
        // An empty host in the table means the tests' own server; typeAddress fills in its socket
        // folder.
        typeAddress(w, k.database, k.user, k.host);
        child<QLineEdit>(w, "txtPassword")->setText(k.password);
        child<QPushButton>(w, "cmdTest")->click();
        expectSaid(k.text, k.icon);
    }
}

TEST_F(DbServerWindow, CreateSchemaMakesTheStructureInAnEmptyDatabaseOnly)
{
    const QString name = newDatabase();
    frmdbserver w;
    typeAddress(w, name);
    child<QPushButton>(w, "cmdSchema")->click();
    expectSaid("The schema of the library was made in the database " + name + " on " + place() + ".",
               MsgIcon::Information);
    // Checks over a separate connection that the tables are really on the server, not just that
    // the window said so.
    OwnConnection c;
    ASSERT_TRUE(c.openServer(settingOf(name), QString()));
    EXPECT_EQ(libraryContentsOn(c.db()).tables.size(), 6);
    // Once more on the empty structure: nothing missing, nothing to say against it.
    child<QPushButton>(w, "cmdSchema")->click();
    expectSaid("The schema of the library was made in the database " + name + " on " + place() + ".",
               MsgIcon::Information);
    // This one row changes the answer. With tables but no rows, Create Schema was accepted again
    // above; with a song in them the database counts as a library and is left alone.
    QSqlQuery(c.db()).exec("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'There')");
    child<QPushButton>(w, "cmdTest")->click();
    expectSaid(QStringLiteral("Connected to PostgreSQL %1 at %2. The database %3: It holds a library.")
                   .arg(probeServer(settingOf(name), QString()).version, place(), name),
               MsgIcon::Information);
    child<QPushButton>(w, "cmdSchema")->click();
    expectSaid("The database " + name + " already holds a library; nothing was changed.", MsgIcon::Exclamation);
}

TEST_F(DbServerWindow, TheLibraryMovesToTheServerAndOkWritesTheSetting)
{
    // The library is opened before the window is made, as in the running program; its rows are the
    // ones moved.
    openLocalLibrary();
    const QString name = newDatabase();
    frmdbserver w;
    gwtest::showActive(w);
    typeAddress(w, name);
    child<QPushButton>(w, "cmdToServer")->click();
    expectSaid("The library was moved to the database " + name + " on " + place()
                   + ": 3 rows. The library on this computer stays as it was. Press OK to make the program use the "
                     "server.",
               MsgIcon::Information);
    // The bar ends at 1000 although just 3 rows were copied, so its value is a share of the work
    // and not a row count.
    EXPECT_EQ(child<QProgressBar>(w, "prgMove")->value(), 1000);
    EXPECT_EQ(child<QLabel>(w, "lblProgress")->text(), "3 of 3 rows");
    EXPECT_TRUE(child<QRadioButton>(w, "optServer")->isChecked());
    OwnConnection c;
    ASSERT_TRUE(c.openServer(settingOf(name), QString()));
    // Two songs on both sides: the move copies and takes nothing away from the source.
    EXPECT_EQ(rowsOn(c.db(), "tblSongs"), 2);
    EXPECT_EQ(rowsOn(database(), "tblSongs"), 2) << "the file keeps its library";

    // A second move into the same database is refused: it is no longer empty.
    child<QPushButton>(w, "cmdToServer")->click();
    expectSaid("The target already holds a library: its table tblAct has rows. A library is only moved into an "
               "empty database.",
               MsgIcon::Exclamation);

    child<QPushButton>(w, "cmdOk")->click();
    expectSaid("The program uses the library in the database " + name + " on " + place()
                   + " from its next start. Close the program and start it again.",
               MsgIcon::Information);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // OK is the step that writes the setting; the move alone does not switch the program over.
    EXPECT_EQ(oini()->GetValue("GIGWRIGHT", "DATABASE"), server->uri(name));
    // Searches the raw bytes of the file, so the word would be found under any key or section.
    EXPECT_FALSE(gwtest::readAll(folder.file("GIGWRIGHT.INI")).contains("password"));
}

TEST_F(DbServerWindow, CancelStopsTheMoveAndLeavesTheServerAsItWas)
{
    openLocalLibrary();
    const QString name = newDatabase();
    frmdbserver w;
    gwtest::showActive(w);
    typeAddress(w, name);
    // Pressed as soon as the first rows are copied.
    QObject::connect(child<QProgressBar>(w, "prgMove"), &QProgressBar::valueChanged, &w, [&w] {
        QPushButton* stop = w.findChild<QPushButton*>("cmdStop");
        if (stop->isEnabled())
            stop->click();
    });
    child<QPushButton>(w, "cmdToServer")->click();
    // By the time click returns, the move has ended and its box has been shown, so no waiting is
    // needed here.
    expectSaid("The move was cancelled; the target was left as it was.", MsgIcon::Information);
    OwnConnection c;
    ASSERT_TRUE(c.openServer(settingOf(name), QString()));
    // No tables at all may remain, not even empty ones: the structure is taken back together with
    // the rows.
    EXPECT_EQ(libraryContentsOn(c.db()).tables, QStringList());
    EXPECT_FALSE(w.moving());
    EXPECT_FALSE(child<QPushButton>(w, "cmdStop")->isEnabled());
}

TEST_F(DbServerWindow, TheLibraryMovesBackKeepingTheFileThatWasThere)
{
    openLocalLibrary();
    const QString name = newDatabase();
    {
        // The block ends this window before the program is switched to the server, so that the
        // second window reads its fields afresh.
        frmdbserver w;
        typeAddress(w, name);
        child<QPushButton>(w, "cmdToServer")->click();
        // The success message is covered by the test of the move to the server; it is dropped here
        // so that expectSaid sees just the refusal.
        script->clear();
        // While the program works on the file, the file is not replaced under it.
        child<QPushButton>(w, "cmdToLocal")->click();
        expectSaid("The library could not be moved. The program is working on the library file "
                       + QDir::toNativeSeparators(databasePath())
                       + " itself. Set the program to use the server, start it again, then move the library to "
                         "this computer.",
                   MsgIcon::Exclamation);
    }
    // The program now runs on the server; a song is added there.
    QString error;
    // configureLibrary sets where the library is and openLibrary then opens it, so from here
    // database() is the server.
    ASSERT_TRUE(configureLibrary(server->uri(name), &error)) << error;
    ASSERT_TRUE(openLibrary(&error)) << error;
    // The act, the two moved songs and this one make the 4 rows reported below.
    QSqlQuery(database()).exec("INSERT INTO tblSongs (pksongid, songtitle) VALUES (3, 'Three')");
    frmdbserver w;
    // OK was not pressed in this test, so the fields are filled from the configured library and
    // not from anything saved in the INI file.
    EXPECT_TRUE(child<QRadioButton>(w, "optServer")->isChecked());
    EXPECT_EQ(child<QLineEdit>(w, "txtDatabase")->text(), name);
    child<QPushButton>(w, "cmdToLocal")->click();
    // The existing file is put aside under this fixed name before the copy takes its place.
    const QString kept = QDir(g().datapath).filePath("gigwright-before-move.db");
    expectSaid("The library was copied from the database " + name + " on " + place()
                   + " into this computer's data folder: 4 rows. The file that was there is kept as "
                   + QDir::toNativeSeparators(QFileInfo(kept).absoluteFilePath()) + ". Press OK to make the program use it.",
               MsgIcon::Information);
    EXPECT_TRUE(child<QRadioButton>(w, "optLocal")->isChecked());
    OwnConnection file;
    ASSERT_TRUE(file.openFile(databasePath()));
    // Three songs show that the new file came from the server, and two in the kept file show that
    // it is the old one.
    EXPECT_EQ(rowsOn(file.db(), "tblSongs"), 3);
    OwnConnection before;
    ASSERT_TRUE(before.openFile(kept));
    EXPECT_EQ(rowsOn(before.db(), "tblSongs"), 2);
    child<QPushButton>(w, "cmdOk")->click();
    expectSaid("The program uses the library in this computer's data folder from its next start. Close the program "
               "and start it again.",
               MsgIcon::Information);
    EXPECT_EQ(oini()->GetValue("GIGWRIGHT", "DATABASE"), "");
}

TEST_F(DbServerWindow, OkWithTheSettingUnchangedSaysNothing)
{
    frmdbserver w;
    // Nothing was typed, so there is no change to announce and the window just closes.
    child<QPushButton>(w, "cmdOk")->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(DbServerWindow, OkOnAnAddressThatIsNotCompleteSaysWhatIsMissingAndStays)
{
    frmdbserver w;
    gwtest::showActive(w);
    child<QRadioButton>(w, "optServer")->setChecked(true);
    child<QLineEdit>(w, "txtHost")->setText("nas");
    child<QLineEdit>(w, "txtUser")->setText("band");
    // Cleared explicitly, so the test does not depend on what the field starts with.
    child<QLineEdit>(w, "txtDatabase")->clear();
    child<QPushButton>(w, "cmdOk")->click();
    expectSaid("Type the name of the database on the server.", MsgIcon::Exclamation);
    // Says that the window stayed open, which means something only because it was shown at the
    // start.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(oini()->GetValue("GIGWRIGHT", "DATABASE"), "");
}

TEST_F(DbServerWindow, ScreenshotsInLightAndDarkAtPixelRatiosOneAndTwo)
{
    for (const bool dark : {false, true}) {
        // Set before the window is made and, being declared first, put back after the window is
        // gone.
        gwtest::ScopedPalette palette(dark ? gwtest::darkPalette() : gwtest::lightPalette());
        frmdbserver w;
        gwtest::showActive(w);
        child<QRadioButton>(w, "optServer")->setChecked(true);
        child<QLineEdit>(w, "txtHost")->setText("nas.local");
        child<QLineEdit>(w, "txtDatabase")->setText("library");
        child<QLineEdit>(w, "txtUser")->setText("band");
        child<QLineEdit>(w, "txtPassword")->setText("secret");
        // The progress is filled in by hand, as no move runs here: 40,000 of 100,000 rows is 400
        // on a scale that ends at 1000.
        child<QProgressBar>(w, "prgMove")->setValue(400);
        child<QLabel>(w, "lblProgress")->setText("40,000 of 100,000 rows");
        w.adjustSize();
        gwtest::settle();
        // The layout has to be adjusted and settled first, or the check would measure sizes that
        // are not final.
        gwtest::expectNothingClipped(w);
        // Two palettes and two pixel ratios give four pictures.
        for (int ratio : {1, 2})
            gwtest::shoot(w, QStringLiteral("dbserver-") + (dark ? "dark" : "light"), ratio);
    }
}
