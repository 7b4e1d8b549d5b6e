#include "setlists/gkmover.h"

#include "core/dialogs.h"
#include "store/keys/newid.h"

namespace gw {

namespace {

qint64 asnumber(const QVariant& v)
{
    // Keys are whole numbers; a key column held as text reads as its number.
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

cntgkmover::cntgkmover(QWidget* parent) : cntmover(parent) {}

int cntgkmover::findsong(const moverlist::lstbase* list, qint64 song) const
{
    for (int r = 0; r < list->rowcount(); ++r) {
        if (asnumber(list->value(r, 2)) == song)
            return r;
    }
    return -1;
}

int cntgkmover::moveitems(moverlist::lstbase* from)
{
    moverlist::lstbase* other = otherlist(from);
    if (!from->cursor() || !other->cursor())
        return 0;
    int moved = 0;
    if (from->lremoveitems()) {
        moved = transfer(from);
    } else {
        const QString title = columnfield(other, 1);
        const QString songkey = columnfield(other, 2);
        const QString orderkey = columnfield(other, 3);
        // The rows are read before the first one is added: the list shows each addition (and a
        // question may come between two), so its selection is taken now.
        struct Song {
            QString title;
            QVariant key;
        };
        QList<Song> songs;
        for (int r : from->selectedrows())
            songs.append({from->value(r, 1).toString(), from->value(r, 2)});
        for (const Song& s : songs) {
            if (findsong(other, asnumber(s.key)) >= 0
                && messagebox(QStringLiteral("This Song has already been added to this Setlist--do you want to add "
                                             "it again?"),
                              QStringLiteral("Song Already in Setlist"), MsgIcon::Question, MsgButtons::YesNo)
                       != MsgResult::Yes)
                continue;
            QVariantMap row{{title, s.title}};
            if (!songkey.isEmpty())
                row.insert(songkey, s.key);
            if (!orderkey.isEmpty()) {
                // The key is reserved now, whether or not the set list is ever saved.
                const qint64 key = newid(workspace(), QStringLiteral("tblsetsongs"));
                if (key == 0)
                    continue;  // the user gave up waiting for the counter: nothing is added
                row.insert(orderkey, QString::number(key));
            }
            if (addrow(other, row))
                ++moved;
        }
    }
    if (moved > 0)
        emit itemsmoved(other, moved);
    return moved;
}

} // namespace gw
