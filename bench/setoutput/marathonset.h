#pragma once
// The set list of the output benchmarks: a 200-song marathon in the gig library (100,000 songs,
// 10,000 set lists, 200,000 running-order rows) with page breaks after its 70th and 140th songs,
// in a benchmark folder of its own (the gig library's folder is shared with other benchmarks,
// which expect its exact row counts). The folder also holds the program's Reports and Temp.

#include <QString>

namespace gwbench {

inline constexpr const char* kMarathonDescription = "Benchmark marathon: 200 songs";

// $GW_BENCH_DATA/setoutput, else a folder under /tmp.
QString setOutputFolder();

// Points the folder globals at the folder (Data, Reports with the shipped layouts, Temp), opens
// its gigwright.db (making the gig library there first when it has none) and adds the marathon
// when it is missing. The marathon's key, or 0 with a message.
qint64 openMarathon(const QString& folder, QString* error);

// Only the globals and the database, for a process that finds everything made already.
bool openPrepared(const QString& folder, QString* error);

} // namespace gwbench
