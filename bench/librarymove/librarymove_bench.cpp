// Moving a library of 100,000 songs with lyrics to a server database and back into a file. Each
// round moves into a new empty database (or file), and afterwards every row of every table of the
// returned file is compared with the original: a round trip that changed anything fails the
// benchmark.

#include "songlibrary.h"

#include "store/connection/database.h"
#include "store/move/librarymove.h"
#include "store/move/librarymovesql.h"
#include "store/schema/metadata.h"
#include "store/connection/ownconnection.h"
#include "support/pgserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSongs = 100000;

// Path of the original library. library() fills it in, so that has to run before either benchmark
// reads it.
QString& sourceFile()
{
    static QString file;
    return file;
}

// The work is done on the first call and its result kept: both benchmarks share one source file,
// and a failed opening is not tried again.
bool library()
{
    static const bool ok = [] {
        QString error;
        const bool opened = gwbench::openSongLibrary(gwbench::benchFolder(), kSongs, &error);
        if (!opened)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        // Read after openSongLibrary, which has just pointed the data folder at the benchmark's
        // own.
        sourceFile() = gw::databasePath();
        // The move reads the file on a connection of its own.
        gw::closeDatabase();
        return opened;
    }();
    return ok;
}

// An empty name means that the database was not created; the address is then not parsed and the
// caller gets false.
bool newDatabase(gw::DatabaseSetting* setting, QString* error)
{
    gwtest::PgServer* server = gwtest::PgServer::shared(error);
    if (!server)
        return false;
    const QString name = server->createDatabase(error);
    return !name.isEmpty() && gw::parseDatabaseSetting(server->uri(name), setting, error);
}

// Makes values comparable as text while keeping their kind apart. Int and LongLong share a prefix,
// so 5 is n:5 whichever of the two the driver returns, while the text 5 is s:5 and counts as a
// difference. NULL has no prefix, so it cannot be mistaken for the text NULL, which becomes
// s:NULL.
QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
    return (number ? QStringLiteral("n:") : QStringLiteral("s:")) + v.toString();
}

// Every row of every table, in record-number order, the same on both: "" when they are, else the
// first difference.
QString difference(const QString& a, const QString& b)
{
    gw::OwnConnection left;
    gw::OwnConnection right;
    if (!left.openFile(a) || !right.openFile(b))
        return QStringLiteral("a file does not open");
    qint64 rows = 0;
    for (const gw::TableMeta& table : gw::shippedSchema().tables) {
        // Rows are paired by position, so both sides need the same order. A table without a
        // record-number field is ordered by its first field, and so must have at least one.
        const QString order = table.recno.isEmpty() ? table.fields.first().name : table.recno;
        const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                .arg(gw::quoteIdentifier(table.name), gw::quoteIdentifier(order));
        QSqlQuery l(left.db());
        QSqlQuery r(right.db());
        // Spares the driver from keeping rows already passed, which counts with 100,000 lyrics on
        // each side. It has to be set before exec().
        l.setForwardOnly(true);
        r.setForwardOnly(true);
        if (!l.exec(sql) || !r.exec(sql))
            return table.name + QStringLiteral(" does not read");
        for (;;) {
            const bool more = l.next();
            // Both queries advance in every pass, also at the end of one of them. With 3 rows
            // against 2, the third pass compares true with false and reports the difference.
            if (more != r.next())
                return table.name + QStringLiteral(": the row counts differ");
            if (!more)
                break;
            // Runs on over all tables, so the row in a message is not counted per table: after a
            // first table of 10 rows, the second starts at 11. Columns are counted from 0.
            ++rows;
            const int columns = l.record().count();
            if (columns != r.record().count())
                return table.name + QStringLiteral(": the columns differ");
            for (int i = 0; i < columns; ++i) {
                if (valueText(l.value(i)) != valueText(r.value(i)))
                    return QStringLiteral("%1 row %2 column %3").arg(table.name).arg(rows).arg(i);
            }
        }
        // The counters behind the record numbers.
        if (!table.recno.isEmpty()) {
            // The starting values differ, so two counters that were not filled in cannot pass as
            // equal.
            qint64 lc = -1;
            qint64 rc = -2;
            if (!gw::movesql::readNumberCounter(left.db(), table.name, table.recno, &lc, nullptr)
                || !gw::movesql::readNumberCounter(right.db(), table.name, table.recno, &rc, nullptr) || lc != rc)
                return table.name + QStringLiteral(": the record-number counters differ");
        }
    }
    // Two libraries without rows would agree in everything above; this keeps such an empty
    // comparison from passing.
    return rows >= kSongs ? QString() : QStringLiteral("fewer rows than songs");
}

void BM_MoveToServer(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    for (auto _ : state) {
        // Creating the database is kept out of the measured time, which covers the move alone.
        state.PauseTiming();
        gw::DatabaseSetting server;
        QString error;
        if (!newDatabase(&server, &error))
            return state.SkipWithError(qPrintable(error));
        state.ResumeTiming();
        gw::MoveControl control;
        control.batchRows = int(state.range(0));
        const gw::MoveResult r = gw::moveLibraryToServer(sourceFile(), server, QString(), control);
        if (!r.moved())
            return state.SkipWithError(qPrintable(r.message));
        // Assigned rather than added up, so it shows the rows of one move.
        state.counters["rows"] = double(r.rows);
    }
}
// Rows per INSERT: 64 is what the program uses.
BENCHMARK(BM_MoveToServer)->ArgName("batch")->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kSecond)->Iterations(1);

void BM_MoveBackToFile(benchmark::State& state)
{
    if (!library())
        return state.SkipWithError("no library");
    gw::DatabaseSetting server;
    QString error;
    if (!newDatabase(&server, &error))
        return state.SkipWithError(qPrintable(error));
    // The way to the server is only preparation here: it is done once, before the loop starts the
    // clock.
    const gw::MoveResult there = gw::moveLibraryToServer(sourceFile(), server, QString());
    if (!there.moved())
        return state.SkipWithError(qPrintable(there.message));
    const QString back = QDir(gwbench::benchFolder()).filePath(QStringLiteral("returned/gigwright.db"));
    QDir().mkpath(QFileInfo(back).absolutePath());
    for (auto _ : state) {
        state.PauseTiming();
        // Files left by an earlier run go first, so the move starts with neither name taken. On a
        // first run there is nothing to remove, which is why the results are not looked at.
        QFile::remove(back);
        QFile::remove(gw::keptFileName(back));
        state.ResumeTiming();
        const gw::MoveResult r = gw::moveLibraryToFile(server, QString(), back);
        if (!r.moved())
            return state.SkipWithError(qPrintable(r.message));
    }
    // Compared after the loop, so it costs no measured time. With the single iteration set below,
    // the file checked is the one whose move was timed.
    const QString diff = difference(sourceFile(), back);
    if (!diff.isEmpty())
        return state.SkipWithError(qPrintable(QStringLiteral("the round trip changed the library: ") + diff));
}
BENCHMARK(BM_MoveBackToFile)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server stops before the application object goes.
    if (gwtest::PgServer* server = gwtest::PgServer::shared())
        server->stop();
    return 0;
}
