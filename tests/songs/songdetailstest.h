#pragma once
// What the song details window's tests share: the songs fixture with the shipped layouts in the
// reports folder, the auto-complete store in the working folder, the window registered by name,
// nothing launched by the shell, and a caller that holds its tables as the set list window does
// (songs, set lists and running orders buffered, acts and linked files written at once, the act
// list tmpAct) and positions the song table before it opens the window.

#include "songstest.h"

#include "songs/frmsongdetails.h"
#include "store/shellexec.h"

#include <QStringList>

namespace songstest {

class DetailsCaller {
public:
    DetailsCaller();
    gw::Workspace& ws() const;
    QWidget* widget() { return &m_window; }
    gw::Cursor* songs() const;
    // Positions the song table on the stored song (title order, as the caller sets it).
    bool position(qint64 key);
    // Appends a new song as Add does: a new key, active, of the act; returns the key.
    qint64 add(int act = 0);

private:
    gw::frmgkbase m_window;
};

class SongDetailsTest : public SongsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An act stored with its key.
    int addAct(const QString& name);
    // A set list with its running order (song keys in order).
    void addSet(int key, const QString& desc, const QString& date, int act, const QList<int>& songs);
    // What the shell was asked to open.
    QStringList opened;
    QStringList shownInFolder;

private:
    gw::ShellBackend m_previousShell;
};

// The window made over the caller as the set list window opens it, shown and active.
std::unique_ptr<gw::frmsongdetails> openDetails(DetailsCaller& caller);

// The rows of the set lists page as "date|description|act".
QStringList gridRows(QWidget* grid);

} // namespace songstest
