// newid in one process: one key per call, and keys drawn in blocks for importers. Every call is
// one immediate transaction, so the figures are mostly the cost of a durable commit.

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/keys/newid.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class DataFolder {
public:
    DataFolder()
    {
        gw::g().datapath = m_dir.path();
        gw::openDatabase(gw::databasePath());
    }
    ~DataFolder() { gw::closeDatabase(); }

private:
    QTemporaryDir m_dir;
};

void BM_newid(benchmark::State& state)
{
    DataFolder folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::newid(QStringLiteral("tblSongs")));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_newid)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_newids(benchmark::State& state)
{
    DataFolder folder;
    const qint64 n = state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::newids(QStringLiteral("tblSongs"), n));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_newids)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
