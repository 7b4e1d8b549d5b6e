// How long the report engine takes: a 200-song set list laid out and written as PDF, and a long
// song list laid out.

#include "reports/defaultlayouts.h"
#include "reports/reportrenderer.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace gw::rpt;

namespace {

// qFatal ends the program, so no benchmark goes on to time a layout that failed to load.
Layout shipped(const char* name)
{
    Layout layout;
    QString error;
    if (!loadLayout(defaultLayoutResource(QString::fromLatin1(name)), &layout, &error))
        qFatal("%s", qPrintable(error));
    return layout;
}

// A set list of n songs, every twelfth a placeholder, a page break after every fortieth.
TableDataSet setlist(int n)
{
    // addRow() below gives its values by position, so a column added or moved here needs the same
    // change there.
    TableDataSet data({"pksetid", "setdesc", "dcreated", "norder", "songtitle", "songlength", "keyof", "tempo",
                       "leadvox", "notes", "place_flg", "pagebr_flg", "pb_id"});
    int pb = 0;
    for (int i = 0; i < n; ++i) {
        // True for i = 39, 79 and so on. In 200 songs that makes five breaks, the last on the
        // final row. pb rises only after the row with the break is added, so that row keeps the
        // number of the block it closes: rows 0 to 39 have pb_id 0, rows 40 to 79 have 1.
        const bool br = i % 40 == 39;
        // Lengths vary by row and are zero-padded: i = 7 gives minutes 2 + 7 % 5 = 4 and seconds
        // 7, so "04:07". Rows where i divides by 3 carry a note, the others an empty text.
        data.addRow({1, "Marathon night", QDate(2026, 6, 1), i + 1,
                     QStringLiteral("Song number %1 with a title of some length").arg(i + 1),
                     QStringLiteral("%1:%2").arg(2 + i % 5, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                     "G", "Medium", "Sam", i % 3 ? QString() : QStringLiteral("Watch the ending."), i % 12 == 11,
                     br, pb});
        if (br)
            ++pb;
    }
    return data;
}

// Years cycle from 1990 to 2019, and every fifth song, beginning with the first, is inactive.
TableDataSet songs(int n)
{
    TableDataSet data({"songtitle", "artist", "album", "releaseyr", "songlength", "keyof", "style", "tempo",
                       "isactive"});
    for (int i = 0; i < n; ++i)
        data.addRow({QStringLiteral("Song %1").arg(i), "Artist", "Album", 1990 + i % 30, "03:30", "C", "Rock",
                     "Fast", i % 5 != 0});
    return data;
}

// Layout and rows are prepared before the loop, so only renderPdf() is timed. Each iteration
// writes to the same path, in a folder that is removed when the function returns.
void BM_SetList200ToPdf(benchmark::State& state)
{
    ReportRenderer renderer;
    renderer.setLayout(shipped("rptSetlist"));
    const TableDataSet data = setlist(200);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("set.pdf");
    for (auto _ : state) {
        QString error;
        if (!renderer.renderPdf(data, path, &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_SetList200ToPdf)->Unit(benchmark::kMillisecond);

// Same layout and rows as the PDF benchmark but paginate() alone, so comparing the two shows what
// writing the PDF adds.
void BM_SetList200Layout(benchmark::State& state)
{
    ReportRenderer renderer;
    renderer.setLayout(shipped("rptSetlist"));
    const TableDataSet data = setlist(200);
    for (auto _ : state) {
        RenderedReport report;
        QString error;
        if (!renderer.paginate(data, &report, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(report.pages.size());
    }
}
BENCHMARK(BM_SetList200Layout)->Unit(benchmark::kMillisecond);

void BM_SongsListLayout(benchmark::State& state)
{
    ReportRenderer renderer;
    renderer.setLayout(shipped("rptSongslist"));
    const TableDataSet data = songs(int(state.range(0)));
    for (auto _ : state) {
        RenderedReport report;
        QString error;
        if (!renderer.paginate(data, &report, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(report.pages.size());
    }
}
// Two sizes a factor of ten apart, to show how layout time grows with the number of rows.
BENCHMARK(BM_SongsListLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication is constructed, which is when Qt picks its platform plugin.
    // Offscreen lets the benchmark run without a display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
