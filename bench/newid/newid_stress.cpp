// Stress test of key generation with real processes on one data folder.
//
//   newid_stress --processes N --keys K --data DIR [--counter NAME]
//
// Starts N copies of itself, each drawing K keys from the counter (default TBLSTRESS) of
// DIR/gigwright.db, collects every key and prints the rate. Exits with 1 when a key was handed out
// twice, a key is missing or out of range, the counter does not end N * K above where it started,
// or a worker failed; 2 on bad arguments.

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/keys/newid.h"
#include "store/keys/nextkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

// The numbers start at 0 so that an option left out fails the last check in parse(). A worker's
// processes stays 0, because run() does not pass it on.
struct Options {
    int processes = 0;
    int keys = 0;
    QString data;
    QString counter = QStringLiteral("TBLSTRESS");
    bool worker = false;
};

// An option that takes a value counts only when another argument follows it, and ++i then steps
// over that value. A trailing "--keys" therefore ends in the last branch and is refused like an
// unknown option.
bool parse(const QStringList& args, Options* o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--worker"))
            o->worker = true;
        else if (a == QLatin1String("--processes") && hasValue)
            o->processes = args.at(++i).toInt();
        else if (a == QLatin1String("--keys") && hasValue)
            o->keys = args.at(++i).toInt();
        else if (a == QLatin1String("--data") && hasValue)
            o->data = args.at(++i);
        else if (a == QLatin1String("--counter") && hasValue)
            o->counter = args.at(++i);
        else
            return false;
    }
    // toInt() gives 0 for text that is not a number, so "--keys abc" is refused here together with
    // zero and negative counts.
    return o->keys > 0 && !o->data.isEmpty() && (o->worker || o->processes > 0);
}

// Shared by the workers and the parent. databasePath() takes no argument, so the folder has to be
// in the global datapath before it is called.
bool openData(const QString& folder)
{
    QDir().mkpath(folder);
    gw::g().datapath = folder;
    QString error;
    if (!gw::openDatabase(gw::databasePath(), &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(gw::databasePath()), qPrintable(error));
        return false;
    }
    return true;
}

// One worker: its keys, one a line, then "# <milliseconds spent drawing>".
int work(const Options& o)
{
    if (!openData(o.data))
        return 2;
    // Started after the database is open, so the figure leaves out process start-up and opening,
    // which the parent's wall time includes.
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < o.keys; ++i) {
        const qint64 key = gw::newid(o.counter);
        // A key of 0 or below counts as a failed draw. The keys already printed still reach the
        // parent, which sees both the exit code and a total that is too small.
        if (key <= 0) {
            std::fprintf(stderr, "newid gave %lld\n", static_cast<long long>(key));
            return 1;
        }
        std::printf("%lld\n", static_cast<long long>(key));
    }
    // The leading '#' is how run() tells this line from a key.
    std::printf("# %lld\n", static_cast<long long>(timer.elapsed()));
    gw::closeDatabase();
    return 0;
}

// The name is trimmed and upper-cased before the lookup. When lastKey() has no value the counter
// reads as 0, so run() then expects the first key to be 1.
qint64 counterValue(const QString& counter)
{
    return gw::NextKeys(gw::database()).lastKey(counter.trimmed().toUpper()).value_or(0);
}

int run(const Options& o)
{
    if (!openData(o.data))
        return 2;
    // The checks at the end are relative to this value, so a data folder can be used again without
    // resetting its counter. It must be read before the first worker starts, and the parent closes
    // its own connection before they draw.
    const qint64 start = counterValue(o.counter);
    gw::closeDatabase();

    // "--worker" sends the copy into work() instead of run(); without it each copy would start
    // copies of its own.
    const QStringList workerArgs = {"--worker", "--keys", QString::number(o.keys), "--data", o.data,
                                    "--counter", o.counter};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < o.processes; ++i) {
        auto p = std::make_unique<QProcess>();
        // Workers' error messages go straight to this process's stderr, so their stdout holds
        // nothing but keys and the time line.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), workerArgs);
        workers.push_back(std::move(p));
    }

    bool failed = false;
    std::set<qint64> keys;
    qint64 drawn = 0;
    qint64 slowestDrawMs = 0;
    // A failed worker does not end the loop: the others are still waited for and their keys
    // counted, so the printed figures cover the whole run.
    for (auto& p : workers) {
        if (!p->waitForFinished(-1) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            std::fprintf(stderr, "a worker failed (exit code %d)\n", p->exitCode());
            failed = true;
        }
        for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith('#')) {
                slowestDrawMs = std::max(slowestDrawMs, line.mid(1).trimmed().toLongLong());
                continue;
            }
            keys.insert(line.toLongLong());
            ++drawn;
        }
    }
    // At least 1, because the rate below divides by it.
    const qint64 wallMs = std::max<qint64>(wall.elapsed(), 1);

    if (!openData(o.data))
        return 2;
    const qint64 end = counterValue(o.counter);
    gw::closeDatabase();

    // Widened before multiplying, so large arguments do not overflow int. With 8 processes, 1000
    // keys each and a start of 500, expected is 8000: the keys must lie in 501 to 8500 and the
    // counter must end at 8500.
    const qint64 expected = qint64(o.processes) * o.keys;
    const qint64 duplicates = drawn - qint64(keys.size());
    // An empty set has no first or last key to look at, so it passes here and fails on drawn !=
    // expected instead. No duplicates, the right total and this range together mean that each
    // number in the range was drawn exactly once.
    const bool inRange = keys.empty() || (*keys.begin() > start && *keys.rbegin() <= start + expected);
    std::printf("%d processes x %d keys: %lld keys drawn, %lld distinct, %lld duplicates\n", o.processes, o.keys,
                static_cast<long long>(drawn), static_cast<long long>(keys.size()),
                static_cast<long long>(duplicates));
    std::printf("counter %s: %lld -> %lld (expected %lld)\n", qPrintable(o.counter.toUpper()),
                static_cast<long long>(start), static_cast<long long>(end), static_cast<long long>(start + expected));
    std::printf("wall time %lld ms: %.0f keys/s (with process start-up)\n", static_cast<long long>(wallMs),
                drawn * 1000.0 / wallMs);
    // The longest drawing time of a single worker stands for the whole drawing phase. At 0 ms the
    // line is left out, as it would divide by zero.
    if (slowestDrawMs > 0)
        std::printf("slowest worker drew for %lld ms: %.0f keys/s while drawing\n",
                    static_cast<long long>(slowestDrawMs), drawn * 1000.0 / slowestDrawMs);

    if (duplicates != 0 || drawn != expected || !inRange || end != start + expected)
        failed = true;
    std::printf("%s\n", failed ? "FAILED" : "ok");
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), &o)) {
        std::fprintf(stderr, "usage: newid_stress --processes N --keys K --data DIR [--counter NAME]\n");
        return 2;
    }
    return o.worker ? work(o) : run(o);
}
