// A second copy of the program remembering auto-complete values: "autocomp_worker <store> <box>
// <prefix> <count>" says "ready", waits for a line on its input, remembers <prefix>0000,
// <prefix>0001... in the box and says "done" (exit code 1 when a value could not be remembered).

#include "songs/autocompstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const gw::AutoCompleteStore store(args[1]);
    const int count = args[4].toInt();
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 2;
    int failed = 0;
    for (int i = 0; i < count; ++i)
        if (!store.remember(args[2], args[3] + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))))
            ++failed;
    std::printf("done\n");
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
