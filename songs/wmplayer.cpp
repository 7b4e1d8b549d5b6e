/*
 * Plays the files attached to a set list in a window filled by one player control. The constructor
 * fills the playlist from the caller's cursor, playback starts once the form is created, and
 * closing stops it. The control is laid out again at each resize and status change.
 */
#include "songs/wmplayer.h"

#include "core/windowregistry.h"
#include "songs/mediaplayercontrol.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QFileInfo>
#include <QResizeEvent>

namespace gw {

wmplayer::wmplayer(QWidget* parent) : frmgkbase(parent, WorkspaceChoice::Caller)
{
    setObjectName(QStringLiteral("wmplayer"));
    setWindowTitle(QString::fromLatin1(kMediaPlayerCaption));
    setModal(true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    m_control = new mediaplayercontrol(this);
    connect(m_control, &mediaplayercontrol::statusChanged, this, [this] { placecontrol(); });
    buildplaylist();
    resize(640, 440);
}

wmplayer::~wmplayer() = default;

void wmplayer::buildplaylist()
{
    // Without this cursor the window still opens, with an empty playlist.
    Cursor* files = dataworkspace().cursor(QStringLiteral("curAttach"));
    if (!files)
        return;
    const qint64 remembered = files->recno();
    // The end of the cursor is noted separately, since it is restored with goEnd rather than by
    // record number.
    const bool atEnd = files->eof();
    for (int i = 0, n = files->visibleCount(); i < n; ++i) {
        const QString path = files->visibleRow(i).value("attach_txt").toString().trimmed();
        // A blank path or a folder is left out like a missing file.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            m_control->append(m_control->add(path));
    }
    // The cursor stands where it stood (reading by position never moved it; made sure of).
    if (atEnd)
        files->goEnd();
    else if (files->recno() != remembered)
        files->go(remembered);
}

void wmplayer::formcreated()
{
    frmgkbase::formcreated();
    placecontrol();
    m_control->play();
}

void wmplayer::resizeEvent(QResizeEvent* event)
{
    frmgkbase::resizeEvent(event);
    placecontrol();
}

void wmplayer::placecontrol()
{
    const QRect inner = contentsRect();
    // A 640 by 440 contents area gives a control of 638 by 435 at offset 1, 1; the lower bound of
    // 0 keeps a tiny window from yielding negative sizes.
    m_control->setGeometry(inner.x() + 1, inner.y() + 1, std::max(0, inner.width() - 2), std::max(0, inner.height() - 5));
}

void wmplayer::done(int result)
{
    // Closing ends playback.
    m_control->stop();
    frmgkbase::done(result);
}

void registerMediaPlayerWindow()
{
    registerWindow(QStringLiteral("wmplayer"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new wmplayer(parent);
    });
}

} // namespace gw
