// The set list window over the gig library (100,000 songs, 10,000 set lists, 200,000
// running-order rows): opening it (load and init: its tables, the browser, the song picker;
// not shown), and refilling the song picker with no test and with every test.

#include "giglibrary.h"

#include "core/globals.h"
#include "libs/genpageframe.h"
#include "setlists/frmsetlist.h"
#include "setlists/gkmover.h"
#include "songs/songfilter.h"
#include "store/engine/cursor.h"
#include "store/keys/newid.h"
#include "store/engine/workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>

#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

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

// The process's peak memory with the library open in a set list window (the library made in an
// earlier run, so that making it does not count).
void BM_MemoryWithTheWindowOpen(benchmark::State& state)
{
    if (!openLibrary(state))
        return;
    for (auto _ : state) {
        gw::frmsetlist window;
        benchmark::DoNotOptimize(window.mover()->lstSource()->rowcount());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_MemoryWithTheWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

// dosave of a set list of 200 songs whose last song was moved to the top: the set list row, the
// browser row and the re-sequenced running order, committed. The set list is dated after every
// set list of the library, so the browser (newest first) displays it.
void BM_DoSave200Songs(benchmark::State& state)
{
    if (!openLibrary(state))
        return;
    const qint64 setId = [] {
        gw::Workspace ws;
        gw::Cursor* sets = ws.openTable(QStringLiteral("tblSetlists"));
        gw::Cursor* entries = ws.openTable(QStringLiteral("tblSetSongs"));
        sets->setBufferMode(5);
        entries->setBufferMode(5);
        const qint64 id = gw::newid(ws, QStringLiteral("TBLSETLISTS"));
        sets->append({{QStringLiteral("pksetid"), id}, {QStringLiteral("setdesc"), QStringLiteral("Two hundred")},
                      {QStringLiteral("dcreated"), QDate(2099, 1, 1)}, {QStringLiteral("act_fk"), 1}});
        const qint64 first = gw::newids(ws, QStringLiteral("TBLSETSONGS"), 200);
        for (int i = 0; i < 200; ++i)
            entries->append({{QStringLiteral("pksetsonid"), first + i}, {QStringLiteral("fksetid"), id},
                             {QStringLiteral("fksongid"), 1 + (i * 491) % 100000}, {QStringLiteral("norder"), i + 1}});
        return sets->commit().ok && entries->commit().ok ? id : 0;
    }();
    if (setId == 0)
        return state.SkipWithError("the 200-song set list could not be stored");
    {
        gw::frmsetlist window;
        if (window.displayedsetid() != setId) {
            state.SkipWithError("the 200-song set list is not displayed");
        } else {
            window.getsetsongs();
            for (auto _ : state) {
                state.PauseTiming();
                window.mover()->moverow(199, 0);
                window.markchanged();
                state.ResumeTiming();
                if (!window.dosave()) {
                    state.SkipWithError("dosave failed");
                    break;
                }
            }
            state.counters["songs"] = window.mover()->lstDestination()->rowcount();
        }
    }
    // The library stays as it was made.
    gw::Workspace ws;
    gw::Cursor* sets = ws.openTable(QStringLiteral("tblSetlists"));
    sets->setBufferMode(5);
    if (sets->locate([setId](const gw::RowRef& r) { return r.value(QStringLiteral("pksetid")).toLongLong() == setId; })) {
        sets->deleteRow();
        sets->commit();
    }
}
BENCHMARK(BM_DoSave200Songs)->Unit(benchmark::kMillisecond);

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
