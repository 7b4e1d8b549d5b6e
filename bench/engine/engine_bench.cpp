// Benchmarks of the data engine on a generated library of 100,000 songs with lyrics, on both
// database engines side by side: gigwright.db, and a PostgreSQL server the run starts for itself
// (its library is made anew in every run, which takes a while before the first server figure).

#include "songlibrary.h"

#include "store/sqlite/nativestatement.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <vector>

namespace {

constexpr int kSongs = 100000;

using gw::Backend;

// The program's connection on the library of that engine.
bool library(Backend backend = Backend::SQLite)
{
    QString error;
    if (gwbench::useSongLibrary(backend, gwbench::benchFolder(), kSongs, &error))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

// Opening tblSongs ordered by title, as the set list window does.
void BM_OpenSongs(benchmark::State& state, Backend backend)
{
    if (!library(backend))
        return state.SkipWithError("no library");
    for (auto _ : state) {
        gw::Workspace ws;
        gw::Cursor* c = ws.openTable(QStringLiteral("tblSongs"));
        c->setOrder(QStringLiteral("songtitle"));
        benchmark::DoNotOptimize(c->recordCount());
    }
}
BENCHMARK_CAPTURE(BM_OpenSongs, SQLite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenSongs, PostgreSQL, Backend::PostgreSQL)->Unit(benchmark::kMillisecond);

// A commit of 1,000 changed rows (conflict detection included).
void BM_Commit1000ChangedRows(benchmark::State& state, Backend backend)
{
    if (!library(backend))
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
BENCHMARK_CAPTURE(BM_Commit1000ChangedRows, SQLite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Commit1000ChangedRows, PostgreSQL, Backend::PostgreSQL)->Unit(benchmark::kMillisecond);

// The floor for the commit above: the same 1,000 rows changed by 1,000 prepared UPDATEs in one
// transaction through SQLite directly, on the same connection and so with the same pragmas.
void BM_Floor1000PreparedUpdates(benchmark::State& state)
{
    if (!library(Backend::SQLite))
        return state.SkipWithError("no library");
    sqlite3* db = gw::nativeHandle();
    sqlite3_stmt* update = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE tblSongs SET tempo = ?1 WHERE rowid = ?2", -1, &update, nullptr) != SQLITE_OK)
        return state.SkipWithError("prepare failed");
    std::vector<qint64> recnos;
    {
        sqlite3_stmt* ids = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid FROM tblSongs ORDER BY songtitle", -1, &ids, nullptr);
        int i = 0;
        while (sqlite3_step(ids) == SQLITE_ROW) {
            if (i++ % 97 == 0 && recnos.size() < 1000)
                recnos.push_back(sqlite3_column_int64(ids, 0));
        }
        sqlite3_finalize(ids);
    }
    const qint64 run = QDateTime::currentMSecsSinceEpoch();
    int round = 0;
    for (auto _ : state) {
        const QByteArray value = QStringLiteral("f%1-%2").arg(run).arg(++round).toUtf8();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (qint64 recno : recnos) {
            sqlite3_bind_text(update, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(update, 2, recno);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            state.SkipWithError("commit failed");
            break;
        }
    }
    sqlite3_finalize(update);
}
BENCHMARK(BM_Floor1000PreparedUpdates)->Unit(benchmark::kMillisecond);

// A local cursor of that many rows ordered by title, as a large working cursor.
gw::Cursor* manyRows(gw::Workspace& ws, int count)
{
    gw::CursorField key;
    key.name = QStringLiteral("pkid");
    key.type = gw::FieldType::Integer;
    gw::CursorField title;
    title.name = QStringLiteral("songtitle");
    title.type = gw::FieldType::Text;
    title.width = 50;
    gw::Cursor* c = ws.createCursor(QStringLiteral("tmpMillion"), {key, title});
    for (int i = 1; i <= count; ++i)
        c->append({{QStringLiteral("pkid"), i}, {QStringLiteral("songtitle"), QStringLiteral("Title %1").arg((i * 7919) % 1000003)}});
    c->addTag(QStringLiteral("songtitle"), {QStringLiteral("songtitle")});
    c->setOrder(QStringLiteral("songtitle"));
    c->setBufferMode(5);
    return c;
}

// go() to a record number in a cursor of that many rows.
void BM_GoRecno(benchmark::State& state)
{
    gw::Workspace ws;
    const int count = int(state.range(0));
    gw::Cursor* c = manyRows(ws, count);
    quint32 seed = 7;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        benchmark::DoNotOptimize(c->go(qint64(seed % quint32(count)) + 1));
    }
}
BENCHMARK(BM_GoRecno)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Changing the ordering field of one row (the row moves in the order) after going to it, as an
// editor does, in a cursor of that many rows.
void BM_EditOrderingField(benchmark::State& state)
{
    gw::Workspace ws;
    const int count = int(state.range(0));
    gw::Cursor* c = manyRows(ws, count);
    c->first();
    (void)c->visibleCount();
    quint32 seed = 11;
    int round = 0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        c->go(qint64(seed % quint32(count)) + 1);
        c->setValue(QStringLiteral("songtitle"), QStringLiteral("Edited %1").arg(++round));
        benchmark::DoNotOptimize(c->visiblePosition());
    }
}
BENCHMARK(BM_EditOrderingField)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// safeselect refilling an open cursor with the 10,000 songs of one act.
void BM_SafeselectRefill10000(benchmark::State& state, Backend backend)
{
    if (!library(backend))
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
BENCHMARK_CAPTURE(BM_SafeselectRefill10000, SQLite, Backend::SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SafeselectRefill10000, PostgreSQL, Backend::PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
