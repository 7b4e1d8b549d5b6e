// makeBackup over the gig library: the consistent copy, the archive and its check, as one backup;
// and a full salvage of the same library (every row read and written again).

#include "giglibrary.h"

#include "core/globals.h"
#include "programs/safecopy/safecopyjob.h"
#include "store/connection/database.h"
#include "store/schema/dbfiles.h"
#include "store/schema/salvage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Opens the gig library, passing on the reason if that fails, then closes the connection so that
// the timed code starts without it.
bool library(QString* error)
{
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, error))
        return false;
    gw::closeDatabase();
    return true;
}

void BM_Backup(benchmark::State& state)
{
    QString error;
    if (!library(&error))
        return state.SkipWithError(qPrintable(error));
    const gw::safecopy::Places places = gw::safecopy::placesOf(gwbench::gigBenchFolder());
    QTemporaryDir out;
    qint64 bytes = 0;
    for (auto _ : state) {
        const gw::safecopy::Result result = gw::safecopy::makeBackup(places, out.path(), false);
        if (!result.ok)
            return state.SkipWithError(qPrintable(result.error));
        bytes = QFileInfo(result.archive).size();
        // Deleting the archive is kept out of the timing, and each round starts without the
        // archive of the one before. Its size has to be read first.
        state.PauseTiming();
        QFile::remove(result.archive);
        state.ResumeTiming();
    }
    // Both sizes count a megabyte as 1,000,000 bytes, so 2,500,000 bytes show as 2.5; the
    // archive's is that of the last round.
    state.counters["database_MB"] = double(QFileInfo(places.database()).size()) / 1e6;
    state.counters["archive_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SalvageWholeLibrary(benchmark::State& state)
{
    QString error;
    if (!library(&error))
        return state.SkipWithError(qPrintable(error));
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("gigwright.db"));
    for (auto _ : state) {
        // Each round salvages a fresh copy, since the round before has already repaired its own.
        // Making the copy is not timed.
        state.PauseTiming();
        QFile::remove(copy);
        gw::copyDatabase(gwbench::gigBenchFolder() + QStringLiteral("/Data/gigwright.db"), copy, &error);
        state.ResumeTiming();
        const gw::SalvageReport report = gw::salvageDatabase(copy, {}, true);
        // Any other outcome ends the benchmark, so the figures cover completed repairs only.
        if (report.outcome != gw::SalvageReport::Outcome::Repaired)
            return state.SkipWithError(qPrintable(report.error));
        state.counters["rows"] = double(report.savedRows());
        state.PauseTiming();
        // The file kept by the salvage is removed untimed, so that such files do not pile up over
        // the rounds.
        QFile::remove(report.keptFile);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SalvageWholeLibrary)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// Written out instead of using the benchmark library's ready-made main, so that a QCoreApplication
// exists while the benchmarks run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
