// Opens the tables the set list window works on over the gig library (tblSongs ordered by title
// without reading the lyrics, tblSetlists, tblSetSongs, tblAct) in one workspace, and prints the
// time it took and the process's peak memory.
//   bench_gig_open

#include "giglibrary.h"

#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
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
    QString error;
    if (!gwbench::openGigLibrary(gwbench::gigBenchFolder(), {}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Measured in a fresh process, so that making the library does not count.
    if (!qEnvironmentVariableIsSet("GW_BENCH_CHILD")) {
        qputenv("GW_BENCH_CHILD", "1");
        return std::system(QCoreApplication::applicationFilePath().toLocal8Bit().constData()) == 0 ? 0 : 1;
    }
    const long before = peakKilobytes();
    for (int run = 1; run <= 3; ++run) {
        gw::Workspace ws;
        QElapsedTimer timer;
        timer.start();
        int rows = 0;
        for (const char* table : {"tblAct", "tblSongs", "tblSetlists", "tblSetSongs"}) {
            gw::Cursor* c = ws.openTable(QString::fromLatin1(table), {}, &error);
            if (!c) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            rows += c->recordCount();
        }
        ws.cursor(QStringLiteral("tblSongs"))->setOrder(QStringLiteral("songtitle"));
        const qint64 ms = timer.elapsed();
        std::printf("run %d: opened %d rows of the gig library in %lld ms; peak memory %ld MB (%ld MB before)\n", run,
                    rows, static_cast<long long>(ms), peakKilobytes() / 1024, before / 1024);
    }
    return 0;
}
