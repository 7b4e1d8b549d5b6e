// The set list window over the gig library (100,000 songs, 10,000 set lists, 200,000
// running-order rows): opening it (load and init: its tables, the browser, the song picker;
// not shown), and refilling the song picker with no test and with every test.

#include "giglibrary.h"

#include "core/globals.h"
#include "libs/genpageframe.h"
#include "setlists/frmsetlist.h"
#include "setlists/gkmover.h"
#include "songs/songfilter.h"

#include <QAbstractButton>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

bool openLibrary(benchmark::State& state)
{
    QString error;
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, &error)) {
        state.SkipWithError(qPrintable(error));
        return false;
    }
    gw::g().gcsongdisplay = QStringLiteral("A");
    return true;
}

void BM_OpenSetListWindow(benchmark::State& state)
{
    if (!openLibrary(state))
        return;
    int browsed = 0;
    for (auto _ : state) {
        auto window = std::make_unique<gw::frmsetlist>();
        browsed = window->mover()->lstSource()->rowcount();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["picker"] = browsed;
}
BENCHMARK(BM_OpenSetListWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg 0: every song offered (no test); 1: favourites of the set list's act, active, under a
// song filter on two fields.
void BM_GetSongs(benchmark::State& state)
{
    if (!openLibrary(state))
        return;
    gw::frmsetlist window;
    if (state.range(0) != 0) {
        gw::SongFilter filter;
        filter.set(gw::SongField::Style, QStringLiteral("Rock"));
        filter.set(gw::SongField::Tempo, QStringLiteral("Fast"));
        window.setcSongFilterExp(filter);
        if (auto* favourites = window.pages()->widget(1)->findChild<QAbstractButton*>(QStringLiteral("chkFavorites")))
            favourites->setChecked(true);
    } else {
        gw::g().gcsongdisplay = QStringLiteral("B");
        if (auto* act = window.pages()->widget(1)->findChild<QAbstractButton*>(QStringLiteral("chkActFilter")))
            act->setChecked(false);
    }
    for (auto _ : state)
        window.getsongs();
    state.counters["offered"] = window.mover()->lstSource()->rowcount();
}
BENCHMARK(BM_GetSongs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
