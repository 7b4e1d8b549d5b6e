/*
 * Shows the set lists that hold the current song in a grid fed by a working cursor. Entering the
 * page runs the query only when the kept result does not fit the current song, and closing the
 * window drops that result, so the next entry queries again.
 */
#include "songs/songsetlists.h"

#include "libs/gengrid.h"
#include "libs/workspaceof.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QVBoxLayout>

namespace gw {

pagsongsets::pagsongsets(QWidget* parent) : paggkbase(parent)
{
    setObjectName(QStringLiteral("pagSetlists"));
    auto* label = new lblgkbase(this);
    label->setObjectName(QStringLiteral("lblSetlists"));
    label->setText(QStringLiteral("This Song is included in the following Setlists:"));
    m_grid = new gengrid(this);
    m_grid->setObjectName(QStringLiteral("grdSetlists"));
    m_grid->setAccessibleName(QStringLiteral("This Song is included in the following Setlists:"));
    m_grid->setTabKeyNavigation(false);
    m_grid->setcheaderstr(QStringLiteral("Date,Description,Act"));
    m_grid->setcctrlsourcestr(QStringLiteral("dcreated,setdesc,act_nme"));
    // A double click opens nothing.
    m_grid->setdblclick([] {});
    label->setBuddy(m_grid);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_grid, 1);
}

void pagsongsets::activate()
{
    Workspace& ws = workspaceOf(this);
    Cursor* songs = ws.cursor(QStringLiteral("tblSongs"));
    // Without a song cursor, or with one at its end, the key is 0 and the query runs for song 0.
    const qint64 key = songs && !songs->eof() ? songs->value("pksongid").toLongLong() : 0;
    // Since 0 can be a real key here, m_built tells a list built for it from no list; the cursor
    // must also still be open.
    if (m_built && key == m_builtfor && ws.cursor(QString::fromLatin1(kSongSetsAlias)))
        return;
    const QString selected = ws.selectedAlias();
    safeselect(ws, QStringLiteral("songdetails_setlists"), {{QStringLiteral("song"), key}},
               QString::fromLatin1(kSongSetsAlias));
    ws.select(selected);
    m_builtfor = key;
    m_built = true;
    if (m_grid->recordsource().isEmpty())
        m_grid->setrecordsource(QString::fromLatin1(kSongSetsAlias));
    m_grid->setgrid();
    m_grid->refresh();
}

void pagsongsets::release()
{
    workspaceOf(this).close(QString::fromLatin1(kSongSetsAlias));
    m_built = false;
    m_builtfor = 0;
}

} // namespace gw
