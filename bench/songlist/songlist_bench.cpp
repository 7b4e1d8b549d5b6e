// The song list over 100,000 songs (a 27 MB file): the import after the preview (keys and the one
// insert transaction) beside the sqlite3 command line's .import of the same file into a table with
// the same indexes, measured in the same run; the whole import (reading, staging and insert); the
// export; the preview window opening over the staged rows; and the program's --import-csv and
// --export-csv timed as whole processes. The imports, the export and the command line run on the
// SQLite file (server:0) and on a PostgreSQL server of the benchmark's own (server:1), side by
// side.

#include "core/globals.h"
#include "songs/frmimportpreview.h"
#include "songs/songlistexport.h"
#include "songs/songlistimport.h"
#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/postgres/serverdatabase.h"
#include "store/schema/schema.h"
#include "store/songliststorage.h"
#include "support/pgserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSongs = 100000;

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The file: every column filled as a band's library would be, notes of about 130 characters.
QString songFile()
{
    static const QString path = [] {
        const QString p = benchDir().filePath(QStringLiteral("songs.csv"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        QByteArray out;
        out.reserve(kSongs * 280);
        for (int i = 1; i <= kSongs; ++i) {
            const QByteArray k = QByteArray::number(i);
            out += k + ",\"Song number " + k + "\",\"The Traditional Players\",\"03:"
                   + QByteArray::number(10 + i % 50)
                   + "\",\"G\",\"Folk\",\"Medium\",\"Start with the chorus; watch the singer for the end of verse "
                     "two, then the fiddle takes the break and we close on the tonic " + k
                   + "\",T,\"Old Songs, New Hands\",\"1999\",\"Fiddle\",\"Maggie Lee\"\r\n";
        }
        f.write(out);
        return p;
    }();
    return path;
}

// A new, empty database of the benchmark's own server; its DATABASE setting, "" with *error when
// the server cannot be had.
QString freshServerLibrary(QString* error)
{
    gwtest::PgServer* server = gwtest::PgServer::shared(error);
    if (!server)
        return {};
    const QString name = server->createDatabase(error);
    return name.isEmpty() ? QString() : server->uri(name);
}

// A fresh working folder with an empty library, opened: gigwright.db in its data folder, or with
// `onServer` a new database of the server.
bool freshDatabase(const QString& name, QString* error, bool onServer = false)
{
    gw::closeDatabase();
    const QString folder = benchDir().filePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/Data"));
    gw::g().datapath = folder + QStringLiteral("/Data");
    gw::g().temppath = folder;
    if (onServer) {
        const QString uri = freshServerLibrary(error);
        gw::DatabaseSetting setting;
        return !uri.isEmpty() && gw::parseDatabaseSetting(uri, &setting, error)
               && gw::openServerDatabase(setting, QString(), error) && gw::ensureSchema(error);
    }
    return gw::openDatabase(gw::databasePath(), error) && gw::ensureSchema(error);
}

bool serverArg(const benchmark::State& state)
{
    return state.range(0) != 0;
}

void BM_ImportAfterPreview(benchmark::State& state)
{
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        auto staging = std::make_unique<gw::SongListStaging>();
        if (!freshDatabase(QStringLiteral("after"), &error, serverArg(state)) || !gw::stageSongListFile(songFile(), *staging).ok)
            return state.SkipWithError(qPrintable(error));
        state.ResumeTiming();
        const gw::SongListStoreOutcome out = gw::storeStagedSongs(*staging);
        if (!out.ok)
            return state.SkipWithError(qPrintable(out.message));
        state.PauseTiming();
        staging.reset();
        gw::closeDatabase();
        state.ResumeTiming();
    }
    state.counters["songs"] = kSongs;
}
BENCHMARK(BM_ImportAfterPreview)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite3CommandLineImport(benchmark::State& state)
{
    const QString db = benchDir().filePath(QStringLiteral("cli.db"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(db);
        QFile::remove(db + QStringLiteral("-wal"));
        QFile::remove(db + QStringLiteral("-shm"));
        QProcess make;
        make.setStandardInputFile(QStringLiteral(GW_BENCH_CLI_SCHEMA));
        make.start(QStringLiteral("sqlite3"), {db});
        if (!make.waitForFinished(60000) || make.exitCode() != 0)
            return state.SkipWithError("sqlite3 could not make the table");
        state.ResumeTiming();
        QProcess import;
        import.start(QStringLiteral("sqlite3"),
                     {db, QStringLiteral(".mode csv"), QStringLiteral(".import ") + songFile() + QStringLiteral(" tblSongs")});
        if (!import.waitForFinished(120000) || import.exitCode() != 0)
            return state.SkipWithError(qPrintable(QString::fromLocal8Bit(import.readAllStandardError())));
    }
    state.counters["songs"] = kSongs;
}
BENCHMARK(BM_Sqlite3CommandLineImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WholeImport(benchmark::State& state)
{
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        if (!freshDatabase(QStringLiteral("whole"), &error, serverArg(state)))
            return state.SkipWithError(qPrintable(error));
        state.ResumeTiming();
        {
            gw::SongListStaging staging;
            if (!gw::stageSongListFile(songFile(), staging).ok || !gw::storeStagedSongs(staging).ok)
                return state.SkipWithError("import failed");
        }
        state.PauseTiming();
        gw::closeDatabase();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeImport)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Export(benchmark::State& state)
{
    QString error;
    gw::SongListStaging staging;
    if (!freshDatabase(QStringLiteral("export"), &error, serverArg(state)) || !gw::stageSongListFile(songFile(), staging).ok
        || !gw::storeStagedSongs(staging).ok)
        return state.SkipWithError(qPrintable(error));
    const QString out = benchDir().filePath(QStringLiteral("out.csv"));
    for (auto _ : state) {
        const gw::SongListWriteOutcome written = gw::writeSongListFile(out);
        if (!written.ok || written.rows != kSongs)
            return state.SkipWithError(qPrintable(written.message));
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
    staging.drop();
    gw::closeDatabase();
}
BENCHMARK(BM_Export)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// From the staged rows in the database to the window shown and painted.
void BM_PreviewOpens(benchmark::State& state)
{
    QString error;
    gw::SongListStaging staging;
    if (!freshDatabase(QStringLiteral("preview"), &error) || !gw::stageSongListFile(songFile(), staging).ok)
        return state.SkipWithError(qPrintable(error));
    for (auto _ : state) {
        gw::frmimportpreview window(staging.rows(), songFile());
        window.show();
        window.grid()->viewport()->repaint();
        QApplication::processEvents();
        if (window.grid()->model()->rowCount() != kSongs)
            return state.SkipWithError("rows missing");
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    staging.drop();
    gw::closeDatabase();
}
BENCHMARK(BM_PreviewOpens)->Unit(benchmark::kMillisecond)->Iterations(5);

// The program as a script runs it: a working folder of its own, no display.
int runProgram(const QString& folder, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // The server's library needs no password: the keyring is not asked.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GW_NO_KEYRING"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GW_BENCH_PROGRAM), args);
    if (!p.waitForFinished(300000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A new working folder for the program; with `onServer` its DATABASE setting names a new
// database of the server. False with *error when the server cannot be had.
bool freshWorkingFolder(const QString& folder, bool onServer, QString* error)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (!onServer)
        return true;
    const QString uri = freshServerLibrary(error);
    if (uri.isEmpty())
        return false;
    QFile ini(folder + QStringLiteral("/GIGWRIGHT.ini"));
    return ini.open(QIODevice::WriteOnly)
           && ini.write((QStringLiteral("[GIGWRIGHT]\nDATABASE=") + uri + QStringLiteral("\n")).toUtf8()) > 0;
}

void BM_CommandLineImport(benchmark::State& state)
{
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = benchDir().filePath(QStringLiteral("cli-import"));
        if (!freshWorkingFolder(folder, serverArg(state), &error))
            return state.SkipWithError(qPrintable(error));
        state.ResumeTiming();
        if (runProgram(folder, {QStringLiteral("--import-csv"), songFile()}) != 0)
            return state.SkipWithError("gigwright --import-csv failed");
    }
}
BENCHMARK(BM_CommandLineImport)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CommandLineExport(benchmark::State& state)
{
    const QString folder = benchDir().filePath(QStringLiteral("cli-export"));
    QString error;
    if (!freshWorkingFolder(folder, serverArg(state), &error))
        return state.SkipWithError(qPrintable(error));
    if (runProgram(folder, {QStringLiteral("--import-csv"), songFile()}) != 0)
        return state.SkipWithError("gigwright --import-csv failed");
    for (auto _ : state) {
        if (runProgram(folder, {QStringLiteral("--export-csv"), folder + QStringLiteral("/out.csv")}) != 0)
            return state.SkipWithError("gigwright --export-csv failed");
    }
}
BENCHMARK(BM_CommandLineExport)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gw::closeDatabase();
    return 0;
}
