#pragma once
// A generated song library for the benchmarks: a data folder whose gigwright.db holds the given
// number of songs with lyrics (about 1.5 KB each), spread over ten acts. Made once and reused.

#include <QString>

namespace gwbench {

// Points the data folder at folder/Data, creates the library there when it does not hold the
// wanted number of songs yet, and leaves gigwright.db open. Returns false with a message.
bool openSongLibrary(const QString& folder, int songs, QString* error);

// The folder the benchmarks keep their data in: $GW_BENCH_DATA, else a folder under /tmp.
QString benchFolder();

} // namespace gwbench
