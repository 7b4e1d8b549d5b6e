#pragma once
// The song filter window, "Filter Song List": four distinct-values drop-downs ("Artist:",
// "Album:", "Style:", "Tempo:") and OK and Cancel. It is modal and works in its caller's
// workspace. Nothing is chosen when it opens.
//
// The caller hands its song filter in (the window's first argument when opened by name, or
// setcSongFilterExp) and reads the result from the property cSongFilterExp once the window has
// closed. OK with nothing chosen says so and stays open; otherwise it leaves the criteria chosen,
// in the order artist, album, style, tempo. Cancel, Escape and the close box leave an empty
// filter. Both set glrefreshsongs, so the song picker is refilled.

#include "libs/gigkit.h"
#include "songs/songfilter.h"

namespace gw {

class cbodistinctvalues;
class cmdbase;

class frmfiltersongs : public frmgkbase {
    Q_OBJECT
    Q_PROPERTY(gw::SongFilter cSongFilterExp READ cSongFilterExp WRITE setcSongFilterExp)
public:
    explicit frmfiltersongs(QWidget* parent = nullptr, const SongFilter& current = {});
    ~frmfiltersongs() override;

    SongFilter cSongFilterExp() const { return m_filter; }
    void setcSongFilterExp(const SongFilter& filter) { m_filter = filter; }

    cbodistinctvalues* dropdown(SongField field) const;

    // The two buttons.
    void ok();
    void cancel();
    // Escape and the close box: Cancel.
    void reject() override;

protected:
    void formcreated() override;

private:
    SongFilter m_filter;
    QList<cbodistinctvalues*> m_dropdowns;  // in field order
    cmdbase* m_ok = nullptr;
    cmdbase* m_cancel = nullptr;
};

// The texts of the window.
inline constexpr const char* kFilterSongsCaption = "Filter Song List";
inline constexpr const char* kNoFilterChosenText = "No filter criteria has been chosen.";
inline constexpr const char* kNoFilterChosenTitle = "No Filter Chosen";

// Registers "frmFilterSongs". Start-up calls it once, before any window is opened by name.
void registerSongFilterWindow();

} // namespace gw
