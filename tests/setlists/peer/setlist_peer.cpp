// Another user of a data folder, for the set list tests. Usage:
//
//   setlist_peer <data folder> save-order <set list key> <running-order key>:<song key>...
//       opens tblSetSongs in a workspace of its own and stores that running order of the set
//       list as the set editor does; exit code 0 when it was stored

#include "core/dialogs.h"
#include "core/globals.h"
#include "setlists/runningorder.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/engine/workspace.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || args[2] != QLatin1String("save-order")) {
        std::fprintf(stderr, "usage: setlist_peer <data folder> save-order <set> <key>:<song>...\n");
        return 2;
    }
    gw::g().datapath = args[1];
    QString error;
    if (!gw::openDatabase(gw::databasePath(), &error)) {
        std::fprintf(stderr, "setlist_peer: %s\n", qPrintable(error));
        return 2;
    }
    gw::Workspace ws(QStringLiteral("peer"));
    gw::Cursor* c = ws.openTable(QStringLiteral("tblSetSongs"), {}, &error);
    if (!c) {
        std::fprintf(stderr, "setlist_peer: %s\n", qPrintable(error));
        return 2;
    }
    c->setBufferMode(5);
    QList<gw::RunningOrderEntry> screen;
    for (const QString& pair : args.mid(4)) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        if (parts.size() != 2)
            return 2;
        screen.append({parts[0].toLongLong(), parts[1].toLongLong()});
    }
    return gw::saveRunningOrder(ws, QStringLiteral("tblSetSongs"), args[3].toLongLong(), screen) ? 0 : 1;
}
