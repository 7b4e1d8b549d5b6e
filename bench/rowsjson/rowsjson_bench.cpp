// Reading rows from JSON: one row of many columns (the duplicate-name check and the column index
// grow with it), and many rows that each name columns of their own (memory and column lookups).
// Both should grow in proportion to the file: compare the times per column across the sizes.

#include "reports/rowsjson.h"

#include <benchmark/benchmark.h>

using namespace gw::rpt;

namespace {

QByteArray oneWideRow(int columns)
{
    QByteArray json = "[{";
    for (int c = 0; c < columns; ++c)
        json += (c ? ", \"column" : "\"column") + QByteArray::number(c) + "\": " + QByteArray::number(c);
    return json + "}]";
}

QByteArray rowsOfTheirOwn(int rows)
{
    QByteArray json = "[";
    for (int r = 0; r < rows; ++r)
        json += (r ? ",\n{\"songtitle\": \"Song\", \"own" : "{\"songtitle\": \"Song\", \"own") + QByteArray::number(r)
                + "\": 1}";
    return json + "]";
}

void run(benchmark::State& state, const QByteArray& json)
{
    for (auto _ : state) {
        TableDataSet rows;
        QString error;
        if (!parseRowsJson(json, QStringLiteral("bench.json"), nullptr, &rows, &error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * json.size());
}

void BM_OneRowOfManyColumns(benchmark::State& state)
{
    run(state, oneWideRow(int(state.range(0))));
}
BENCHMARK(BM_OneRowOfManyColumns)->RangeMultiplier(4)->Range(1000, 64000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_RowsWithColumnsOfTheirOwn(benchmark::State& state)
{
    run(state, rowsOfTheirOwn(int(state.range(0))));
}
BENCHMARK(BM_RowsWithColumnsOfTheirOwn)->RangeMultiplier(4)->Range(1000, 16000)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
