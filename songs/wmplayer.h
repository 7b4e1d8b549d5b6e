#pragma once
// The media player window "Playlist": plays the linked files of the displayed set list one after
// the other, so that a performer can rehearse a set in running order. Modal, always on top, in
// its caller's workspace; its whole face is the media player control.
//
// Opening builds the playlist once from the caller's curAttach, in the cursor's order and under
// its filter, leaving out files that do not exist (without a message), puts the cursor back on
// the row it stood on, and plays from the first item. Closing ends playback.

#include "libs/gigkit.h"

namespace gw {

class mediaplayercontrol;

class wmplayer : public frmgkbase {
    Q_OBJECT
public:
    explicit wmplayer(QWidget* parent = nullptr);
    ~wmplayer() override;

    mediaplayercontrol* control() const { return m_control; }
    void done(int result) override;

protected:
    void formcreated() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildplaylist();
    // The control at 1 pixel from the left and top, 2 pixels narrower and 5 lower than the window.
    void placecontrol();

    mediaplayercontrol* m_control = nullptr;
};

inline constexpr const char* kMediaPlayerCaption = "Playlist";

// Registers "wmplayer". Start-up calls it once.
void registerMediaPlayerWindow();

} // namespace gw
