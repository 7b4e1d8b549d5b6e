/*
 * Provides the database helpers, the fixture and the window driver that the acts tests run on. The
 * SQL helpers go through gw::database() and not through the window's cursor, so they see what is
 * stored, not what is buffered. The fixture opens the database and its schema before a test makes
 * a Caller; an ActsWindow over that caller then finds its controls by name, simulates the user's
 * clicks and keys, and reads the list back through its model.
 */
#include "actstest.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/genpageframe.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

namespace actstest {

namespace {

// Values are bound in the order of the placeholders. A failure is recorded with EXPECT, which does
// not end the test, so the caller still gets a query, one without rows.
QSqlQuery run(const QString& text, const QVariantList& values)
{
    QSqlQuery q(gw::database());
    EXPECT_TRUE(q.prepare(text)) << text.toStdString() << ": " << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << text.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}

template <typename T>
T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

void sql(const QString& text, const QVariantList& values)
{
    run(text, values);
}

QStringList column(const QString& text, const QVariantList& values)
{
    QSqlQuery q = run(text, values);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

long long scalar(const QString& text, const QVariantList& values)
{
    QSqlQuery q = run(text, values);
    // -1 means no row, which no count can be confused with.
    return q.next() ? q.value(0).toLongLong() : -1;
}

int addAct(const QString& name, const QString& layout)
{
    QSqlQuery q = run(QStringLiteral("INSERT INTO tblAct (act_nme, rpt_nme) VALUES (?, ?)"), {name, layout});
    return q.lastInsertId().toInt();
}

QString storedName(int act)
{
    const QStringList v = column(QStringLiteral("SELECT act_nme FROM tblAct WHERE act_pk = ?"), {act});
    // The marker keeps a missing act apart from an act stored with an empty name.
    return v.isEmpty() ? QStringLiteral("<no act>") : v.first();
}

QString storedLayout(int act)
{
    const QStringList v = column(QStringLiteral("SELECT rpt_nme FROM tblAct WHERE act_pk = ?"), {act});
    return v.isEmpty() ? QStringLiteral("<no act>") : v.first();
}

QString layoutFile(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    gwtest::writeAll(path, "<layout/>");
    return path;
}

void ActsTest::SetUp()
{
    folder.makeFolders();
    QString error;
    // The schema needs the open database, and a failed ASSERT here keeps the test body from
    // running.
    ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
    ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
}

void ActsTest::TearDown()
{
    // The fixture's members are destroyed after TearDown, so the database is closed before the
    // folder object goes.
    gw::closeDatabase();
}

Caller::Caller() : m_window(nullptr, gw::WorkspaceChoice::Private) {}

gw::Workspace& Caller::ws() const
{
    return m_window.dataworkspace();
}

// Keeps a reference to the caller, so a test declares its Caller first and it is destroyed last.
ActsWindow::ActsWindow(Caller& caller, bool active) : m_caller(caller), m_window(new gw::frmacts(caller.widget()))
{
    gw::frmacts& w = *m_window;
    pages = child<gw::pgfgen>(w, "Pgfgen1");
    grid = child<gw::gengrid>(w, "Gengrid1");
    add = child<gw::cmdbase>(w, "Cmdadd1");
    del = child<gw::cmdbase>(w, "CMDDELETE1");
    choose = child<gw::cmdbase>(w, "Cmdbase1");
    save = child<gw::cmdbase>(w, "CMDSAVE1");
    undo = child<gw::cmdbase>(w, "Cmdundo1");
    exit = child<gw::cmdbase>(w, "Cmdexit1");
    name = child<QLineEdit>(w, "txtact_nme");
    layout = child<QLineEdit>(w, "Txtrpt_nme");
    w.show();
    if (active) {
        QApplication::setActiveWindow(&w);
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    QCoreApplication::processEvents();
}

ActsWindow::~ActsWindow() = default;

gw::Cursor* ActsWindow::cursor() const
{
    return m_caller.ws().cursor(QStringLiteral("tblAct"));
}

QStringList ActsWindow::listed() const
{
    QStringList names;
    const QAbstractItemModel* model = grid->model();
    // A grid without a model counts as an empty list.
    for (int row = 0; model && row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

int ActsWindow::page() const
{
    return pages->currentIndex();
}

void ActsWindow::clickTab(int page)
{
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
}

void ActsWindow::type(QLineEdit* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    // Selecting and deleting first means that an empty text clears the box, although keyClicks
    // then types nothing.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void ActsWindow::pick(const QString& act)
{
    const int row = int(listed().indexOf(act));
    // A failed ASSERT returns only from pick, not from the test, so a test that depends on the
    // selection checks the current act itself.
    ASSERT_GE(row, 0) << act.toStdString();
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void ActsWindow::rename(const QString& newName)
{
    clickTab(1);
    type(name, newName);
    save->click();
}

} // namespace actstest
