#pragma once
// The set list window: the program's main window, a sub-window of the main window's MDI area,
// the only modeless window. Several may be open side by side, each with a data workspace of its
// own (its own tables, positions and edit buffers).
//
// Page 1, "Setlists", is the browser over the working cursor tmpSet (filtered by act, favourites
// and upcoming dates, in one of four orders); page 2, "Setlist Details", edits the current set
// list (tblSetlists follows tmpSet by pksetid) and composes its running order from the song
// library with the mover control; pages 3 and 4 hold the notes and linked files.
//
// The running order on the screen is the working cursor cursetsongs (title, song key,
// running-order key), in screen order; the song picker is the working cursor cursongs (title,
// song key), filled from tblSongs in title order under the picker's tests.

#include "core/setlistcommands.h"
#include "libs/gigkit.h"
#include "songs/songfilter.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;

namespace gw {

class Cursor;
class Workspace;
class chkfilter;
class cmdbase;
class cntgkmover;
class gengrid;
class pgfgen;
class pggen;
namespace moverlist {
class lstbase;
}

class frmsetlist : public frmgkbase, public SetListCommands {
    Q_OBJECT
    Q_PROPERTY(int nactivepage READ nactivepage WRITE setnactivepage)
    Q_PROPERTY(gw::SongFilter cSongFilterExp READ cSongFilterExp WRITE setcSongFilterExp)
public:
    explicit frmsetlist(QWidget* parent = nullptr);
    ~frmsetlist() override;

    int nactivepage() const { return m_nactivepage; }
    void setnactivepage(int page) { m_nactivepage = page; }
    SongFilter cSongFilterExp() const { return m_filter; }
    void setcSongFilterExp(const SongFilter& filter) { m_filter = filter; }

    // ---- the window's methods
    // Rebuilds the browser under its filters.
    bool getsetlists();
    // Refills the song picker, keeping the selected song when it is still offered.
    void getsongs();
    // Reloads the running order of the displayed set list, pending edits included.
    void getsetsongs();
    // Checks the displayed set list before saving.
    bool validatedata();
    // Saves the displayed set list and its running order.
    bool dosave();

    // ---- page 1
    void addsetlist();
    void editsetlist();
    void deletesetlist();
    // ---- page 2
    void newsetlist();
    void movearrow(int place);  // 0 top, 1 up, 2 down, 3 bottom
    void removesong();
    void removeallsongs();
    void undo();
    void addsong();
    void editsong();
    void deletesong();
    void editrunningordersong();
    // Discards every pending change of the set list, its browser row and its running order.
    void revertall();
    // The running order changed (songs copied in, moved or removed): the save question asks.
    // The displayed set list row is marked changed in its buffer too, so every change test sees it.
    void markchanged();
    bool orderchanged() const { return m_orderchanged; }
    // The displayed set list's key; 0 when the browser is empty.
    qint64 displayedsetid() const;
    // Puts tblSetlists on the displayed set list; past its end (and false) when there is none.
    bool positiondisplayedset();

    // ---- SetListCommands
    int activepage() const override;
    void reject() override;
    bool press(int page, const QString& control) override;

    // The window's own part of a refresh: the date box of a set list without a date.
    void refresh() override;

    pgfgen* pages() const { return m_pages; }
    cntgkmover* mover() const { return m_mover; }
    Workspace& workspace() const { return dataworkspace(); }

protected:
    void formcreated() override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class SetEditorPage;
    void loadtables();
    void buildbrowserpage();
    void buildeditorpage();
    void buildtmpact();
    void followbrowser();
    // A new set list dated today in the browser and the table, and, when set lists are stored,
    // the question whether to copy one (newfromexisting). key is 0 when no key could be drawn.
    struct NewSetList {
        qint64 key = 0;
        bool asked = false;   // the user chose to copy
        bool picked = false;  // ... and picked a set list
    };
    NewSetList appendsetlist();
    // Opens the song details window on the song of the list's selected row; false when there is
    // none, the song is not found or the window does not exist. *changed: plChangesMade.
    bool opensongdetails(const moverlist::lstbase* list, bool* changed);
    void enterEditor();
    void offsetwindow();
    // The window became the active one: refill the picker when asked, re-assert its act.
    void becameactive();
    void actsmanaged(QWidget* form, int page);
    void release();
    Cursor* cursor(const QString& alias) const;
    QWidget* control(int page, const QString& name) const;

    pgfgen* m_pages = nullptr;
    // page 1
    cbogkbase* m_actfilter = nullptr;
    cbogkbase* m_sort = nullptr;
    chkgkbase* m_favourites = nullptr;
    chkgkbase* m_future = nullptr;
    gengrid* m_grid = nullptr;
    // page 2
    cbogkbase* m_act = nullptr;
    QDateEdit* m_date = nullptr;
    txtgkbase* m_desc = nullptr;
    cntgkmover* m_mover = nullptr;
    chkgkbase* m_actsongs = nullptr;
    chkgkbase* m_favsongs = nullptr;
    chkfilter* m_filterbutton = nullptr;

    SongFilter m_filter;
    int m_nactivepage = 1;
    bool m_orderchanged = false;
    bool m_released = false;
    bool m_following = false;
    bool m_placed = false;
    bool m_closed = false;
};

// The texts of the window.
inline constexpr const char* kSetListCaption = "Gigwright - Setlist Creation Software";
inline constexpr const char* kAllActs = "All Acts";
inline constexpr const char* kActTooltip = "Right-click to Add, Edit, or Delete an Act";

// What closing the last set list window does: leave the event loop (the program then ends). A
// test puts its own in place; an empty function restores the default. Returns the one before.
std::function<void()> setlastwindowclosed(std::function<void()> end);

// Registers "frmsetlist". Start-up calls it once; the first window is opened by this name.
void registerSetListWindow();

} // namespace gw
