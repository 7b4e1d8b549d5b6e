// Rebuilding every index tag of the gig library (100,000 songs with lyrics, 10,000 set lists,
// 200,000 running-order rows) without the chooser, the whole structure check (which takes a copy
// of the database first and ends with that rebuild), and the rebuild with pack.
//
// The library lives in a folder of its own (the gig folder with "-maint" added), since these runs
// add the rebuild's log table to it.

#include "core/globals.h"
#include "giglibrary.h"
#include "store/connection/database.h"
#include "store/schema/dbcmaint.h"
#include "store/schema/schema.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

bool ready()
{
    static const bool ok = [] {
        QString error;
        if (!gwbench::openGigLibrary(gwbench::gigBenchFolder() + QStringLiteral("-maint"), {}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        return gw::installMetadataFiles(gw::g().datapath);
    }();
    return ok;
}

void rebuild(benchmark::State& state, int mode)
{
    if (!ready()) {
        state.SkipWithError("no gig library");
        return;
    }
    for (auto _ : state) {
        gw::dbcmaint maint(gw::databasePath(), QStringLiteral("gengigwrightdb.krt"));
        maint.tnMode = mode;
        if (!maint.rebuildindexes()) {
            state.SkipWithError("the rebuild failed");
            return;
        }
    }
    QSqlQuery q(gw::database());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM tblSongs"));
    q.next();
    state.counters["songs"] = q.value(0).toDouble();
}

void BM_RebuildAllIndexes(benchmark::State& state)
{
    rebuild(state, 2);
}
BENCHMARK(BM_RebuildAllIndexes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RebuildAllIndexesWithPack(benchmark::State& state)
{
    rebuild(state, 3);
}
BENCHMARK(BM_RebuildAllIndexesWithPack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StructureCheck(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no gig library");
        return;
    }
    for (auto _ : state) {
        gw::dbcmaint maint(gw::databasePath(), QStringLiteral("gengigwrightdb.krt"));
        if (!maint.checktablestructures()) {
            state.SkipWithError("the check failed");
            return;
        }
    }
}
BENCHMARK(BM_StructureCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
