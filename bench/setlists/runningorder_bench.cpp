// Storing the running order of one set list of 200 songs, reversed on every round, with the
// set editor's cursor of all 200,000 running-order rows of the gig library open.

#include "giglibrary.h"

#include "setlists/runningorder.h"
#include "store/engine/cursor.h"
#include "store/keys/newid.h"
#include "store/engine/workspace.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

void BM_SaveRunningOrderOf200Songs(benchmark::State& state)
{
    QString error;
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, &error))
        return state.SkipWithError(qPrintable(error));
    gw::Workspace ws;
    gw::Cursor* entries = ws.openTable(QStringLiteral("tblSetSongs"), {}, &error);
    if (!entries)
        return state.SkipWithError(qPrintable(error));
    entries->setBufferMode(5);
    // A set list of its own, so that every run starts from the same rows.
    const qint64 setId = gw::newid(ws, QStringLiteral("TBLSETLISTS"));
    QList<gw::RunningOrderEntry> screen;
    const qint64 firstKey = gw::newids(ws, QStringLiteral("TBLSETSONGS"), 200);
    for (int i = 0; i < 200; ++i)
        screen.append({firstKey + i, 1 + (i * 37) % 100000});
    if (!gw::saveRunningOrder(ws, QStringLiteral("tblSetSongs"), setId, screen))
        return state.SkipWithError("first save failed");
    for (auto _ : state) {
        std::reverse(screen.begin(), screen.end());
        if (!gw::saveRunningOrder(ws, QStringLiteral("tblSetSongs"), setId, screen)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    gw::saveRunningOrder(ws, QStringLiteral("tblSetSongs"), setId, {});
}
BENCHMARK(BM_SaveRunningOrderOf200Songs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
