// getsetlists over the gig library's 10,000 set lists: every set list, one act's, and the
// upcoming favourites.

#include "giglibrary.h"

#include "setlists/setlistbrowser.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// The first argument is the act's key, 0 standing for every act; the second switches the upcoming
// and the favourites filter together.
void BM_Getsetlists(benchmark::State& state)
{
    QString error;
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, &error))
        return state.SkipWithError(qPrintable(error));
    gw::Workspace ws;
    // getsetlists receives only the workspace and the filters, so the browser has to exist in that
    // workspace before the loop; the pointer is kept to count its rows afterwards.
    gw::Cursor* browser = gw::makeSetListBrowser(ws);
    gw::SetListFilters filters;
    filters.act = state.range(0);
    filters.upcomingOnly = state.range(1) != 0;
    filters.favoritesOnly = state.range(1) != 0;
    // A fixed day keeps the upcoming selection the same whenever the benchmark runs.
    filters.today = QDate(2020, 1, 1);
    for (auto _ : state) {
        if (!gw::getsetlists(ws, filters)) {
            state.SkipWithError("getsetlists failed");
            break;
        }
    }
    state.counters["rows"] = browser->visibleCount();
}
BENCHMARK(BM_Getsetlists)->Args({0, 0})->Args({3, 0})->Args({0, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
