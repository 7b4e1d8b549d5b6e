/*
 * Walks the cursor's visible rows once and keeps the record number of each song that passes the
 * enabled tests. A failed test skips to the next row, so the caller's song filter runs only on
 * songs the other tests let through.
 */
#include "setlists/pickertests.h"

#include "store/engine/cursor.h"

namespace gw {

std::vector<qint64> offeredSongs(const Cursor& songs, const PickerTests& tests)
{
    // The field positions are looked up once here so that the loop can read by index instead of by
    // name for each song.
    const int favourite = songs.fieldIndex(QStringLiteral("fave_flg"));
    const int act = songs.fieldIndex(QStringLiteral("act_fk"));
    const int active = songs.fieldIndex(QStringLiteral("isactive"));
    const bool both = tests.songDisplay == QLatin1String("B");
    const bool activeOnly = tests.songDisplay == QLatin1String("A");
    std::vector<qint64> offered;
    const int count = songs.visibleCount();
    offered.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const RowRef song = songs.visibleRow(i);
        if (tests.favoritesOnly && !song.value(favourite).toBool())
            continue;
        // A set list without an act (0) switches this test off even when actFilter is set.
        if (tests.actFilter && tests.setlistAct != 0) {
            // A song of no act is offered for every set list.
            const qint64 songAct = song.value(act).toLongLong();
            if (songAct != 0 && songAct != tests.setlistAct)
                continue;
        }
        if (!both && song.value(active).toBool() != activeOnly)
            continue;
        if (tests.songFilter && !tests.songFilter(song))
            continue;
        offered.push_back(song.recno());
    }
    return offered;
}

} // namespace gw
