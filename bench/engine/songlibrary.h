#pragma once
// A generated song library for the benchmarks: the given number of songs with lyrics (about
// 1.5 KB each), spread over ten acts, either in gigwright.db of a data folder (made once and
// reused) or in a database of a PostgreSQL server the benchmark starts for itself (made anew in
// every run, the server stopped at the end).

#include "store/dialect.h"

#include <QString>

namespace gwbench {

// Points the data folder at folder/Data, creates the library there when it does not hold the
// wanted number of songs yet, and leaves gigwright.db open. Returns false with a message.
bool openSongLibrary(const QString& folder, int songs, QString* error);

// The same library on the benchmark's own server, left open as the program's connection.
bool openServerSongLibrary(int songs, QString* error);

// Makes the program's connection the library of that engine (opened by the calls above first).
bool useSongLibrary(gw::Backend backend, const QString& folder, int songs, QString* error);

// The folder the benchmarks keep their data in: $GW_BENCH_DATA, else a folder under /tmp.
QString benchFolder();

} // namespace gwbench
