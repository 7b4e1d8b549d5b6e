/*
 * Runs database maintenance from a modal dialog and hooks it into the menu and the structure
 * check. Each button handler creates a maintenance object for the database path and procedure file
 * the dialog was given, runs it and reports success; for a rebuild, that object calls back to let
 * the user choose tables. The dialog also remembers the error routine in force when it opened and
 * puts it back when it is destroyed. registerMaintenance has to run before the menu or the
 * installation check can reach any of this.
 */
#include "shell/frmdbcmaint.h"

#include "core/developerbuild.h"
#include "core/dialogs.h"
#include "core/errors.h"
#include "core/globals.h"
#include "shell/frmreindex.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "store/connection/database.h"
#include "store/schema/dbcmaint.h"
#include "store/schema/metabuild.h"
#include "store/schema/schema.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace gw {

namespace {

const QString kProcedureFile = QStringLiteral("gengigwrightdb.krt");

// Disables the button for the length of the work.
struct Busy {
    // Must not be null: both the constructor and the destructor use it unchecked. The names passed
    // to button() in the handlers therefore have to match those set in the dialog's constructor.
    QPushButton* button;
    explicit Busy(QPushButton* b) : button(b) { button->setEnabled(false); }
    // Runs on every way out of the handler, an exception included, so the button cannot stay
    // disabled.
    ~Busy() { button->setEnabled(true); }
};

} // namespace

// The error routine in effect when the dialog opened, in effect again when it closes.
struct frmdbcmaint::Handler {
    ErrorRoutine routine = currentErrorRoutine();
};

frmdbcmaint::frmdbcmaint(const QString& tcDBCName, const QString& tcStoredProcFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dbcName(tcDBCName)
    , m_storedProcFile(tcStoredProcFile)
    , m_handler(new Handler)
{
    setObjectName(QStringLiteral("frmdbcmaint"));
    setWindowTitle(tr("Database File Maintenance"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto add = [&](const QString& name, const QString& caption, void (frmdbcmaint::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumWidth(220);
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    add(QStringLiteral("cmdRebuild"), tr("&Rebuild Indexes"), &frmdbcmaint::cmdrebuild);
    add(QStringLiteral("cmdCheck"), tr("&Check Table Structures"), &frmdbcmaint::cmdcheck);
    QPushButton* build = add(QStringLiteral("cmdBuildMeta"), tr("&Build Metadata"), &frmdbcmaint::cmdbuildmeta);
    // The button exists in every build and is merely hidden, so button() finds it here too.
    build->setVisible(developerbuild());
    QPushButton* close = add(QStringLiteral("cmdClose"), tr("&Close Form"), nullptr);
    // add() has just connected a null slot. That connection has to go before a click can arrive;
    // accept takes its place.
    disconnect(close, &QPushButton::clicked, this, nullptr);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

frmdbcmaint::~frmdbcmaint()
{
    // Undoes any change of the error routine made while the dialog was alive.
    setErrorRoutine(m_handler->routine);
    delete m_handler;
}

QPushButton* frmdbcmaint::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void frmdbcmaint::cmdrebuild()
{
    Busy busy(button(QStringLiteral("cmdRebuild")));
    bool rebuilt = false;
    {
        dbcmaint maint(m_dbcName, m_storedProcFile);
        maint.tnMode = 1;
        // The chooser writes ticks and pack option straight into the caller's variables, so the
        // result of exec() is not needed: Cancel clears the ticks and thereby leaves no table
        // chosen.
        maint.chooser = [this](QList<TableListRow>& rows, bool& pack) {
            frmreindex chooser(rows, pack, this);
            chooser.exec();
        };
        rebuilt = maint.rebuildindexes();
    }
    if (rebuilt)
        messagebox(tr("Indexes have been successfully rebuilt."), tr("Indexes Rebuilt"), MsgIcon::Information,
                   MsgButtons::Ok, 1, 10000);
}

void frmdbcmaint::cmdcheck()
{
    Busy busy(button(QStringLiteral("cmdCheck")));
    bool checked = false;
    {
        dbcmaint maint(m_dbcName, m_storedProcFile);
        checked = maint.checktablestructures();
    }
    if (checked)
        messagebox(tr("Table Structures have been successfully checked."), tr("Table Structures Checked"),
                   MsgIcon::Information);
}

void frmdbcmaint::cmdbuildmeta()
{
    dbcmaint maint(m_dbcName, m_storedProcFile);
    buildindexmetadata(maint);
    buildtablemetadata(maint);
}

void runmaint()
{
    // Set before the first window closes and cleared only after the set list window has been
    // requested, so the flag covers the whole time without ordinary windows.
    g().plNoClear = true;
    closeallforms();
    {
        // The block destroys the dialog, and so restores the error routine, before the set list
        // window opens.
        frmdbcmaint form(databasePath(), kProcedureFile, mainWindow());
        form.exec();
    }
    // There may be no main window; the dialog then had no parent and no set list window is opened.
    if (MainWindow* frame = mainWindow())
        frame->openSubWindow(QStringLiteral("frmsetlist"));
    g().plNoClear = false;
}

void registerMaintenance()
{
    registerMenuRoutine(QStringLiteral("runmaint"), runmaint);
    setStructureCheck([](const QString& database, const QString& procedureFile) {
        // An installation brings its release's structure: the data folder's copy of it is
        // brought up to date before the database is compared with it.
        installShippedMetadata(QFileInfo(database).absolutePath());
        // The check's result is not used, so a failure is not passed on from here.
        dbcmaint maint(database, procedureFile);
        maint.checktablestructures();
    });
}

} // namespace gw
