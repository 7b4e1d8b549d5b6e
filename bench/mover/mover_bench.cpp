// The set editor's mover over a library of 100,000 songs: the picker is a list model over the
// song cursor, so refilling it is the cursor's refill plus one model reset, and scrolling draws
// only the rows in sight.

#include "songlibrary.h"

#include "core/dialogs.h"
#include "setlists/gkmover.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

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

gw::CursorField field(const char* name, gw::FieldType type)
{
    gw::CursorField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

// A shown window with the set editor's mover: the picker over every song, by title, and a
// running order of `order` songs.
struct Editor {
    explicit Editor(int order = 0)
    {
        gw::Workspace& ws = gw::Workspace::defaultWorkspace();
        ws.closeAll();
        gw::safeselect(ws, QStringLiteral("songs_list"), {{QStringLiteral("act"), 0}}, QStringLiteral("cursongs"));
        ws.createCursor(QStringLiteral("cursetsongs"), {field("songtitle", gw::FieldType::Text),
                                                        field("fksongid", gw::FieldType::Integer),
                                                        field("pksetsonid", gw::FieldType::Integer)});
        window = std::make_unique<QWidget>();
        window->resize(700, 560);
        mover = new gw::cntgkmover(window.get());
        mover->resize(window->size());
        ok = mover->Init({QStringLiteral("cursongs"), {QStringLiteral("songtitle"), QStringLiteral("pksongid")}},
                         {QStringLiteral("cursetsongs"),
                          {QStringLiteral("songtitle"), QStringLiteral("fksongid"), QStringLiteral("pksetsonid")}});
        mover->lstSource()->setlremoveitems(false);
        mover->lstDestination()->setlmoverbars(true);
        mover->setbuttonsvisible(false);
        gw::Cursor* running = ws.cursor(QStringLiteral("cursetsongs"));
        for (int i = 0; i < order; ++i)
            running->append({{QStringLiteral("songtitle"), mover->lstSource()->value(i * 97, 1)},
                             {QStringLiteral("fksongid"), mover->lstSource()->value(i * 97, 2)},
                             {QStringLiteral("pksetsonid"), 500000 + i}});
        window->show();
        QCoreApplication::processEvents();
        ok = ok && mover->lstSource()->rowcount() == kSongs;
    }
    ~Editor() { gw::Workspace::defaultWorkspace().closeAll(); }
    std::unique_ptr<QWidget> window;
    gw::cntgkmover* mover = nullptr;
    bool ok = false;
};

// getsongs' part in the picker: the song cursor refilled in place with every song, the picker's
// model reset and the list laid out and drawn.
void BM_PickerRefill(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    Editor e;
    if (!e.ok)
        return state.SkipWithError("mover not set up");
    gw::moverlist::lstbase* picker = e.mover->lstSource();
    for (auto _ : state) {
        gw::safeselect(gw::Workspace::defaultWorkspace(), QStringLiteral("songs_list"), {{QStringLiteral("act"), 0}},
                       QStringLiteral("cursongs"));
        picker->selectrows({0});
        picker->viewport()->repaint();
        if (picker->rowcount() != kSongs)
            state.SkipWithError("unexpected row count");
    }
}
BENCHMARK(BM_PickerRefill)->Unit(benchmark::kMillisecond);

// The floor of the refill above: the same cursor refilled with no list showing it (the song
// cursor's own cost: the query, the rows in memory and their order by title).
void BM_SongCursorRefillAlone(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::Workspace ws;
    gw::safeselect(ws, QStringLiteral("songs_list"), {{QStringLiteral("act"), 0}}, QStringLiteral("cursongs"));
    gw::Cursor* c = ws.cursor(QStringLiteral("cursongs"));
    c->addTag(QStringLiteral("movercolumn1"), {QStringLiteral("songtitle")});
    c->setOrder(QStringLiteral("movercolumn1"));
    for (auto _ : state) {
        gw::safeselect(ws, QStringLiteral("songs_list"), {{QStringLiteral("act"), 0}}, QStringLiteral("cursongs"));
        if (c->visibleCount() != kSongs)
            state.SkipWithError("unexpected row count");
    }
}
BENCHMARK(BM_SongCursorRefillAlone)->Unit(benchmark::kMillisecond);

// The model reset alone, over 100,000 rows already in the cursor, with the list's layout and one
// drawing of what is in sight.
void BM_PickerModelReset(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    Editor e;
    if (!e.ok)
        return state.SkipWithError("mover not set up");
    gw::moverlist::lstbase* picker = e.mover->lstSource();
    for (auto _ : state) {
        picker->movermodel()->reload();
        picker->doItemsLayout();
        picker->viewport()->repaint();
        benchmark::DoNotOptimize(picker->rowcount());
    }
}
BENCHMARK(BM_PickerModelReset)->Unit(benchmark::kMillisecond);

// Scrolling the picker to another place of the library and drawing the rows in sight.
void BM_PickerScroll(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    Editor e;
    if (!e.ok)
        return state.SkipWithError("mover not set up");
    gw::moverlist::lstbase* picker = e.mover->lstSource();
    QScrollBar* bar = picker->verticalScrollBar();
    quint32 seed = 17;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        bar->setValue(int(seed % quint32(bar->maximum() + 1)));
        picker->viewport()->repaint();
    }
}
BENCHMARK(BM_PickerScroll)->Unit(benchmark::kMicrosecond);

// A double click's work: one picker song copied to the end of a 200-song running order, with the
// search for a duplicate and a running-order key drawn from the counter.
void BM_CopySongIntoRunningOrder(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    Editor e(200);
    if (!e.ok)
        return state.SkipWithError("mover not set up");
    gw::moverlist::lstbase* picker = e.mover->lstSource();
    gw::moverlist::lstbase* order = e.mover->lstDestination();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (order->rowcount() > 400)
            order->selectrows({order->rowcount() - 1}), e.mover->cleardestination();
        picker->selectrows({50000 + 1 + (++round % 1000)});
        state.ResumeTiming();
        if (e.mover->moveitems(picker) != 1)
            state.SkipWithError("song not copied");
    }
}
BENCHMARK(BM_CopySongIntoRunningOrder)->Unit(benchmark::kMicrosecond);

// Dragging the first row of a 200-song running order by its handle to the end.
void BM_ReorderRunningOrder(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    Editor e(200);
    if (!e.ok)
        return state.SkipWithError("mover not set up");
    for (auto _ : state) {
        if (!e.mover->moverow(0, 199))
            state.SkipWithError("not moved");
    }
}
BENCHMARK(BM_ReorderRunningOrder)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
