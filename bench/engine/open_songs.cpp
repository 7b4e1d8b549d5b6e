// Opens tblSongs of a generated library of 100,000 songs with lyrics, ordered by title as the
// set list window opens it, and prints the time it took and the process's peak memory.
//   bench_engine_open [songs]

#include "songlibrary.h"

#include "store/engine/workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

namespace {

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int songs = argc > 1 ? std::atoi(argv[1]) : 100000;
    QString error;
    if (!gwbench::openSongLibrary(gwbench::benchFolder(), songs, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Measured in a fresh process, so that making the library does not count.
    if (!qEnvironmentVariableIsSet("GW_BENCH_CHILD")) {
        qputenv("GW_BENCH_CHILD", "1");
        return std::system((QCoreApplication::applicationFilePath() + QStringLiteral(" %1").arg(songs))
                               .toLocal8Bit()
                               .constData())
                   == 0
                   ? 0
                   : 1;
    }
    const long before = peakKilobytes();
    for (int run = 1; run <= 3; ++run) {
        gw::Workspace ws;
        QElapsedTimer timer;
        timer.start();
        gw::Cursor* c = ws.openTable(QStringLiteral("tblSongs"), {}, &error);
        if (!c || !c->setOrder(QStringLiteral("songtitle"))) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        c->first();
        const qint64 ms = timer.elapsed();
        std::printf("run %d: opened tblSongs with %d songs ordered by title in %lld ms; peak memory %ld MB "
                    "(%ld MB before opening)\n",
                    run, c->recordCount(), static_cast<long long>(ms), peakKilobytes() / 1024, before / 1024);
    }
    return 0;
}
