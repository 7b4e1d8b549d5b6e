// The song picker's tests over the gig library's 100,000 songs ordered by title: none, and every
// test at once (favourites, act, display setting and a song filter on two fields).

#include "giglibrary.h"

#include "setlists/pickertests.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// The second and third runs of the table below differ only in the argument: 0 leaves the song
// tests off, 1 turns them all on. Opening the library, the cursor and its title order come before
// the loop, so the time measured is that of offeredSongs alone.
void BM_OfferedSongs(benchmark::State& state)
{
    QString error;
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, &error))
        return state.SkipWithError(qPrintable(error));
    gw::Workspace ws;
    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"), {}, &error);
    if (!songs)
        return state.SkipWithError(qPrintable(error));
    songs->setOrder(QStringLiteral("songtitle"));
    gw::PickerTests tests;
    if (state.range(0) != 0) {
        // The field positions are looked up once, so the filter reads its two fields by index and
        // resolves no name per song.
        const int style = songs->fieldIndex(QStringLiteral("style"));
        const int tempo = songs->fieldIndex(QStringLiteral("tempo"));
        tests = {false, true, 3, QStringLiteral("A"), [style, tempo](const gw::RowRef& r) {
                     return r.value(style).toString() == QLatin1String("Rock")
                            && r.value(tempo).toString() == QLatin1String("Fast");
                 }};
    } else {
        tests = {false, false, 0, QStringLiteral("B"), {}};
    }
    // Kept outside the loop so that the last round's count can be reported beside the time.
    size_t offered = 0;
    for (auto _ : state)
        offered = gw::offeredSongs(*songs, tests).size();
    state.counters["offered"] = double(offered);
}
BENCHMARK(BM_OfferedSongs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // No widget is made here, so a core application is enough.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
