#pragma once
// What the song filter's tests share: a fresh working folder with gigwright.db and its schema,
// the scripted dialogs, songs stored as another user would store them, and a caller window with a
// workspace of its own that holds a song filter in cSongFilterExp, as the set list window does.

#include "core/scripteddialogs.h"
#include "libs/gigkit.h"
#include "songs/songfilter.h"
#include "libs/widgettest.h"
#include "support/workfolder.h"

#include <QAccessible>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace gw {
class Workspace;
void PrintTo(const SongFilter& filter, std::ostream* os);
}

namespace songstest {

// A stored song; a missing value is stored as NULL.
struct Song {
    QString title = {};
    std::optional<QString> artist = std::nullopt;
    std::optional<QString> album = std::nullopt;
    std::optional<QString> style = std::nullopt;
    std::optional<QString> tempo = std::nullopt;
    bool active = true;
    int act = 0;
};

// Stores the songs with the keys 1, 2, 3... after those stored already; the key of the last one.
int addSongs(const QList<Song>& songs);
// Runs a statement with bound values.
void sql(const QString& text, const QVariantList& values = {});
// The first column of every row of a query.
QStringList column(const QString& text, const QVariantList& values = {});

// A library of 40 songs of three acts, as a band keeps it.
QList<Song> realisticLibrary();

// The name a screen reader speaks for the control.
QString accessibleName(QWidget* control);
QAccessible::Role accessibleRole(QWidget* control);

class SongsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    gwtest::WorkFolder folder;
    gw::ScopedScriptedDialogs dialogs;
};

// A set list window stand-in: a private workspace and a song filter in cSongFilterExp.
class Caller {
public:
    Caller();
    gw::Workspace& ws() const;
    gw::frmgkbase* widget() { return &m_window; }
    gw::SongFilter filter() const;
    void setFilter(const gw::SongFilter& filter);

private:
    gw::frmgkbase m_window;
};

// Runs `act` on the modal window once it is up, then (unless it closed) closes it with its close box.
void whileModal(std::function<void(QWidget&)> act);

} // namespace songstest
