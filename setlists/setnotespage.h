#pragma once
// Page 3 of the set list window, "Additional Setlist Info": the displayed set list's favourite
// flag and notes. "Import Notes from Songs" appends the notes of the running order's songs (each
// under its title and a line of hyphens); "Print" puts the stored notes on a song text sheet
// (the rptlyrics layout) in the print preview; "Save" is the window's save, "Undo" discards the
// set list row's pending changes. The page's own save (the save question's Yes) commits the set
// list row.

#include "libs/genpageframe.h"

namespace gw {

class chkgkbase;
class edtgkbase;
class frmsetlist;

class SetNotesPage : public pggen {
    Q_OBJECT
public:
    // Adds the page to the window's page frame.
    static SetNotesPage* add(frmsetlist* window, pgfgen* pages);

    void Activate() override;

    // The page's buttons.
    void importnotes();
    void printnotes();
    void undo();

    chkgkbase* favourite() const { return m_favourite; }
    edtgkbase* notes() const { return m_notes; }

private:
    void build();
    // tblSetlists stands on the displayed set list (past its end for none); false for none.
    bool positionset();

    frmsetlist* m_window = nullptr;
    chkgkbase* m_favourite = nullptr;
    edtgkbase* m_notes = nullptr;
};

// The notes gathered from songs: the current notes (without surrounding blanks), then for each
// song that has notes its title, a line of 30 hyphens and the notes, blocks apart by an empty
// line. Line breaks are CR LF.
struct SongNotes {
    QString title;
    QString notes;
    bool placeholder = false;
};
QString gathersongnotes(const QString& current, const QList<SongNotes>& songs);

} // namespace gw
