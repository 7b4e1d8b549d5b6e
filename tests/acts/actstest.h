#pragma once
// What the acts window's tests share: a fresh working folder with gigwright.db and its schema,
// the scripted dialogs, a caller window with a workspace of its own (as the set list window has)
// and the acts window it opens, with its controls found by name.

#include "acts/frmacts.h"
#include "core/scripteddialogs.h"
#include "libs/cmdbase.h"
#include "libs/gigkit.h"
#include "support/workfolder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

namespace gw {
class Cursor;
class gengrid;
class pgfgen;
class Workspace;
}

namespace actstest {

// Setting up and reading back rows (values bound).
void sql(const QString& text, const QVariantList& values = {});
QStringList column(const QString& text, const QVariantList& values = {});
long long scalar(const QString& text, const QVariantList& values = {});
// A stored act; its key.
int addAct(const QString& name, const QString& layout = {});
// The stored name and layout of an act.
QString storedName(int act);
QString storedLayout(int act);

class ActsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    gwtest::WorkFolder folder;
    gw::ScopedScriptedDialogs dialogs;
};

// A window with a private workspace that opens the acts window in it.
class Caller {
public:
    Caller();
    gw::Workspace& ws() const;
    QWidget* widget() { return &m_window; }

private:
    gw::frmgkbase m_window;
};

class ActsWindow {
public:
    // Made over the caller and shown (and made the active window when asked).
    explicit ActsWindow(Caller& caller, bool active = false);
    ~ActsWindow();

    gw::frmacts& window() { return *m_window; }
    bool plDeleted() const { return m_window->plDeleted(); }
    gw::Cursor* cursor() const;  // tblAct in the caller's workspace

    // The names the list shows, top to bottom.
    QStringList listed() const;
    int page() const;
    // A click on the tab of the page (from 0), as the user makes it.
    void clickTab(int page);
    // Replaces the text of a box as the user types it.
    void type(QLineEdit* box, const QString& text);
    // Goes to the act of that name in the list, as a click on its row does.
    void pick(const QString& name);
    // Renames the current act on the details page and saves it.
    void rename(const QString& name);

    gw::pgfgen* pages;
    gw::gengrid* grid;
    gw::cmdbase* add;
    gw::cmdbase* del;
    gw::cmdbase* choose;
    gw::cmdbase* save;
    gw::cmdbase* undo;
    gw::cmdbase* exit;
    QLineEdit* name;
    QLineEdit* layout;

private:
    Caller& m_caller;
    std::unique_ptr<gw::frmacts> m_window;
};

// A layout file in the folder; its full path.
QString layoutFile(const QString& folder, const QString& name);

} // namespace actstest
