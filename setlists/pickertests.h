#pragma once
// Which songs the set editor's song picker offers: the favourites box, the act of the displayed
// set list, the song display setting and the song filter, tested in that order. No widget here:
// the picker lists what these tests let through.

#include <QString>

#include <functional>
#include <vector>

namespace gw {

class Cursor;
class RowRef;

struct PickerTests {
    bool favoritesOnly = false;   // "Display Favorite Songs Only"
    bool actFilter = true;        // "Filter Song List by Selected Act"
    qint64 setlistAct = 0;        // the displayed set list's act; 0: none
    QString songDisplay = QStringLiteral("A");  // "A" active songs, "B" both, anything else inactive songs
    // The song filter; empty: no filter.
    std::function<bool(const RowRef& song)> songFilter;
};

// The songs of the cursor (a cursor over tblSongs or with its fields) that the picker offers,
// as record numbers in the cursor's current order; deleted songs are never offered.
std::vector<qint64> offeredSongs(const Cursor& songs, const PickerTests& tests);

} // namespace gw
