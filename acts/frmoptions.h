#pragma once
// The options dialog, "Options": which songs the set editor's song list offers (active, inactive
// or both), and the default layouts of the set list output and of the Songs List report. The
// settings live in the globals gcsongdisplay, gcsetlistform and gcsongform and in the settings
// file (SONGDISPLAY, SETLISTFORM, SONGFORM in the application's section).
//
// The two layout lists hold the layout files of the reports folder, by file name with extension,
// in name order. Each shows the current layout whatever the case of the stored name and whatever
// extension it was stored with; a layout that is not in the folder shows no entry, and OK then
// writes the stored name back unchanged, so an act's layout that lies elsewhere keeps working.
//
// OK stores what is chosen and sets glrefreshsongs when the songs to display changed, so the set
// list window refills its song list when next activated. Cancel (or Esc) changes nothing.

#include "libs/gigkit.h"

#include <QStringList>

namespace gw {

class cmdcancel;
class cmdok;

class frmoptions : public frmgkbase {
    Q_OBJECT
public:
    explicit frmoptions(QWidget* parent = nullptr);

    // The OK button's work: the globals and the settings file take the chosen values; the dialog
    // closes.
    void saveoptions();

    lblgkbase* lblSongDisplay = nullptr;
    cbogkbase* cboSongDisplay = nullptr;
    lblgkbase* lblSetForm = nullptr;
    cbogkbase* cboSetForm = nullptr;
    lblgkbase* lblSongForm = nullptr;
    cbogkbase* cboSongForm = nullptr;
    cmdok* Cmdok1 = nullptr;
    cmdcancel* Cmdcancel1 = nullptr;

private:
    // What a layout list shows: its chosen entry, or the stored name when none is chosen.
    static QString layoutvalue(const cbogkbase* list, const QString& stored);

    QString m_storedSetForm;
    QString m_storedSongForm;
};

inline constexpr const char* kOptionsCaption = "Options";
inline constexpr const char* kSongDisplayLabel = "Songs to Display in Song List:";
inline constexpr const char* kSetFormLabel = "Default Setlist Report Layout:";
inline constexpr const char* kSongFormLabel = "Default Songs List Report Layout:";

// The three entries of the songs-to-display list, in order.
QStringList songdisplayentries();
// The entry (from 0) for a stored songs-to-display value: "A" 0, "I" 1, "B" 2, anything else 0.
int songdisplayentry(const QString& stored);

// The layout files of folder (names with their extension), in name order without regard to case.
QStringList layoutfiles(const QString& folder);
// The entry of files that names the stored layout: the stored name's file part with the layout
// extension in place of any it has, matched exactly first and then without regard to case; -1
// when none matches.
int layoutentry(const QStringList& files, const QString& stored);

} // namespace gw
