#pragma once
// What the set finder's and the copy's tests share: a fresh working folder with gigwright.db, its
// schema and a settings file, the scripted dialogs, the finder registered by name, and a caller
// window with a workspace of its own whose set list tables are buffered as the set list window
// buffers them.

#include "core/scripteddialogs.h"
#include "libs/gigkit.h"
#include "support/workfolder.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>

namespace gw {
class Cursor;
class Workspace;
class frmfindset;
}

namespace findsettest {

// Setting up and reading back rows (values bound).
void sql(const QString& text, const QVariantList& values = {});
QStringList column(const QString& text, const QVariantList& values = {});
long long scalar(const QString& text, const QVariantList& values = {});

int addAct(const QString& name);
void addSong(qint64 id, const QString& title, const QString& artist, const QString& length, int act = 0);
void addSet(qint64 id, const QString& description, const QDate& date, int act = 0);
// Stored running-order rows of the set list: one per song, norder 1..n, keys from firstKey on.
void addOrder(qint64 set, const QList<qint64>& songs, qint64 firstKey);
// The counter's last key in tblNextKeys.
void setCounter(const QString& counter, qint64 last);
long long counter(const QString& counter);

// A band's library: four acts, forty songs, five set lists of twenty songs (one without an act).
void realisticLibrary();

class FindSetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The sort setting in the settings file.
    void storeSort(const QString& value);
    QString storedSort() const;

    gwtest::WorkFolder folder;
    gw::ScopedScriptedDialogs dialogs;
};

// A window with a private workspace, as the set list window has, with tblSetlists, tblSetSongs and
// tblAct open; the first two in optimistic table buffering.
class Caller {
public:
    Caller();
    gw::Workspace& ws() const;
    QWidget* widget() { return &m_window; }
    gw::Cursor* setlists() const;
    gw::Cursor* setsongs() const;
    // Appends a new set list dated today, as Add does; its key.
    qint64 addnew();

private:
    gw::frmgkbase m_window;
};

// Once the finder runs modally, does what `act` says to it; closes it when `act` did not.
void whileOpen(std::function<void(gw::frmfindset&)> act);

// The rows the finder's list shows: one text per row, its cells joined by " | ".
QStringList listed(const gw::frmfindset& finder);

} // namespace findsettest
