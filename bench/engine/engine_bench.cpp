// Benchmarks of the data engine on a generated library of 100,000 songs with lyrics.

#include "songlibrary.h"

#include "store/tableaccess.h"
#include "store/workspace.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSongs = 100000;

bool library()
{
    static const bool ok = [] {
        QString error;
        const bool opened = gwbench::openSongLibrary(gwbench::benchFolder(), kSongs, &error);
        if (!opened)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return opened;
    }();
    return ok;
}

// Opening tblSongs ordered by title, as the set list window does.
void BM_OpenSongs(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    for (auto _ : state) {
        gw::Workspace ws;
        gw::Cursor* c = ws.openTable(QStringLiteral("tblSongs"));
        c->setOrder(QStringLiteral("songtitle"));
        benchmark::DoNotOptimize(c->recordCount());
    }
}
BENCHMARK(BM_OpenSongs)->Unit(benchmark::kMillisecond);

// A commit of 1,000 changed rows (conflict detection included).
void BM_Commit1000ChangedRows(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::Workspace ws;
    gw::Cursor* c = ws.openTable(QStringLiteral("tblSongs"));
    c->setBufferMode(5);
    // Values no earlier run has stored, so every round changes every row.
    const qint64 run = QDateTime::currentMSecsSinceEpoch();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        c->first();
        for (int i = 0; i < 1000; ++i) {
            c->setValue(QStringLiteral("tempo"), QStringLiteral("%1-%2").arg(run).arg(round));
            c->skip(97);
            if (c->eof())
                c->first();
        }
        state.ResumeTiming();
        const gw::CommitResult r = c->commit();
        if (!r.ok || r.rowsWritten != 1000) {
            std::fprintf(stderr, "ok %d written %d failures %d %s\n", r.ok, r.rowsWritten, int(r.failures.size()),
                         r.failures.isEmpty() ? "" : qPrintable(r.failures[0].message));
            state.SkipWithError("commit failed");
            break;
        }
    }
}
BENCHMARK(BM_Commit1000ChangedRows)->Unit(benchmark::kMillisecond);

// safeselect refilling an open cursor with the 10,000 songs of one act.
void BM_SafeselectRefill10000(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::Workspace ws;
    gw::safeselect(ws, QStringLiteral("songs_list"), {{QStringLiteral("act"), 3}}, QStringLiteral("tmpSongs"));
    gw::Cursor* c = ws.cursor(QStringLiteral("tmpSongs"));
    c->addTag(QStringLiteral("songtitle"), {QStringLiteral("songtitle")});
    c->setOrder(QStringLiteral("songtitle"));
    for (auto _ : state) {
        gw::safeselect(ws, QStringLiteral("songs_list"), {{QStringLiteral("act"), 3}}, QStringLiteral("tmpSongs"));
        if (c->recordCount() != 10000)
            state.SkipWithError("unexpected row count");
    }
}
BENCHMARK(BM_SafeselectRefill10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
