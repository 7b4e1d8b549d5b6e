// The structure check or the index rebuild with pack in a process of its own, for the tests that
// kill it at a random moment.
//   maint_worker check DATAFOLDER   the structure check
//   maint_worker pack DATAFOLDER    the index rebuild of every table with pack
// Prints "started" once it is about to begin and "done" when it has finished; exit code 0 when the
// operation reported success.

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/schema/dbcmaint.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    gw::g().datapath = QDir::cleanPath(QString::fromLocal8Bit(argv[2]));
    std::printf("started\n");
    std::fflush(stdout);
    bool ok = false;
    {
        gw::dbcmaint maint(gw::databasePath(), QStringLiteral("gengigwrightdb.krt"));
        if (mode == QLatin1String("check")) {
            ok = maint.checktablestructures();
        } else if (mode == QLatin1String("pack")) {
            maint.tnMode = 3;
            ok = maint.rebuildindexes();
        } else {
            return 2;
        }
    }
    std::printf("done\n");
    std::fflush(stdout);
    return ok ? 0 : 1;
}
