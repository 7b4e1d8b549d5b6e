// Writing a song list of 100,000 records as an .xls workbook.

#include "reports/xlswriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Songs as the song list report hands them over: keys, titles (all different), artists and albums
// from a smaller set, year, length, key, tempo, a flag, the last performance and, for some, a note.
QList<QVariantList> songs(int count)
{
    const QStringList artists = {"The Nightjars", "Mara Lind", "Los Cuatro Vientos", "Ветер Перемен",
                                 "Yuki to Hana", "The Lighthouse Keepers"};
    const QStringList keys = {"C", "G", "D", "A", "E", "Am", "Em", "Bb", "F#m"};
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append({i + 1, QStringLiteral("Song number %1").arg(i), artists.at(i % artists.size()),
                     QStringLiteral("Album %1").arg(i % 400), 1960 + i % 64,
                     QStringLiteral("%1:%2").arg(2 + i % 6, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
                     keys.at(i % keys.size()), 60 + i % 120, i % 7 == 0,
                     QDate(2015, 1, 1).addDays(i % 3650),
                     i % 10 == 0 ? QVariant(QStringLiteral("Capo 2, count in four, segue into the next one."))
                                 : QVariant()});
    }
    return rows;
}

void WriteSongList(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QList<QVariantList> rows = songs(count);
    const QStringList columns = {"pksongid", "title", "artist", "album", "year", "songlen",
                                 "songkey", "tempo", "fave_flg", "lastperf", "notes_txt"};
    QTemporaryDir dir;
    const QString path = dir.filePath("songs.xls");
    for (auto _ : state) {
        QString error;
        if (!gw::writeXls(path, columns, rows, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(WriteSongList)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
