// The song filter on a library of 100,000 songs (bench/engine's generated library): reading the
// distinct values of each field, opening the filter window with its four lists, and filtering the
// song picker's cursor with one and with four criteria, as a cursor filter and as the store's query.

#include "songlibrary.h"

#include "core/scripteddialogs.h"
#include "songs/cbodistinctvalues.h"
#include "songs/frmfiltersongs.h"
#include "songs/songfilter.h"
#include "store/queries.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kSongs = 100000;

bool library()
{
    static const bool ok = [] {
        QString error;
        const bool opened = gwbench::openSongLibrary(gwbench::benchFolder() + QStringLiteral("/songfilter"), kSongs, &error);
        if (!opened)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return opened;
    }();
    return ok;
}

const char* const kFields[] = {"artist", "album", "style", "tempo"};

// One field's distinct values into a result set, as a drop-down of the window reads them.
void BM_DistinctValues(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    const QString field = QString::fromLatin1(kFields[state.range(0)]);
    state.SetLabel(field.toStdString());
    gw::Workspace ws(QStringLiteral("filter"));
    int rows = 0;
    for (auto _ : state) {
        gw::Cursor* c = ws.openQuery(gw::distinctvaluesquery(QStringLiteral("tblSongs"), field), {},
                                     QStringLiteral("cvalues"));
        if (!c)
            return state.SkipWithError("query failed");
        rows = c->visibleCount();
        ws.close(QStringLiteral("cvalues"));
    }
    state.counters["values"] = rows;
}
BENCHMARK(BM_DistinctValues)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The filter window made with its four lists filled, as the toggle opens it (not shown).
void BM_OpenFilterWindow(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::frmgkbase caller(nullptr, gw::WorkspaceChoice::Private);
    int entries = 0;
    for (auto _ : state) {
        gw::frmfiltersongs window(&caller);
        entries = 0;
        for (gw::SongField f : gw::kSongFilterFields)
            entries += window.dropdown(f)->count();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_OpenFilterWindow)->Unit(benchmark::kMillisecond);

gw::SongFilter filterWith(int criteria)
{
    gw::SongFilter f;
    f.set(gw::SongField::Artist, QStringLiteral("Artist 17"));
    if (criteria > 1) {
        f.set(gw::SongField::Album, QStringLiteral("Album 3"));
        f.set(gw::SongField::Style, QStringLiteral("Rock"));
        f.set(gw::SongField::Tempo, QStringLiteral("Fast"));
    }
    return f;
}

// The song picker's cursor (tblSongs in title order) filtered: every row tested, the survivors counted.
void BM_FilterPredicate(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::Workspace ws(QStringLiteral("picker"));
    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"));
    songs->setOrder(QStringLiteral("songtitle"));
    const gw::SongFilter filter = filterWith(int(state.range(0)));
    int shown = 0;
    for (auto _ : state) {
        songs->setFilter(filter.predicate(*songs));
        shown = songs->visibleCount();
    }
    state.counters["songs"] = shown;
}
BENCHMARK(BM_FilterPredicate)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Walking the picker's cursor in title order and testing each song, as the picker's refill does.
void BM_FilterWalk(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::Workspace ws(QStringLiteral("picker"));
    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"));
    songs->setOrder(QStringLiteral("songtitle"));
    const gw::SongFilter filter = filterWith(int(state.range(0)));
    const gw::RowPredicate test = filter.predicate(*songs);
    int shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (int i = 0; i < songs->visibleCount(); ++i)
            shown += test(songs->visibleRow(i)) ? 1 : 0;
    }
    state.counters["songs"] = shown;
}
BENCHMARK(BM_FilterWalk)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// The same filter as the store's query into a result cursor.
void BM_FilterQuery(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::Workspace ws(QStringLiteral("picker"));
    const gw::SongFilter filter = filterWith(int(state.range(0)));
    int shown = 0;
    for (auto _ : state) {
        gw::safeselect(ws, QString::fromLatin1(gw::kSongsMatchingFilterQuery), filter.queryparameters(),
                       QStringLiteral("curMatching"));
        shown = ws.cursor(QStringLiteral("curMatching"))->visibleCount();
    }
    state.counters["songs"] = shown;
}
BENCHMARK(BM_FilterQuery)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    gw::ScopedScriptedDialogs dialogs;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
