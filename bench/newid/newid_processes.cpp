// Keys drawn by several processes at once from one counter: newid against a floor that runs the
// same transaction straight on the SQLite C API (keyfloor.h), and newid on a PostgreSQL server of
// the benchmark's own (tests/support/pgserver.h; a fresh database per run). Each run makes a fresh data folder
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
#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/sqlite/nativestatement.h"
#include "store/keys/newid.h"
#include "store/postgres/serverdatabase.h"
#include "store/schema/schema.h"
#include "support/pgserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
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

enum class Kind { Newid, Floor, ServerNewid };

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Newid: return "newid";
    case Kind::Floor: return "floor";
    case Kind::ServerNewid: return "server-newid";
    }
    return "";
}

Kind kindOf(const char* name)
{
    for (Kind kind : {Kind::Newid, Kind::Floor, Kind::ServerNewid}) {
        if (std::strcmp(name, kindName(kind)) == 0)
            return kind;
    }
    return Kind::Newid;
}

// A fresh database on the benchmark's server with its schema and the counter at 0; its DATABASE
// setting, or "" with a message on stderr.
QString makeServerCounterDatabase()
{
    QString error;
    gwtest::PgServer* server = gwtest::PgServer::shared(&error);
    const QString name = server ? server->createDatabase(&error) : QString();
    gw::DatabaseSetting setting;
    const QString text = name.isEmpty() ? QString() : server->uri(name);
    bool made = !text.isEmpty() && gw::parseDatabaseSetting(text, &setting, &error)
                && gw::openServerDatabase(setting, {}, &error) && gw::ensureSchema(&error);
    if (made) {
        QSqlQuery q(gw::database());
        made = q.prepare(QStringLiteral("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES (?, 0)"));
        q.addBindValue(QString::fromLatin1(kCounter));
        made = made && q.exec();
        if (!made)
            error = q.lastError().text();
    }
    gw::closeDatabase();
    if (!made) {
        std::fprintf(stderr, "server: %s\n", qPrintable(error));
        return {};
    }
    return text;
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
    if (kind == Kind::ServerNewid) {
        // The folder argument is the server library's DATABASE setting.
        QString error;
        gw::DatabaseSetting setting;
        if (!gw::parseDatabaseSetting(folder, &setting, &error) || !gw::openServerDatabase(setting, {}, &error)) {
            std::fprintf(stderr, "cannot open the server database: %s\n", qPrintable(error));
            return 2;
        }
    } else if (kind == Kind::Newid) {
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
    if (handle)
        std::printf("ready %s %s\n", keybench::pragmaValue(handle, "PRAGMA journal_mode").c_str(),
                    keybench::pragmaValue(handle, "PRAGMA synchronous").c_str());
    else
        std::printf("ready server server\n");
    std::fflush(stdout);
    readLine();

    std::vector<long long> drawn;
    drawn.reserve(keys);
    for (int i = 0; i < keys; ++i) {
        const long long key = kind == Kind::Floor ? floor->next() : gw::newid(QString::fromLatin1(kCounter));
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
    if (kind != Kind::Floor)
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
        QString folder = dir.path();
        std::string mode;
        if (kind == Kind::ServerNewid) {
            folder = makeServerCounterDatabase();
            mode = folder.isEmpty() ? std::string() : std::string("server");
        } else {
            mode = keybench::makeCounterDatabase(QDir(folder).filePath("gigwright.db").toStdString(), kCounter);
        }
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
BENCHMARK_CAPTURE(BM_KeysFromProcesses, newid_on_server, Kind::ServerNewid)
    ->ArgNames({"processes", "keys"})->Args({8, 1000})->Args({1, 1000})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--worker") == 0) {
        const Kind kind = kindOf(argv[2]);
        return worker(kind, QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
