// The maintenance dialog, the table chooser and the menu's runmaint, driven through the scripted
// dialog facade; the structure check after an installation; pictures of both windows.

#include "core/developerbuild.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "shell/frmdbcmaint.h"
#include "shell/frmreindex.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "shell/startup.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"
#include "libs/widgettest.h"
#include "support/screenshots.h"
#include "support/workfolder.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace gw;

namespace {

// A data folder with gigwright.db open and its structure made, its metadata files beside it.
struct DataFolder {
    // Uses EXPECT and not ASSERT because a constructor returns no value and gtest's fatal checks
    // cannot stand in one. A failed step is therefore reported, but the test body still runs. The
    // order counts: the folders come first, then the open database that ensureSchema works on.
    DataFolder()
    {
        work.makeFolders();
        EXPECT_TRUE(openDatabase(databasePath()));
        EXPECT_TRUE(ensureSchema());
        EXPECT_TRUE(installMetadataFiles(g().datapath));
    }
    // Runs before the member work is destroyed, so the database is closed while its folder still
    // exists.
    ~DataFolder() { closeDatabase(); }
    gwtest::WorkFolder work;
};

// Runs one statement on the open database and returns false when it fails. The query is local, so
// its statement is released on return and cannot hold up a later DROP or close.
bool exec(const QString& sql)
{
    QSqlQuery q(database());
    return q.exec(sql);
}

// Reads the names from SQLite's own catalogue, which also lists the indexes SQLite makes by
// itself. Callers therefore look for one name and do not compare the whole list.
QStringList indexNames()
{
    QStringList names;
    QSqlQuery q(database());
    q.exec("SELECT name FROM sqlite_master WHERE type = 'index'");
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Acts on the modal window of the given class once it is shown (polls until it is). The polling
// ends with the guard, so a window that never came cannot be acted on by a later test.
class WhenModal : public QObject {
public:
    // Make the guard before the click that opens the window: that click does not return until the
    // window is closed, and the polling runs inside the window's own event loop. Starting at 200
    // gives up to 201 looks, 10 ms apart, so it gives up after about two seconds.
    WhenModal(const char* className, std::function<void(QWidget*)> act)
        : m_className(className), m_act(std::move(act))
    {
        poll(200);
    }

private:
    void poll(int tries)
    {
        // Passing this as the context object is what ties the timer to the guard: Qt drops the
        // pending call when the guard is destroyed.
        QTimer::singleShot(10, this, [this, tries] {
            QWidget* w = QApplication::activeModalWidget();
            // inherits() compares with the meta-object's class name, which includes the namespace,
            // so callers pass "gw::frmreindex" and not "frmreindex".
            if (w && w->inherits(m_className)) {
                m_act(w);
                // Leaves without polling again, so the action runs once at most.
                return;
            }
            if (tries > 0)
                poll(tries - 1);
        });
    }
    // The pointer is kept, not the text, so the name must outlive the guard. String literals do.
    const char* m_className;
    std::function<void(QWidget*)> m_act;
};

// Asks the accessibility interface, as a screen reader would, because QWidget's own property stays
// empty when the name comes from a button's caption. A widget without an interface gives an empty
// string, which fails the callers' checks.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// All rows start ticked. Tests rely on the positions: row 0 has an afternoon time, row 1 has no
// date, row 2 is tblNextKeys and row 3 is tblSetlists.
QList<TableListRow> sampleRows()
{
    return {{"tblAct", true, QDateTime(QDate(2026, 11, 3), QTime(21, 15, 4))},
            {"tblAttach", true, QDateTime()},
            {"tblNextKeys", true, QDateTime(QDate(2026, 12, 22), QTime(9, 0, 0))},
            {"tblSetlists", true, QDateTime(QDate(2026, 12, 1), QTime(14, 30, 0))},
            {"tblSetSongs", true, QDateTime(QDate(2026, 12, 1), QTime(14, 30, 0))},
            {"tblSongs", true, QDateTime(QDate(2026, 12, 22), QTime(9, 0, 0))}};
}

} // namespace

TEST(Maintenance, TheDialogHasItsButtonsInOrderAndBuildMetadataOnlyInADeveloperBuild)
{
    for (const bool developer : {false, true}) {
        // Set before the form is built, so that the form is made under the wanted kind of build.
        setdeveloperbuild(developer);
        frmdbcmaint form(databasePath(), "gengigwrightdb.krt");
        // isVisible() is false for children of a window not yet shown, so without this no caption
        // would be collected.
        form.show();
        EXPECT_EQ(form.windowTitle(), "Database File Maintenance");
        EXPECT_TRUE(form.isModal());
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QStringList captions;
        // findChildren follows the order of the child list, so the comparison below also checks
        // the buttons' order. A hidden button is left out of the captions but must still have an
        // accessible name.
        for (QPushButton* b : form.findChildren<QPushButton*>()) {
            if (b->isVisible())
                captions << b->text();
            EXPECT_FALSE(accessibleName(b).isEmpty()) << b->objectName().toStdString();
        }
        const QStringList expected = developer ? QStringList{"&Rebuild Indexes", "&Check Table Structures", "&Build Metadata", "&Close Form"}
                                               : QStringList{"&Rebuild Indexes", "&Check Table Structures", "&Close Form"};
        EXPECT_EQ(captions, expected);
    }
    // The setting outlives the forms, so it is put back for later tests. The checks above are all
    // EXPECT, so a failure does not skip this line.
    setdeveloperbuild(false);
}

TEST(Maintenance, RebuildIndexesShowsTheChooserAndReportsSuccess)
{
    DataFolder folder;
    // Dropped first, so that finding songtitle again at the end shows that the rebuild made it.
    ASSERT_TRUE(exec("DROP INDEX songtitle"));
    ScopedScriptedDialogs dialogs;
    frmdbcmaint form(databasePath(), "gengigwrightdb.krt");
    bool chooserSeen = false;
    bool buttonDisabled = false;
    WhenModal chooser("gw::frmreindex", [&](QWidget* w) {
        chooserSeen = true;
        // Read while the chooser is open, since the button is enabled again by the time click()
        // returns.
        buttonDisabled = !form.button("cmdRebuild")->isEnabled();
        static_cast<frmreindex*>(w)->button("cmdOK")->click();
    });
    form.button("cmdRebuild")->click();
    EXPECT_TRUE(chooserSeen);
    EXPECT_TRUE(buttonDisabled);
    EXPECT_TRUE(form.button("cmdRebuild")->isEnabled());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest m = dialogs->messages().front();
    EXPECT_EQ(m.text, "Indexes have been successfully rebuilt.");
    EXPECT_EQ(m.title, "Indexes Rebuilt");
    EXPECT_EQ(m.icon, MsgIcon::Information);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_EQ(m.timeoutMs, 10000);
    // The rebuild must leave the database open, and the index query below needs it.
    EXPECT_TRUE(databaseOpen());
    EXPECT_TRUE(indexNames().contains("songtitle"));
}

TEST(Maintenance, CancelInTheChooserShowsNoSuccessAndRebuildsNothing)
{
    DataFolder folder;
    ASSERT_TRUE(exec("DROP INDEX songtitle"));
    ScopedScriptedDialogs dialogs;
    frmdbcmaint form(databasePath(), "gengigwrightdb.krt");
    // The index dropped above must still be missing after Cancel, which tells a cancelled run from
    // one that rebuilt quietly.
    WhenModal chooser("gw::frmreindex", [](QWidget* w) { static_cast<frmreindex*>(w)->button("cmdCancel")->click(); });
    form.button("cmdRebuild")->click();
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_FALSE(indexNames().contains("songtitle"));
}

TEST(Maintenance, CheckTableStructuresReportsSuccess)
{
    DataFolder folder;
    // A whole table is removed, so the check has to create it again and not merely compare fields.
    ASSERT_TRUE(exec("DROP TABLE tblAttach"));
    ScopedScriptedDialogs dialogs;
    frmdbcmaint form(databasePath(), "gengigwrightdb.krt");
    form.button("cmdCheck")->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest m = dialogs->messages().front();
    EXPECT_EQ(m.text, "Table Structures have been successfully checked.");
    EXPECT_EQ(m.title, "Table Structures Checked");
    EXPECT_EQ(m.icon, MsgIcon::Information);
    // Zero here, where the message after a rebuild carries 10000 ms.
    EXPECT_EQ(m.timeoutMs, 0);
    EXPECT_TRUE(tableExists("tblAttach"));
}

TEST(Maintenance, BuildMetadataWritesFilesThatDescribeTheDatabase)
{
    DataFolder folder;
    setdeveloperbuild(true);
    ScopedScriptedDialogs dialogs;
    frmdbcmaint form(databasePath(), "gengigwrightdb.krt");
    form.button("cmdBuildMeta")->click();
    // Put back before the first ASSERT, which would leave the test early and keep the developer
    // setting for later tests.
    setdeveloperbuild(false);
    EXPECT_TRUE(dialogs->messages().empty());
    QList<TableMeta> tables;
    QList<IndexMeta> indexes;
    QString error;
    ASSERT_TRUE(parseTableMetaData(QString::fromUtf8(gwtest::readAll(g().datapath + "/TableMetaData")), &tables, &error))
        << error.toStdString();
    // The index parser takes the parsed tables as input, so the table file has to be read first.
    ASSERT_TRUE(parseIndexMetaData(QString::fromUtf8(gwtest::readAll(g().datapath + "/IndexMetaData")), tables, &indexes,
                                   &error))
        << error.toStdString();
    const SchemaMeta& shipped = shippedSchema();
    // ASSERT, because the loop uses one index for both lists and would run past the end of the
    // shorter one.
    ASSERT_EQ(tables.size(), shipped.tables.size());
    for (int i = 0; i < tables.size(); ++i) {
        EXPECT_EQ(tables[i].name, shipped.tables[i].name);
        EXPECT_EQ(tables[i].recno, shipped.tables[i].recno);
        ASSERT_EQ(tables[i].fields.size(), shipped.tables[i].fields.size()) << tables[i].name.toStdString();
        for (int f = 0; f < tables[i].fields.size(); ++f) {
            EXPECT_EQ(createTableSql(tables[i]), createTableSql(shipped.tables[i]));
            EXPECT_EQ(tables[i].fields[f].comment, shipped.tables[i].fields[f].comment);
        }
    }
    // Indexes are compared as sorted SQL statements, so their order in the file does not matter.
    // The tables above must match in order.
    QStringList built, expected;
    for (const IndexMeta& i : indexes)
        built << createIndexSql(i);
    for (const IndexMeta& i : shipped.indexes)
        expected << createIndexSql(i);
    built.sort();
    expected.sort();
    EXPECT_EQ(built, expected);
}

TEST(TableChooser, SelectNoneThenOkSaysSoAndStaysOpen)
{
    QList<TableListRow> rows = sampleRows();
    bool pack = false;
    ScopedScriptedDialogs dialogs;
    frmreindex chooser(rows, pack);
    chooser.show();
    // Moves away from the first row, so that the return to row 0 after Select None can be seen.
    chooser.grid()->setCurrentIndex(chooser.grid()->model()->index(3, 0));
    chooser.button("cmdSelectNone")->click();
    EXPECT_EQ(chooser.grid()->currentIndex().row(), 0);
    // The chooser works on the caller's list itself: the ticks are gone from rows while the window
    // is still open.
    for (const TableListRow& r : rows)
        EXPECT_FALSE(r.lReindex);
    chooser.button("cmdOK")->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest m = dialogs->messages().front();
    EXPECT_EQ(m.text, "You must choose at least one Table to Reindex.");
    EXPECT_EQ(m.title, "No Tables Selected");
    EXPECT_EQ(m.icon, MsgIcon::Information);
    EXPECT_TRUE(chooser.isVisible());
    // 0 is also the value of QDialog::Rejected, so the visibility check above is what shows that
    // the chooser was not closed.
    EXPECT_EQ(chooser.result(), 0);
}

TEST(TableChooser, SelectAllTicksEveryTableAndTheGridTicksOne)
{
    QList<TableListRow> rows = sampleRows();
    // sampleRows() comes ticked. Clearing it first means that Select All has to do the ticking.
    for (TableListRow& r : rows)
        r.lReindex = false;
    bool pack = false;
    frmreindex chooser(rows, pack);
    chooser.show();
    chooser.button("cmdSelectAll")->click();
    for (const TableListRow& r : rows)
        EXPECT_TRUE(r.lReindex);
    QAbstractItemModel* model = chooser.grid()->model();
    // Column 1 with the check state role is the way a click on the grid's tick box reaches the
    // model. The change goes straight through to rows[2], tblNextKeys.
    ASSERT_TRUE(model->setData(model->index(2, 1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(rows[2].lReindex);
    // Five tables are still ticked, so OK accepts and does not show the "No Tables Selected"
    // message.
    chooser.button("cmdOK")->click();
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

TEST(TableChooser, CancelUnticksEveryTableAndEscapeIsCancel)
{
    for (const bool escape : {false, true}) {
        // Fresh, fully ticked rows for both passes; otherwise the Escape pass would start with the
        // ticks that Cancel had already cleared.
        QList<TableListRow> rows = sampleRows();
        bool pack = false;
        frmreindex chooser(rows, pack);
        chooser.show();
        if (escape)
            QTest::keyClick(&chooser, Qt::Key_Escape);
        else
            chooser.button("cmdCancel")->click();
        // Cancel is visible in the data as well as in the result: the caller finds no table
        // chosen.
        for (const TableListRow& r : rows)
            EXPECT_FALSE(r.lReindex);
        EXPECT_FALSE(chooser.isVisible());
    }
}

TEST(TableChooser, ShowsTheGridColumnsAndHasNoCloseBox)
{
    QList<TableListRow> rows = sampleRows();
    bool pack = false;
    frmreindex chooser(rows, pack);
    EXPECT_EQ(chooser.windowTitle(), "Choose Files to Reindex");
    EXPECT_TRUE(chooser.isModal());
    EXPECT_FALSE(chooser.windowFlags() & Qt::WindowCloseButtonHint);
    QAbstractItemModel* model = chooser.grid()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Table");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Reindex");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Last Optimized");
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->index(0, 0).data().toString(), "tblAct");
    EXPECT_EQ(model->index(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // 21:15:04 on 3 November is shown month first and on a twelve-hour clock, hence 09:15:04 PM.
    EXPECT_EQ(model->index(0, 2).data().toString(), "11/03/2026 09:15:04 PM");
    // A null date and time gives an empty cell.
    EXPECT_EQ(model->index(1, 2).data().toString(), "");
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    // What a screen reader says of the grid and its rows.
    EXPECT_FALSE(accessibleName(chooser.grid()).isEmpty());
    EXPECT_EQ(model->index(0, 1).data(Qt::AccessibleTextRole).toString(), "Reindex tblAct: ticked");
    // Direct children only, because a QTableView has an internal corner button that is not one of
    // the chooser's own.
    for (QAbstractButton* b : chooser.findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(accessibleName(b).isEmpty()) << b->objectName().toStdString();
}

TEST(TableChooser, ThePackOptionIsHiddenUntilAltPAndSetsThePackFlag)
{
    QList<TableListRow> rows = sampleRows();
    bool pack = false;
    frmreindex chooser(rows, pack);
    gwtest::showActive(chooser);
    EXPECT_FALSE(chooser.packOption()->isVisible());
    EXPECT_EQ(chooser.packOption()->text(), "Permanently Remove Deleted Records from selected Tables (Pack)");
    QTest::keyClick(&chooser, Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(chooser.packOption()->isVisible());
    // The flag follows the box at once, in both directions, without waiting for OK.
    chooser.packOption()->click();
    EXPECT_TRUE(pack);
    chooser.packOption()->click();
    EXPECT_FALSE(pack);
}

TEST(Runmaint, ClosesEveryWindowShowsTheDialogAndReopensOneSetListWindow)
{
    DataFolder folder;
    ScopedScriptedDialogs dialogs;
    clearWindowRegistry();
    // Numbers the windows as they are made, so that the name at the end tells a new window from a
    // surviving one.
    int made = 0;
    // Each window uses the data folder through a workspace of its own, as a set list window does.
    registerWindow("frmsetlist", [&](QWidget* parent, const QVariantList&) -> QWidget* {
        auto* w = new QWidget(parent);
        w->setObjectName(QStringLiteral("setlist%1").arg(++made));
        // The workspace is a child of the window, so its hold on the data folder ends when the
        // window is deleted, not merely hidden.
        new Workspace(w->objectName(), w);
        return w;
    });
    MainWindow frame;
    setMainWindow(&frame);
    frame.show();
    frame.openSubWindow("frmsetlist");
    frame.openSubWindow("frmsetlist");
    ASSERT_EQ(frame.mdiArea()->subWindowList().size(), 2);
    bool noClearDuring = false;
    bool aloneDuring = false;
    // Starts at -1, so that a dialog that never came cannot pass for one that saw 0 windows.
    int windowsDuring = -1;
    WhenModal dialog("gw::frmdbcmaint", [&](QWidget* w) {
        noClearDuring = g().plNoClear;
        windowsDuring = frame.mdiArea()->subWindowList().size();
        // Tried while the dialog is open: exclusive use is granted only if the closed windows have
        // really been destroyed and their workspaces with them.
        ExclusiveUse alone(currentUseLock(), useLockPath());
        aloneDuring = alone.granted();
        static_cast<frmdbcmaint*>(w)->button("cmdClose")->click();
    });
    registerMaintenance();
    // From the menu, that is from within the event loop.
    bool ran = false;
    QEventLoop loop;
    // Queued at zero delay, the routine starts once loop.exec() is running. It comes back after
    // the guard has closed the dialog, and then quit() ends the loop.
    QTimer::singleShot(0, [&] {
        ran = runmenuroutine("runmaint", "Database File Maintenance");
        loop.quit();
    });
    loop.exec();
    ASSERT_TRUE(ran);
    QCoreApplication::processEvents();
    EXPECT_TRUE(noClearDuring);
    EXPECT_EQ(windowsDuring, 0);
    EXPECT_TRUE(aloneDuring);  // the closed windows' workspaces have let go of the data folder
    EXPECT_FALSE(g().plNoClear);
    ASSERT_EQ(frame.mdiArea()->subWindowList().size(), 1);
    // setlist1 and setlist2 were opened by the test, so setlist3 shows that the factory ran once
    // more and that neither old window was kept.
    EXPECT_EQ(frame.mdiArea()->subWindowList().first()->widget()->objectName(), "setlist3");
    // The frame is local to this test, so the global pointer to it is cleared before it goes out
    // of scope.
    setMainWindow(nullptr);
    clearMenuRoutines();
    clearWindowRegistry();
    setStructureCheck({});
}

TEST(Maintenance, AfterAnInstallationStartUpBringsAnOlderDataFolderToTodaysStructure)
{
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
    work.makeFolders();
    {
        // A data folder of an earlier release: a narrower field and its metadata installed.
        ASSERT_TRUE(openDatabase(databasePath()));
        ASSERT_TRUE(ensureSchema());
        ASSERT_TRUE(installMetadataFiles(g().datapath));
        ASSERT_TRUE(exec("DROP TABLE tblAct"));
        ASSERT_TRUE(exec("CREATE TABLE tblAct (act_pk INTEGER PRIMARY KEY AUTOINCREMENT, act_nme TEXT(20) DEFAULT '', "
                         "rpt_nme TEXT(100) DEFAULT '')"));
        // A row with a fixed key, looked up again after start-up to show that widening the field
        // keeps the data.
        ASSERT_TRUE(exec("INSERT INTO tblAct (act_pk, act_nme) VALUES (3, 'The Old Band')"));
        // Closed here because Startup has to open the older folder by itself.
        closeDatabase();
        // Its metadata as that release installed it: no record numbers, a narrower name.
        QString meta = QString::fromUtf8(gwtest::readAll(g().datapath + "/TableMetaData"));
        // The multiline option lets ^ match at the start of each line, so the recno lines go out
        // whole, line end included. This comes before the width is located, since removing text
        // would shift the captured position.
        meta.remove(QRegularExpression("^tbl\\w+\\s*\\|\\s*recno[^\\n]*\\n", QRegularExpression::MultilineOption));
        const QRegularExpressionMatch width =
            QRegularExpression("tblAct\\s*\\|\\s*act_nme\\s*\\|\\s*text\\s*\\|\\s*(50)").match(meta);
        ASSERT_TRUE(width.hasMatch());
        // Replaces just the two characters of the captured 50, so other fields of the same width
        // keep theirs.
        meta.replace(width.capturedStart(1), 2, "20");
        // These two checks make sure that both edits took hold; otherwise the test could pass on
        // metadata that was never old.
        ASSERT_FALSE(meta.contains("| recno"));
        ASSERT_TRUE(meta.contains("| 20 "));
        gwtest::writeAll(g().datapath + "/TableMetaData", meta.toUtf8());
    }
    // The file's presence is what counts, not its content. Start-up removes it, as checked below.
    gwtest::writeAll(work.file("INSTALL.TXT"), "x");
    // Before Startup runs, so that the structure check is in place when it is needed.
    registerMaintenance();
    {
        Startup startup;
        startup.setSplashHold({});
        startup.start();
        QSqlQuery q(database());
        // SQLite keeps a column's declared type as written, so TEXT(20) turning into TEXT(50)
        // shows that the table was rebuilt.
        ASSERT_TRUE(q.exec("SELECT type FROM pragma_table_info('tblAct') WHERE name = 'act_nme'") && q.next());
        EXPECT_EQ(q.value(0).toString(), "TEXT(50)");
        ASSERT_TRUE(q.exec("SELECT act_nme FROM tblAct WHERE act_pk = 3") && q.next());
        EXPECT_EQ(q.value(0).toString(), "The Old Band");
        // Ends the read before normalEnd(), because q is still in scope and would otherwise keep a
        // statement open on the database.
        q.finish();
        startup.normalEnd();
    }
    EXPECT_FALSE(QFile::exists(work.file("INSTALL.TXT")));
    // The edited metadata must have been replaced by the shipped text, not just patched.
    EXPECT_EQ(QString::fromUtf8(gwtest::readAll(work.file("Data/TableMetaData"))), shippedText("TableMetaData"));
    EXPECT_TRUE(QFile::exists(work.file("Data/gigwright-precheck.db")));
    clearMenuRoutines();
    setStructureCheck({});
}

TEST(MaintenanceScreenshots, TheDialogAndTheChooserAtPixelRatiosOneAndTwoInLightAndDark)
{
    // A developer build shows the Build Metadata button as well, so the pictures and the clipping
    // check cover the widest set of buttons.
    setdeveloperbuild(true);
    for (const bool dark : {false, true}) {
        const QPalette palette = dark ? gwtest::darkVariant(QApplication::palette()) : QApplication::palette();
        const QString look = dark ? "dark" : "light";
        {
            frmdbcmaint form(databasePath(), "gengigwrightdb.krt");
            form.setPalette(palette);
            form.show();
            form.adjustSize();
            gwtest::expectNothingClipped(form);
            for (int ratio : {1, 2})
                gwtest::shoot(form, "frmdbcmaint-" + look, ratio);
        }
        {
            QList<TableListRow> rows = sampleRows();
            bool pack = false;
            frmreindex chooser(rows, pack);
            chooser.setPalette(palette);
            chooser.show();
            // Shown before adjustSize(), so that the window's size allows for the long pack
            // caption and the clipping check includes it.
            chooser.showPackOption();
            chooser.adjustSize();
            gwtest::expectNothingClipped(chooser);
            for (int ratio : {1, 2})
                gwtest::shoot(chooser, "frmreindex-" + look, ratio);
        }
    }
    setdeveloperbuild(false);
}
