#include "setlists/newfromexisting.h"

#include "libs/doform.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/keys/newid.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QList>
#include <QVariant>
#include <QWidget>

namespace gw {

namespace {

const QString kSetlists = QStringLiteral("tblSetlists");
const QString kSetSongs = QStringLiteral("tblSetSongs");
const QString kStoredOrder = QStringLiteral("curFindSetSongs");

bool gotoset(Cursor& sets, qint64 id)
{
    return sets.locate([id](const RowRef& row) { return row.value(QStringLiteral("pksetid")).toLongLong() == id; });
}

struct Entry {
    QVariant song;
    QVariant order;
};

// The stored running order of the set list, in running order.
bool storedorder(Workspace& ws, qint64 setid, QList<Entry>* entries)
{
    if (!safeselect(ws, QStringLiteral("findset_setsongs"), {{QStringLiteral("set"), setid}}, kStoredOrder))
        return false;
    Cursor* c = ws.cursor(kStoredOrder);
    for (int i = 0; i < c->visibleCount(); ++i) {
        const RowRef row = c->visibleRow(i);
        entries->append({row.value(QStringLiteral("fksongid")), row.value(QStringLiteral("norder"))});
    }
    ws.close(kStoredOrder);
    return true;
}

// Appends the copies to tblSetSongs; on a key that could not be drawn, the copies made so far are
// taken out again and false returned.
bool copyentries(Workspace& ws, Cursor& setsongs, qint64 newsetid, const QList<Entry>& entries)
{
    QList<qint64> added;
    for (const Entry& e : entries) {
        const qint64 key = newid(ws, QStringLiteral("tblsetsongs"), QStringLiteral("pksetsonid"));
        if (key <= 0 || !setsongs.append({{QStringLiteral("pksetsonid"), key},
                                          {QStringLiteral("fksetid"), newsetid},
                                          {QStringLiteral("fksongid"), e.song},
                                          {QStringLiteral("norder"), e.order}})) {
            for (qint64 recno : added) {
                if (setsongs.go(recno))
                    setsongs.revertRow();
            }
            return false;
        }
        added.append(setsongs.recno());
    }
    return true;
}

} // namespace

bool newfromexisting(Workspace& ws, qint64 newsetid, QWidget* window, const std::function<void()>& getsetsongs)
{
    Cursor* sets = ws.cursor(kSetlists);
    if (!sets || !gotoset(*sets, newsetid))
        return false;

    // The finder leaves tblSetlists on the set list it chose.
    bool plChosen = false;
    const QString selected = ws.selectedAlias();
    openform(QStringLiteral("frmfindset"), window, {QVariant::fromValue<QObject*>(&ws)},
             [&plChosen](QWidget* finder) { plChosen = finder->property("plChosen").toBool(); });
    sets = ws.cursor(kSetlists);
    if (!plChosen || !sets || sets->eof()) {
        ws.select(selected);
        return false;
    }
    const qint64 chosenid = sets->value(QStringLiteral("pksetid")).toLongLong();
    const QVariant act = sets->value(QStringLiteral("act_fk"));

    QList<Entry> entries;
    bool copied = storedorder(ws, chosenid, &entries) && usetable(ws, kSetSongs);
    Cursor* setsongs = copied ? ws.cursor(kSetSongs) : nullptr;
    if (setsongs) {
        // The copies wait in the buffer until the new set list is saved.
        if (setsongs->bufferMode() == 1)
            setbuff(ws, 5, kSetSongs);
        copied = copyentries(ws, *setsongs, newsetid, entries);
    }

    // Back on the new set list, which takes the chosen one's act (not its date or description).
    const bool found = gotoset(*sets, newsetid);
    ws.select(selected);
    if (!setsongs || !copied || !found)
        return false;
    sets->setValue(QStringLiteral("act_fk"), act);
    if (window)
        window->setWindowTitle(QString::fromLatin1(kCopiedCaption) + sets->value(QStringLiteral("setdesc")).toString());
    if (getsetsongs)
        getsetsongs();
    return true;
}

} // namespace gw
