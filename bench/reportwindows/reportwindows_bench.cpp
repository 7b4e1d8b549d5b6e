// The rows of the report windows over the gig library, from the query to the report data set
// tmpPrint, as OK builds them: Performance Count and Songs Not Performed over all dates (no From
// date, Through date 12/31/9999) and over one act, the Setlists report of one year and the Songs
// List of every song.

#include "giglibrary.h"

#include "reports/frmreportbase.h"
#include "reports/reportrows.h"
#include "store/engine/cursor.h"
#include "store/sqlite/nativestatement.h"
#include "store/queries.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

QVariantMap period(const QString& from, const QString& through, qint64 act)
{
    return {{QStringLiteral("from"), from},
            {QStringLiteral("through"), through},
            {QStringLiteral("act_on"), act > 0 ? 1 : 0},
            {QStringLiteral("act"), act}};
}

// Runs the named query into tmpPrint and wraps it as the report's data set (its long texts read
// when a layout asks for them), once per iteration.
void runReport(benchmark::State& state, const QString& query, const QVariantMap& params, const QStringList& columns)
{
    QString error;
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, &error))
        return state.SkipWithError(qPrintable(error));
    gw::Workspace ws(QStringLiteral("bench"));
    int rows = 0;
    for (auto _ : state) {
        ws.close(QStringLiteral("tmpPrint"));
        if (!gw::safeselect(ws, query, params, QStringLiteral("tmpPrint"))) {
            state.SkipWithError("the query failed");
            break;
        }
        const gw::rpt::ReportRows data(*ws.cursor(QStringLiteral("tmpPrint")), columns);
        rows = data.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void BM_PerfCountAllDates(benchmark::State& state)
{
    QVariantMap params = period({}, QStringLiteral("9999-12-31"), state.range(0));
    params.insert(QStringLiteral("threshold"), 1);
    params.insert(QStringLiteral("sort"), 1);
    runReport(state, QStringLiteral("report_perfcount"), params, gw::perfcountcolumns());
}
BENCHMARK(BM_PerfCountAllDates)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// A query stepped through without keeping its rows: what the engine's part costs, the rest of
// the report's time being the filling of tmpPrint and its data set.
void runQueryOnly(benchmark::State& state, const QString& query, const QVariantMap& params)
{
    QString error;
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, &error))
        return state.SkipWithError(qPrintable(error));
    const QString sql = gw::findQuery(query)->sql;
    int rows = 0;
    for (auto _ : state) {
        gw::NativeStatement st(gw::nativeHandle(), sql);
        for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
            if (sql.contains(QLatin1Char(':') + p.key()))
                st.bind(QLatin1Char(':') + p.key(), p.value());
        }
        rows = 0;
        while (st.step())
            ++rows;
        if (st.failed()) {
            state.SkipWithError(qPrintable(st.errorText()));
            break;
        }
    }
    state.counters["rows"] = rows;
}

void BM_PerfCountAllDatesQueryOnly(benchmark::State& state)
{
    QVariantMap params = period({}, QStringLiteral("9999-12-31"), state.range(0));
    params.insert(QStringLiteral("threshold"), 1);
    params.insert(QStringLiteral("sort"), 1);
    runQueryOnly(state, QStringLiteral("report_perfcount"), params);
}
BENCHMARK(BM_PerfCountAllDatesQueryOnly)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_NotPerformedAllDatesQueryOnly(benchmark::State& state)
{
    QVariantMap params = period({}, QStringLiteral("9999-12-31"), state.range(0));
    params.insert(QStringLiteral("sort"), 1);
    runQueryOnly(state, QStringLiteral("report_notperformed"), params);
}
BENCHMARK(BM_NotPerformedAllDatesQueryOnly)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_NotPerformedAllDates(benchmark::State& state)
{
    QVariantMap params = period({}, QStringLiteral("9999-12-31"), state.range(0));
    params.insert(QStringLiteral("sort"), 1);
    runReport(state, QStringLiteral("report_notperformed"), params, gw::perfcountcolumns());
}
BENCHMARK(BM_NotPerformedAllDates)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_SetlistsOneYear(benchmark::State& state)
{
    QVariantMap params = period(QStringLiteral("2020-01-01"), QStringLiteral("2020-12-31"), 0);
    params.insert(QStringLiteral("sort"), 1);
    runReport(state, QStringLiteral("report_setlists"), params, gw::setlistscolumns());
}
BENCHMARK(BM_SetlistsOneYear)->Unit(benchmark::kMillisecond);

void BM_SongsListEverySong(benchmark::State& state)
{
    const QVariantMap params = {{QStringLiteral("include"), 3}, {QStringLiteral("act_on"), 0},
                                {QStringLiteral("act"), 0}, {QStringLiteral("sort"), 3}};
    runReport(state, QStringLiteral("report_songs"), params, gw::songcolumns());
}
BENCHMARK(BM_SongsListEverySong)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
