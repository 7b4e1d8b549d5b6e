#pragma once
// A generated gig library for the benchmarks of the set list window: 20 acts, 100,000 songs with
// lyrics (about 1.5 KB each), 10,000 set lists and 200,000 running-order rows (20 songs a set
// list), written through the engine as the program writes them: buffered cursors, keys from
// newids, one commit per table. Made once in its folder and reused.

#include <QString>

namespace gwbench {

struct GigLibrarySize {
    int acts = 20;
    int songs = 100000;
    int setlists = 10000;
    int songsPerSetlist = 20;
};

// Points the data folder at folder/Data, makes the library there when it does not hold the
// wanted rows yet, and leaves gigwright.db open. Returns false with a message.
bool openGigLibrary(const QString& folder, const GigLibrarySize& size, QString* error);

// $GW_BENCH_DATA/gig, else a folder under /tmp.
QString gigBenchFolder();

} // namespace gwbench
