// The media player window over real files: three short tones made by sox (WAV, OGG, FLAC) and a
// path that does not exist, in a caller's curAttach as the linked files page leaves it. Playback
// runs offscreen through the GStreamer backend (no sound device: its automatic sink falls back to
// a clocked null sink), so the test sees the player start on the first item and move on at its end.

#include "songstest.h"

#include "core/windowregistry.h"
#include "libs/doform.h"
#include "songs/mediaplayercontrol.h"
#include "songs/wmplayer.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"
#include "support/screenshots.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

using namespace songstest;

namespace {

// Writes a tone of the frequency and length (seconds) with sox; the format follows the extension.
void tone(const QString& path, int hertz, double seconds)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                      QStringLiteral("-c"), QStringLiteral("1"), path, QStringLiteral("synth"),
                                      QString::number(seconds), QStringLiteral("sine"), QString::number(hertz)});
    ASSERT_TRUE(sox.waitForFinished(20000)) << "sox did not run: " << sox.errorString();
    ASSERT_EQ(sox.exitCode(), 0) << QString::fromLocal8Bit(sox.readAllStandardError());
    ASSERT_TRUE(QFileInfo(path).size() > 0) << path;
}

class MediaPlayerTest : public SongsTest {
protected:
    void SetUp() override
    {
        SongsTest::SetUp();
        media = QDir(folder.path()).filePath(QStringLiteral("media"));
        QDir().mkpath(media);
        wav = QDir(media).filePath(QStringLiteral("01 Count-in.wav"));
        ogg = QDir(media).filePath(QStringLiteral("02 Verse.ogg"));
        flac = QDir(media).filePath(QStringLiteral("03 Outro.flac"));
        missing = QDir(media).filePath(QStringLiteral("gone.mp3"));
        tone(wav, 440, 0.6);
        tone(ogg, 550, 0.6);
        tone(flac, 660, 0.6);
        gw::registerMediaPlayerWindow();
    }

    // curAttach in the caller's workspace, as the linked files page fills it.
    gw::Cursor* files(const QStringList& paths)
    {
        auto field = [](const char* name, gw::FieldType type, int width = 0) {
            gw::CursorField f;
            f.name = QString::fromLatin1(name);
            f.type = type;
            f.width = width;
            return f;
        };
        gw::Cursor* c = caller.ws().createCursor(
            QStringLiteral("curAttach"), {field("fksongid", gw::FieldType::Integer), field("attach_txt", gw::FieldType::Text),
                                          field("norder", gw::FieldType::Integer), field("myext", gw::FieldType::Text, 4)});
        EXPECT_NE(c, nullptr);
        int n = 0;
        for (const QString& p : paths) {
            ++n;
            c->append({{QStringLiteral("fksongid"), n}, {QStringLiteral("attach_txt"), p}, {QStringLiteral("norder"), n},
                       {QStringLiteral("myext"), QFileInfo(p).suffix().left(4)}});
        }
        c->first();
        return c;
    }

    static QStringList names(const gw::mediaplayercontrol& control)
    {
        QStringList out;
        for (int i = 0; i < control.playlist().count(); ++i)
            out << control.playlist().item(i).url.toLocalFile();
        return out;
    }

    Caller caller;
    QString media, wav, ogg, flac, missing;
};

TEST_F(MediaPlayerTest, PlaysThePlaylistInRunningOrderAndMovesOnAtTheEndOfEachItem)
{
    files({wav, missing, ogg, flac});
    gw::wmplayer player(caller.widget());
    gw::mediaplayercontrol* control = player.control();

    // The backend is GStreamer, chosen by the program; the FFmpeg backend was never loaded.
    EXPECT_EQ(qgetenv("QT_MEDIA_BACKEND"), QByteArray("gstreamer"));
    EXPECT_EQ(gw::loadedMediaBackend(), QStringLiteral("gstreamer"));

    // The three files in running order; the missing one is left out without a message.
    EXPECT_EQ(names(*control), (QStringList{wav, ogg, flac}));
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(player.windowTitle(), "Playlist");
    EXPECT_TRUE(player.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(player.isModal());

    QList<int> played;  // the items in the order they started playing
    auto note = [&] {
        if (control->player()->playbackState() == QMediaPlayer::PlayingState
            && control->player()->position() > 0 && (played.isEmpty() || played.last() != control->current()))
            played << control->current();
    };
    QObject::connect(control->player(), &QMediaPlayer::positionChanged, note);
    QObject::connect(control->player(), &QMediaPlayer::errorOccurred,
                     [](QMediaPlayer::Error, const QString& text) { ADD_FAILURE() << "player error: " << text; });

    player.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->player()->playbackState() == QMediaPlayer::PlayingState; }, 10000))
        << "playback never started";
    EXPECT_EQ(control->current(), 0);
    EXPECT_EQ(control->player()->source(), QUrl::fromLocalFile(wav));

    ASSERT_TRUE(QTest::qWaitFor([&] { return control->current() == 1; }, 10000)) << "never moved to the second item";
    EXPECT_EQ(control->player()->source(), QUrl::fromLocalFile(ogg));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->current() == 2; }, 10000)) << "never moved to the third item";
    EXPECT_EQ(control->player()->source(), QUrl::fromLocalFile(flac));
    // After the last item the player stops, on the last item.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->player()->mediaStatus() == QMediaPlayer::EndOfMedia; }, 10000));
    EXPECT_EQ(control->player()->playbackState(), QMediaPlayer::StoppedState);
    EXPECT_EQ(played, (QList<int>{0, 1, 2}));
    EXPECT_EQ(control->current(), 2);
    // The item being played is marked in the playlist.
    const QModelIndex last = control->playlist().index(2);
    EXPECT_TRUE(last.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(control->playlist().index(0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(last.data(Qt::AccessibleTextRole).toString(), "03 Outro.flac (now playing)");
    EXPECT_EQ(gw::loadedMediaBackend(), QStringLiteral("gstreamer"));
}

TEST_F(MediaPlayerTest, AFileWithPictureShowsItsVideoInTheWindowAndAToneHidesItAgain)
{
    // Two seconds of a test picture, made by GStreamer's own command line.
    const QString film = QDir(media).filePath(QStringLiteral("00 Rehearsal.ogv"));
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"),
              {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=50"), QStringLiteral("!"),
               QStringLiteral("video/x-raw,width=160,height=120,framerate=25/1"), QStringLiteral("!"),
               QStringLiteral("theoraenc"), QStringLiteral("!"), QStringLiteral("oggmux"), QStringLiteral("!"),
               QStringLiteral("filesink"), QStringLiteral("location=") + film});
    ASSERT_TRUE(gst.waitForFinished(30000)) << "gst-launch-1.0 did not run: " << gst.errorString();
    ASSERT_EQ(gst.exitCode(), 0) << QString::fromLocal8Bit(gst.readAllStandardError());
    files({film, wav});
    gw::wmplayer player(caller.widget());
    auto* video = player.findChild<QVideoWidget*>(QStringLiteral("videoOutput"));
    ASSERT_NE(video, nullptr);
    EXPECT_FALSE(video->isVisibleTo(&player));
    // Decoded pictures reach the window's video area (a picture of it cannot show them: the area
    // is a surface of its own that a widget's rendering does not capture).
    QSize frameSize;
    QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged, [&](const QVideoFrame& frame) {
        if (frame.isValid())
            frameSize = frame.size();
    });
    player.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.control()->player()->hasVideo(); }, 30000)) << "no video found";
    EXPECT_TRUE(video->isVisibleTo(&player));
    EXPECT_GE(video->height(), 180);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameSize.isValid(); }, 30000)) << "no picture reached the window";
    EXPECT_EQ(frameSize, QSize(160, 120));
    // The tone after it has no picture: the video area goes away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.control()->current() == 1; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !video->isVisibleTo(&player); }, 30000));
}

TEST_F(MediaPlayerTest, ClosingTheWindowEndsPlayback)
{
    tone(wav, 440, 20);  // long enough to be playing still
    files({wav});
    gw::wmplayer player(caller.widget());
    player.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player.control()->player()->playbackState() == QMediaPlayer::PlayingState; }, 10000));
    player.close();
    EXPECT_EQ(player.control()->player()->playbackState(), QMediaPlayer::StoppedState);
}

TEST_F(MediaPlayerTest, NextPreviousAndAChosenRowMoveThroughThePlaylist)
{
    for (const QString& path : {wav, ogg, flac})
        tone(path, 440, 20);
    files({wav, ogg, flac});
    gw::wmplayer player(caller.widget());
    gw::mediaplayercontrol* control = player.control();
    player.show();
    auto playingItem = [&](int item) {
        return QTest::qWaitFor([&] {
            return control->current() == item && control->player()->playbackState() == QMediaPlayer::PlayingState
                   && control->player()->position() > 0;
        }, 10000);
    };
    ASSERT_TRUE(playingItem(0));
    auto* next = player.findChild<QToolButton*>("cmdNext");
    auto* previous = player.findChild<QToolButton*>("cmdPrevious");
    auto* stop = player.findChild<QToolButton*>("cmdStop");
    next->click();
    ASSERT_TRUE(playingItem(1));
    EXPECT_EQ(control->player()->source(), QUrl::fromLocalFile(ogg));
    next->click();
    ASSERT_TRUE(playingItem(2));
    EXPECT_FALSE(next->isEnabled()) << "nothing after the last item";
    previous->click();
    ASSERT_TRUE(playingItem(1));
    // A row chosen in the playlist plays.
    QListView* list = control->playlistview();
    emit list->activated(control->playlist().index(0));
    ASSERT_TRUE(playingItem(0));
    EXPECT_EQ(control->player()->source(), QUrl::fromLocalFile(wav));
    stop->click();
    EXPECT_EQ(control->player()->playbackState(), QMediaPlayer::StoppedState);
}

TEST_F(MediaPlayerTest, TakesTheRowsAsTheCursorShowsThemAndLeavesItsPositionAlone)
{
    gw::Cursor* c = files({wav, ogg, flac, QDir(media).filePath("04 Verse again.ogg")});
    QFile::copy(ogg, QDir(media).filePath("04 Verse again.ogg"));
    // The page's type filter: only the ogg files; the cursor stands on the second of them.
    c->setFilter([](const gw::RowRef& r) { return r.value("myext").toString() == "ogg"; });
    c->first();
    c->skip(1);
    const qint64 before = c->recno();
    gw::wmplayer player(caller.widget());
    EXPECT_EQ(names(*player.control()), (QStringList{ogg, QDir(media).filePath("04 Verse again.ogg")}));
    EXPECT_EQ(c->recno(), before);
}

TEST_F(MediaPlayerTest, WithNoFileLeftTheWindowOpensOnAnEmptyPlaylistWithoutAMessage)
{
    files({missing, QDir(media).filePath("nowhere/else.ogg"), QStringLiteral("   ")});
    bool ran = false;
    whileModal([&](QWidget& w) {
        auto* player = qobject_cast<gw::wmplayer*>(&w);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->control()->playlist().count(), 0);
        EXPECT_EQ(player->control()->current(), -1);
        ran = true;
    });
    EXPECT_TRUE(gw::openform(QStringLiteral("wmplayer"), caller.widget()));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MediaPlayerTest, TheControlFillsTheWindowAsItIsResized)
{
    files({wav});
    gw::wmplayer player(caller.widget());
    player.show();
    for (QSize size : {QSize(640, 440), QSize(800, 600), QSize(520, 360)}) {
        player.resize(size);
        QCoreApplication::processEvents();
        const QRect inner = player.contentsRect();
        EXPECT_EQ(player.control()->geometry(),
                  QRect(inner.x() + 1, inner.y() + 1, inner.width() - 2, inner.height() - 5))
            << size.width() << "x" << size.height();
    }
}

TEST_F(MediaPlayerTest, EveryControlHasANameAScreenReaderSpeaks)
{
    files({wav, ogg});
    gw::wmplayer player(caller.widget());
    player.show();
    QCoreApplication::processEvents();
    const std::pair<const char*, const char*> expected[] = {
        {"cmdPrevious", "Previous"}, {"cmdStop", "Stop"},         {"cmdNext", "Next"},
        {"sldPosition", "Position"}, {"sldVolume", "Volume"},     {"lstPlaylist", "Playlist"},
        {"lblTime", "Elapsed and total time"},
    };
    for (const auto& [name, spoken] : expected) {
        QWidget* w = player.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(accessibleName(w), QString::fromLatin1(spoken)) << name;
    }
    // Play becomes Pause while playing.
    auto* play = player.findChild<QToolButton*>("cmdPlay");
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player.control()->player()->playbackState() == QMediaPlayer::PlayingState; }, 10000));
    EXPECT_EQ(accessibleName(play), "Pause");
    play->click();
    EXPECT_EQ(player.control()->player()->playbackState(), QMediaPlayer::PausedState);
    EXPECT_EQ(accessibleName(play), "Play");
    // The playlist's rows are exposed to a screen reader.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(player.control()->playlistview());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 2);
}

TEST_F(MediaPlayerTest, Screenshots)
{
    tone(wav, 440, 42);  // the times shown: a tone of 0:42, played a little over a second
    files({wav, ogg, flac});
    gw::wmplayer player(caller.widget());
    player.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.control()->player()->position() > 1200; }, 10000));
    player.control()->player()->pause();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player.control()->player()->playbackState() == QMediaPlayer::PausedState; }, 10000));
    EXPECT_EQ(player.findChild<QLabel*>("lblTime")->text(), "0:01 / 0:42");
    QCoreApplication::processEvents();
    gwtest::expectNothingClipped(player);
    const QPalette light = player.palette();
    for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", gwtest::darkVariant(light)}}) {
        player.setPalette(palette);
        for (QWidget* w : player.findChildren<QWidget*>())
            w->setPalette(palette);
        QCoreApplication::processEvents();
        for (int ratio : {1, 2})
            gwtest::shoot(player, QStringLiteral("wmplayer-%1").arg(QString::fromLatin1(name)), ratio);
    }
}

} // namespace
