#pragma once
// Page 4 of the set list window, "Linked Files": every file linked to the songs of the displayed
// set list (working cursor curAttach, in running order, with each file's place norder and its
// extension myext), a type filter over them, the set list's media folder, copying the shown files
// into it, and playing them in the media player window (opened by name, "wmplayer").
//
// curAttach and curSongIds are rebuilt from the stored data on every entry into the page. The
// media folder is the set list's media_val, pending until saved; showing the stored folder never
// counts as a change.

#include "libs/genpageframe.h"

#include <QStringList>

namespace gw {

class cbogkbase;
class frmsetlist;
class gengrid;
namespace filelib {
class get_path;
}

class SetMediaPage : public pggen {
    Q_OBJECT
public:
    static SetMediaPage* add(frmsetlist* window, pgfgen* pages);

    void Activate() override;

    // Steps 1 to 6 of entering the page: the set list's folder, its running order, its files and
    // the type list made afresh.
    void enterpage();
    // The type filter: entry 0 shows every file, the others the files of one extension.
    void applyfilter(int entry);
    // Sets the media folder as typing, the folder dialog and entering the page do: a folder that
    // does not exist is created when the user agrees. False when the value was not taken (on
    // entering it is always shown).
    bool setmediafolder(const QString& folder, bool entering = false);

    // The page's buttons.
    void openfile();
    void openfilelocation();
    void openfolder();
    void copytomediafolder();
    void openplaylist();
    void browsefolder();
    void undo();

    cbogkbase* typelist() const { return m_ext; }
    gengrid* grid() const { return m_grid; }
    filelib::get_path* picker() const { return m_picker; }

private:
    void build();
    bool positionset();
    void rebuildfiles();
    void filltypes();
    // The full path of the current file row; "" for none.
    QString currentfile() const;

    frmsetlist* m_window = nullptr;
    filelib::get_path* m_picker = nullptr;
    cbogkbase* m_ext = nullptr;
    gengrid* m_grid = nullptr;
    QStringList m_types;  // the extensions behind the entries after the first
    QString m_taken;      // the folder the picker last took
};

// The extension of a file as the page files it: without the dot, cut to four characters.
QString fileextension(const QString& path);

// The media player window's name in the window registry.
inline constexpr const char* kMediaPlayerWindow = "wmplayer";

} // namespace gw
