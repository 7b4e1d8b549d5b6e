/*
 * Drives a media player from a playlist and keeps a row of controls in step with both. An item is
 * started through playitem, whether by a button, an activated row or the end of the item before;
 * it marks the row, hands the file to the player and starts it. The player's signals then come
 * back through mediastatus, showstate and showtime, which read the player and the playlist afresh
 * instead of keeping a copy of their state. The one thing remembered for the display is m_seeking,
 * set while the user holds the position slider.
 */
#include "songs/mediaplayercontrol.h"

#include <QAudioOutput>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace gw {

namespace {

// Drops the part below a second and shows hours only from one hour on: 61500 gives 1:01 and
// 3725000 gives 1:02:05. A negative time counts as 0 and gives 0:00.
QString clocktext(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

enum class Glyph { Play, Pause, Stop, Previous, Next, Blank };

// A picture of the player's own: simple shapes in the colour given, at one and two pixels per point.
QIcon glyphicon(Glyph glyph, const QColor& colour, int size = 24)
{
    QIcon icon;
    for (int ratio : {1, 2}) {
        QPixmap pixmap(size * ratio, size * ratio);
        // With the ratio set before the painter is made, the drawing below works in units of size
        // on both pixmaps, though the second has twice the pixels each way.
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The shapes are laid out on a grid of 24 by 24; u is one grid step, so at size 12 a step
        // is 0.5.
        const qreal u = size / 24.0;
        // x is the left edge and w the width whichever way the triangle points. It reaches from
        // grid row 5 to 19, with its tip on the middle row 12.
        auto triangle = [&](qreal x, qreal w, bool right) {
            QPainterPath path;
            if (right) {
                path.moveTo(x, 5 * u);
                path.lineTo(x + w, 12 * u);
                path.lineTo(x, 19 * u);
            } else {
                path.moveTo(x + w, 5 * u);
                path.lineTo(x, 12 * u);
                path.lineTo(x + w, 19 * u);
            }
            path.closeSubpath();
            p.drawPath(path);
        };
        switch (glyph) {
        case Glyph::Play: triangle(7 * u, 12 * u, true); break;
        case Glyph::Pause:
            p.drawRect(QRectF(6 * u, 5 * u, 4 * u, 14 * u));
            p.drawRect(QRectF(14 * u, 5 * u, 4 * u, 14 * u));
            break;
        case Glyph::Stop: p.drawRect(QRectF(6 * u, 6 * u, 12 * u, 12 * u)); break;
        case Glyph::Previous:
            // The bar covers 4 to 6.5 and the triangles 6.5 to 13.5 and 13 to 20; the half step of
            // overlap leaves no gap between them. Next is the mirror image.
            p.drawRect(QRectF(4 * u, 5 * u, 2.5 * u, 14 * u));
            triangle(6.5 * u, 7 * u, false);
            triangle(13 * u, 7 * u, false);
            break;
        case Glyph::Next:
            triangle(4 * u, 7 * u, true);
            triangle(10.5 * u, 7 * u, true);
            p.drawRect(QRectF(17.5 * u, 5 * u, 2.5 * u, 14 * u));
            break;
        // The transparent pixmap still goes into the icon, so a blank takes up as much room as a
        // drawn picture.
        case Glyph::Blank: break;
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QToolButton* playerbutton(QWidget* parent, const char* name, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    return b;
}

} // namespace

void useGStreamerBackend()
{
    qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("gstreamer"));
}

QString loadedMediaBackend()
{
    // The backends are plugins loaded on first use; the process's map of loaded libraries tells
    // which one it was.
    QFile maps(QStringLiteral("/proc/self/maps"));
    // A system without this file gives the same empty answer as a process that has loaded neither
    // plugin.
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = maps.readAll();
    QStringList found;
    if (text.contains("libgstreamermediaplugin"))
        found << QStringLiteral("gstreamer");
    if (text.contains("libffmpegmediaplugin"))
        found << QStringLiteral("ffmpeg");
    return found.join(QLatin1Char('+'));
}

// The order counts: build reads the volume from m_audio and the state from m_player, so both are
// made first, and the video widget exists only after build, so the player gets it then. The
// signals are connected last, when the widgets their handlers touch are there.
mediaplayercontrol::mediaplayercontrol(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mediaplayercontrol"));
    useGStreamerBackend();
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    build();
    m_player->setVideoOutput(m_video);

    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &mediaplayercontrol::mediastatus);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this] {
        showstate();
        emit statusChanged();
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this] { showtime(); });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this] { showtime(); });
    connect(m_player, &QMediaPlayer::hasVideoChanged, this, [this](bool video) { m_video->setVisible(video); });
    connect(m_audio, &QAudioOutput::volumeChanged, this, [this](float volume) {
        // Without the block the rounded slider value would go back to the audio output: a volume
        // of 0.426 shows as 43 and would then be set to 0.43.
        const QSignalBlocker block(m_volume);
        m_volume->setValue(qRound(volume * 100));
    });
}

mediaplayercontrol::~mediaplayercontrol()
{
    // Stopping here lets the state change reach showstate while m_playlist and the child widgets
    // still exist.
    m_player->stop();
}

void mediaplayercontrol::build()
{
    m_video = new QVideoWidget(this);
    m_video->setObjectName(QStringLiteral("videoOutput"));
    m_video->setAccessibleName(QStringLiteral("Video"));
    m_video->setMinimumHeight(180);
    m_video->hide();

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblNowPlaying"));
    // A file name that happens to look like markup is shown as it is written.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAccessibleName(QStringLiteral("Now playing"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_previous = playerbutton(this, "cmdPrevious", QStringLiteral("Previous"));
    m_play = playerbutton(this, "cmdPlay", QStringLiteral("Play"));
    m_stop = playerbutton(this, "cmdStop", QStringLiteral("Stop"));
    m_next = playerbutton(this, "cmdNext", QStringLiteral("Next"));
    connect(m_previous, &QToolButton::clicked, this, &mediaplayercontrol::previous);
    connect(m_play, &QToolButton::clicked, this, &mediaplayercontrol::playpause);
    connect(m_stop, &QToolButton::clicked, this, &mediaplayercontrol::stop);
    connect(m_next, &QToolButton::clicked, this, &mediaplayercontrol::next);

    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("sldPosition"));
    m_position->setAccessibleName(QStringLiteral("Position"));
    m_position->setRange(0, 0);
    // From press to release showtime leaves the slider alone, so that playback does not pull the
    // handle away; the player is moved once, at the release.
    connect(m_position, &QSlider::sliderPressed, this, [this] { m_seeking = true; });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        m_seeking = false;
        m_player->setPosition(m_position->value());
    });
    // Key presses and page steps come this way. The signal is sent before the slider's value
    // changes, so the new place is in sliderPosition while value still holds the old one. A drag
    // is left to the release above.
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            m_player->setPosition(m_position->sliderPosition());
    });
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("lblTime"));
    m_time->setAccessibleName(QStringLiteral("Elapsed and total time"));
    m_time->setTextFormat(Qt::PlainText);

    auto* volumeLabel = new QLabel(QStringLiteral("&Volume:"), this);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setObjectName(QStringLiteral("sldVolume"));
    m_volume->setAccessibleName(QStringLiteral("Volume"));
    m_volume->setRange(0, 100);
    // The slider counts in hundredths: a volume of 0.5 shows as 50. The value is set before
    // valueChanged is connected, so it is not sent back to the audio output.
    m_volume->setValue(qRound(m_audio->volume() * 100));
    m_volume->setMaximumWidth(120);
    volumeLabel->setBuddy(m_volume);
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) { m_audio->setVolume(value / 100.0f); });

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lstPlaylist"));
    m_list->setAccessibleName(QStringLiteral("Playlist"));
    m_list->setModel(&m_playlist);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { playitem(index.row()); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton* b : {m_previous, m_play, m_stop, m_next})
        buttons->addWidget(b);
    buttons->addSpacing(8);
    buttons->addWidget(m_position, 1);
    buttons->addWidget(m_time);
    buttons->addSpacing(8);
    buttons->addWidget(volumeLabel);
    buttons->addWidget(m_volume);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // A visible video and the playlist share the stretch 3 to 2; while the video is hidden, the
    // playlist has it to itself.
    layout->addWidget(m_video, 3);
    layout->addWidget(m_title);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 2);
    // The player's signals are not connected yet, so the pictures, times and button states are
    // filled in here once.
    paintpictures();
    showtime();
    showstate();
}

void mediaplayercontrol::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icons are finished pixmaps in the colour the palette had when they were drawn, so they
    // do not follow a new one by themselves.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintpictures();
}

void mediaplayercontrol::paintpictures()
{
    // Guards against a change event that comes before build has made the buttons.
    if (!m_play)
        return;
    const QColor text = palette().color(QPalette::ButtonText);
    m_previous->setIcon(glyphicon(Glyph::Previous, text));
    m_stop->setIcon(glyphicon(Glyph::Stop, text));
    m_next->setIcon(glyphicon(Glyph::Next, text));
    // The play button is redrawn for the present state, so a palette change during playback does
    // not turn Pause back into Play.
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(glyphicon(playing ? Glyph::Pause : Glyph::Play, text));
    // The row markers take the height of the list's font, not the 24 of the buttons, to fit a line
    // of text.
    const int size = m_list->fontMetrics().height();
    m_playlist.setPlayingIcon(glyphicon(Glyph::Play, m_list->palette().color(QPalette::Text), size),
                              glyphicon(Glyph::Blank, Qt::transparent, size));
}

// Only describes the file: the playlist is not touched and the file need not exist. A relative
// path is resolved against the current directory.
MediaItem mediaplayercontrol::add(const QString& path) const
{
    const QFileInfo info(path);
    return {QUrl::fromLocalFile(info.absoluteFilePath()), info.fileName()};
}

void mediaplayercontrol::append(const MediaItem& item)
{
    // An item with an invalid or empty url is left out silently. showstate runs either way and
    // enables the buttons once the first item is in.
    if (item.isValid())
        m_playlist.append(item);
    showstate();
}

void mediaplayercontrol::play()
{
    if (m_playlist.count() > 0)
        playitem(0);
}

void mediaplayercontrol::playitem(int index)
{
    if (index < 0 || index >= m_playlist.count())
        return;
    // The row becomes current before the player is touched, because mediastatus and showstate read
    // current() when the player signals a change.
    m_playlist.setCurrent(index);
    m_list->setCurrentIndex(m_playlist.index(index));
    m_player->setSource(m_playlist.item(index).url);
    m_player->play();
    showstate();
}

void mediaplayercontrol::playpause()
{
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
    } else if (current() < 0 || m_player->source().isEmpty()) {
        // With no item taken up yet, the row highlighted in the list is played, or the first when
        // none is. For an empty playlist playitem(0) returns without doing anything.
        const int chosen = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0;
        playitem(chosen);
    } else {
        // Goes on from where a paused item stood; a stopped one begins again at its start.
        m_player->play();
    }
}

void mediaplayercontrol::stop()
{
    // The row stays current, so playpause afterwards takes up the same item and not the first one.
    m_player->stop();
}

// The border is 3000 ms: with row 4 current, position 2999 plays row 3 and position 3000 plays row
// 4 again. Row 0 has none before it and starts over; with no current row nothing happens.
void mediaplayercontrol::previous()
{
    // Well into an item, Previous starts it again; at its start, it goes to the item before.
    if (current() > 0 && m_player->position() < 3000)
        playitem(current() - 1);
    else if (current() >= 0)
        playitem(current());
}

// Does nothing on the last item. With none current, current() is -1 and the first item is played.
void mediaplayercontrol::next()
{
    if (current() + 1 < m_playlist.count())
        playitem(current() + 1);
}

void mediaplayercontrol::mediastatus(QMediaPlayer::MediaStatus status)
{
    // At the end of an item the next one plays; after the last the player stops. An item that
    // cannot be played is passed over.
    if ((status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
        && current() + 1 < m_playlist.count()) {
        // With three items, the end of row 0 or 1 leads here; at row 2 the sum is 3, not below the
        // count, and the last item stays current.
        playitem(current() + 1);
    }
    showstate();
    // Sent after the move to the next item, so a receiver already sees the new current row.
    emit statusChanged();
}

void mediaplayercontrol::showtime()
{
    const qint64 duration = m_player->duration();
    if (!m_seeking) {
        const QSignalBlocker block(m_position);
        // The range goes first because setValue clamps to it: within an old range of 0 to 0, a
        // position of 5000 would become 0.
        m_position->setRange(0, int(std::max<qint64>(0, duration)));
        m_position->setValue(int(m_player->position()));
    }
    // The elapsed time follows the player even while the slider is held.
    m_time->setText(clocktext(m_player->position()) + QStringLiteral(" / ") + clocktext(duration));
}

void mediaplayercontrol::showstate()
{
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(glyphicon(playing ? Glyph::Pause : Glyph::Play, palette().color(QPalette::ButtonText)));
    const QString tip = playing ? QStringLiteral("Pause") : QStringLiteral("Play");
    m_play->setToolTip(tip);
    m_play->setAccessibleName(tip);
    const bool any = m_playlist.count() > 0;
    m_play->setEnabled(any);
    m_stop->setEnabled(any);
    m_previous->setEnabled(any);
    // With no current item this asks whether 0 is below the count, so Next can start the first
    // item.
    m_next->setEnabled(current() + 1 < m_playlist.count());
    m_position->setEnabled(any);
    // The name stays in the title after a stop and after the end of the list, since the row is
    // still current then.
    m_title->setText(current() >= 0 ? m_playlist.item(current()).name
                                    : (any ? QStringLiteral("Ready to play") : QStringLiteral("The playlist is empty")));
}

} // namespace gw
