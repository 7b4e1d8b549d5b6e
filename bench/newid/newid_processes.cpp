// Keys drawn by several processes at once from one counter: newid against a floor that runs the
// same transaction straight on the SQLite C API (keyfloor.h). Each run makes a fresh data folder
// (under $GW_BENCH_DIR when set, else the system's temporary folder; use a local disk), starts the
// workers, lets every one open its connection, and times from "go" until the last key is drawn.
// Every key is checked: distinct, in range, and the counter ends at processes x keys.
//
//   bench_newid_processes [--benchmark_repetitions=3 ...]
//
// Counters: keys_per_s over the timed part; label: the journal mode and synchronous setting each
// worker read back from its own connection.

#include "keyfloor.h"

#include "core/globals.h"
#include "store/database.h"
#include "store/nativestatement.h"
#include "store/newid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kCounter = "TBLSONGS";

enum class Kind { Newid, Floor };

const char* kindName(Kind kind)
{
    return kind == Kind::Newid ? "newid" : "floor";
}

std::string readLine()
{
    std::string line;
    int c;
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    return line;
}

// A worker: opens its connection, says "ready <journal_mode> <synchronous>", waits for a line,
// draws its keys and prints them one a line.
int worker(Kind kind, const QString& folder, int keys)
{
    std::unique_ptr<keybench::KeyFloor> floor;
    sqlite3* handle = nullptr;
    if (kind == Kind::Newid) {
        gw::g().datapath = folder;
        QString error;
        if (!gw::openDatabase(gw::databasePath(), &error)) {
            std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
            return 2;
        }
        handle = gw::nativeHandle();
    } else {
        floor = std::make_unique<keybench::KeyFloor>(QDir(folder).filePath("gigwright.db").toStdString(), kCounter);
        if (!floor->ok()) {
            std::fprintf(stderr, "floor: %s\n", floor->error().c_str());
            return 2;
        }
        handle = floor->handle();
    }
    std::printf("ready %s %s\n", keybench::pragmaValue(handle, "PRAGMA journal_mode").c_str(),
                keybench::pragmaValue(handle, "PRAGMA synchronous").c_str());
    std::fflush(stdout);
    readLine();

    std::vector<long long> drawn;
    drawn.reserve(keys);
    for (int i = 0; i < keys; ++i) {
        const long long key = kind == Kind::Newid ? gw::newid(QString::fromLatin1(kCounter)) : floor->next();
        if (key <= 0) {
            std::fprintf(stderr, "%s gave %lld after %d keys %s\n", kindName(kind), key, i,
                         floor ? floor->error().c_str() : "");
            return 3;
        }
        drawn.push_back(key);
    }
    for (long long key : drawn)
        std::printf("%lld\n", key);
    std::fflush(stdout);
    floor.reset();
    if (kind == Kind::Newid)
        gw::closeDatabase();
    return 0;
}

QString dataRoot()
{
    const QByteArray root = qgetenv("GW_BENCH_DIR");
    return root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root);
}

// Arguments: processes, keys per process.
void BM_KeysFromProcesses(benchmark::State& state, Kind kind)
{
    const int processes = int(state.range(0));
    const int keysEach = int(state.range(1));
    double seconds = 0;
    long long keysTimed = 0;
    std::set<std::string> modes;
    for (auto _ : state) {
        QTemporaryDir dir(dataRoot() + "/newid-bench-XXXXXX");
        const QString folder = dir.path();
        const std::string mode = keybench::makeCounterDatabase(QDir(folder).filePath("gigwright.db").toStdString(),
                                                               kCounter);
        if (mode.empty()) {
            state.SkipWithError("cannot make the counter database");
            return;
        }
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int i = 0; i < processes; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {"--worker", kindName(kind), folder, QString::number(keysEach)});
            workers.push_back(std::move(p));
        }
        for (auto& p : workers) {
            while (!p->canReadLine() && p->waitForReadyRead(30000)) {
            }
            const QStringList ready = QString::fromLatin1(p->readLine().trimmed()).split(' ');
            if (ready.size() != 3 || ready[0] != "ready") {
                state.SkipWithError("a worker did not start");
                return;
            }
            modes.insert("journal_mode=" + ready[1].toStdString() + " synchronous=" + ready[2].toStdString());
        }

        QElapsedTimer timer;
        timer.start();
        for (auto& p : workers)
            p->write("go\n");
        for (auto& p : workers)
            p->waitForFinished(-1);
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        seconds += elapsed;

        std::set<long long> keys;
        long long drawn = 0;
        for (auto& p : workers) {
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                state.SkipWithError("a worker failed");
                return;
            }
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                if (line.trimmed().isEmpty())
                    continue;
                keys.insert(line.trimmed().toLongLong());
                ++drawn;
            }
        }
        const long long expected = (long long)processes * keysEach;
        if (drawn != expected || (long long)keys.size() != expected || *keys.begin() != 1
            || *keys.rbegin() != expected) {
            state.SkipWithError("keys handed out twice or missing");
            return;
        }
        keysTimed += drawn;
    }
    std::string label;
    for (const std::string& m : modes)
        label += (label.empty() ? "" : ", ") + m;
    state.SetLabel(label);
    state.counters["keys_per_s"] = seconds > 0 ? double(keysTimed) / seconds : 0;
}

BENCHMARK_CAPTURE(BM_KeysFromProcesses, floor, Kind::Floor)
    ->ArgNames({"processes", "keys"})->Args({8, 1000})->Args({1, 1000})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_KeysFromProcesses, newid, Kind::Newid)
    ->ArgNames({"processes", "keys"})->Args({8, 1000})->Args({1, 1000})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--worker") == 0) {
        const Kind kind = std::strcmp(argv[2], "newid") == 0 ? Kind::Newid : Kind::Floor;
        return worker(kind, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
