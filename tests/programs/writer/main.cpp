// A second user of a data folder for the backup tests: adds songs "Write 1", "Write 2", ... one
// per transaction, as fast as it can, until it is killed or has written the number asked for.

#include "store/connection/database.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    if (!gw::openDatabase(QString::fromLocal8Bit(argv[1])))
        return 1;
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    QSqlQuery insert(gw::database());
    insert.prepare(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle) VALUES (?, ?)"));
    for (int i = 1; i <= count; ++i) {
        insert.addBindValue(1000000 + i);
        insert.addBindValue(QStringLiteral("Write %1").arg(i));
        if (!insert.exec())
            return 1;
        if (i == 1) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
    gw::closeDatabase();
    return 0;
}
