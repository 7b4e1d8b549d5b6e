#pragma once
// The song details window "Song Details": the one place where a song is created and edited. It
// works in its caller's workspace on the caller's buffered song table tblSongs, positioned on the
// song to show (a song the caller has just appended, or a stored one), and on the caller's act
// list. Edits go straight into that buffer; only dosave commits them, one row at a time.
//
// Six pages: "General Info" (the catalogue fields, auto-complete boxes, the act and the flags),
// "Notes", "Lyrics" and "Chords/Tab" (fixed-pitch editors with Print and PDF), "Linked Files"
// and "Setlists". Below them the record navigator over the songs in title order, OK, Cancel and
// Save. The caller reads plChangesMade once the window has closed: Save and OK set it after a
// successful save; a save made through the Yes of a save question does not.
//
// A save that the database refuses, or that meets another user's change of the same song, is
// never treated as done in silence: the store's conflict handling settles a conflict with the
// user, and a save that still failed says so and leaves the window open with the edits.

#include "libs/gigkit.h"
#include "songs/songprint.h"

#include <QList>

namespace gw {

class cmdbase;
class cntnav;
class edtgkbase;
class pagsongfiles;
class pagsongsets;
class txtautocomp;
class txttimewc;
class txtyear;

class frmsongdetails : public frmgkbase {
    Q_OBJECT
    Q_PROPERTY(bool plChangesMade READ plChangesMade WRITE setplChangesMade)
public:
    explicit frmsongdetails(QWidget* parent = nullptr);
    ~frmsongdetails() override;

    bool plChangesMade() const { return m_changesmade; }
    void setplChangesMade(bool on) { m_changesmade = on; }

    // True when the song has a title; otherwise "Please enter a Song Title." and false.
    bool validatedata();
    // Validates, then commits the current song row only, without writing over another user's
    // change. True when the song was stored.
    bool dosave();

    // The buttons.
    void save();
    void ok();
    void cancel();
    // Escape: Cancel.
    void reject() override;
    void done(int result) override;

    // Prints (output 1, the preview) or writes as PDF (output 3) the text of a page.
    void printtext(SongText text, int output);

    pgfgkbase* pageframe() const { return m_pages; }
    cntnav* navigator() const { return m_nav; }
    txtgkbase* titlebox() const { return m_title; }
    cbogkbase* actbox() const { return m_act; }
    edtgkbase* editor(SongText text) const;
    pagsongfiles* filespage() const { return m_files; }
    pagsongsets* setspage() const { return m_sets; }
    cmdbase* cmdOk() const { return m_ok; }
    cmdbase* cmdCancel() const { return m_cancel; }
    cmdbase* cmdSave() const { return m_save; }

protected:
    void formcreated() override;
    void closeEvent(QCloseEvent* event) override;

private:
    Cursor* songs() const;
    // The song row has pending changes (a freshly appended song always has).
    bool songpending() const;
    // Discards the pending changes of the song row; a freshly appended song goes away.
    void discardsong();
    // The save questions: Yes saves (false when that failed), No discards; Cancel gives false.
    bool settlechanges(const QString& question);
    bool beforemove();
    void aftermove();
    void pageentered(int index);
    void buildgeneral(QWidget* page);
    QWidget* buildtextpage(SongText text, const QString& label, const QString& field);
    QList<ComboEntry> actentries() const;

    pgfgkbase* m_pages = nullptr;
    cntnav* m_nav = nullptr;
    txtgkbase* m_title = nullptr;
    cbogkbase* m_act = nullptr;
    txtyear* m_year = nullptr;
    txttimewc* m_length = nullptr;
    QList<txtautocomp*> m_autocomp;
    edtgkbase* m_editors[3] = {nullptr, nullptr, nullptr};
    pagsongfiles* m_files = nullptr;
    pagsongsets* m_sets = nullptr;
    cmdbase* m_ok = nullptr;
    cmdbase* m_cancel = nullptr;
    cmdbase* m_save = nullptr;
    bool m_changesmade = false;
    bool m_released = false;
};

inline constexpr const char* kSongDetailsName = "frmsongdetails";
inline constexpr const char* kSongDetailsCaption = "Song Details";
inline constexpr const char* kSongTitleRequiredText = "Please enter a Song Title.";
inline constexpr const char* kSongTitleRequiredTitle = "Required Field";
inline constexpr const char* kSaveChangesFirstText = "Do you want to save changes first?";
inline constexpr const char* kSongSaveFailedText =
    "The song could not be saved. Your changes are still in the window: save again, or Cancel to discard them.";
inline constexpr const char* kSongSaveFailedTitle = "Song Not Saved";
inline constexpr const char* kPlaceholderTooltip =
    "A Placeholder provides cues to the performer. Examples might might include \"Change Guitars\",  \"Speak to "
    "Audience\", \"15-minute Break\", or \"Introduce Band Members\"";

// Registers "frmsongdetails". Start-up calls it once, before any window is opened by name.
void registerSongDetailsWindow();

} // namespace gw
