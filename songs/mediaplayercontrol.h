#pragma once
// The media player control of the media player window: a media collection (files added by path),
// a playlist played from its first item to its last, and the player's own face: play/pause,
// stop, previous, next, a position slider with the elapsed and total time, volume, the playlist
// with the item being played marked, and the video of a file that has one.
//
// It plays through Qt Multimedia on its GStreamer backend (useGStreamerBackend runs before the
// first player is made: the FFmpeg backend is never chosen).

#include "songs/playlistmodel.h"

#include <QMediaPlayer>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QListView;
class QSlider;
class QToolButton;
class QVideoWidget;

namespace gw {

class mediaplayercontrol : public QWidget {
    Q_OBJECT
public:
    explicit mediaplayercontrol(QWidget* parent = nullptr);
    ~mediaplayercontrol() override;

    // ---- the operations the window uses
    // The media collection: an item for the file at the path.
    MediaItem add(const QString& path) const;
    // The current playlist: the item goes at its end.
    void append(const MediaItem& item);
    // Plays the playlist from its first item (nothing for an empty playlist).
    void play();

    // ---- what the user operates
    void playpause();
    void stop();
    void previous();
    void next();
    void playitem(int index);

    const PlaylistModel& playlist() const { return m_playlist; }
    // The playlist item being played (or paused); -1 for none.
    int current() const { return m_playlist.current(); }
    QMediaPlayer* player() const { return m_player; }
    QListView* playlistview() const { return m_list; }

protected:
    void changeEvent(QEvent* event) override;

signals:
    // The player's state or the status of its media changed.
    void statusChanged();

private:
    void build();
    void mediastatus(QMediaPlayer::MediaStatus status);
    void showtime();
    void showstate();
    // The buttons' pictures, drawn in the palette's text colour (light on a dark desktop).
    void paintpictures();

    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoWidget* m_video = nullptr;
    PlaylistModel m_playlist;
    QListView* m_list = nullptr;
    QToolButton* m_play = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QSlider* m_position = nullptr;
    QSlider* m_volume = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_title = nullptr;
    bool m_seeking = false;
};

// Makes Qt Multimedia take its GStreamer backend: set before the first player of the process is
// made (the backend is chosen once, then). Any other choice in the environment is replaced.
void useGStreamerBackend();

// The multimedia backend this process has loaded: "gstreamer", "ffmpeg", both joined by "+",
// or "" before any player was made. Read from the libraries mapped into the process.
QString loadedMediaBackend();

} // namespace gw
