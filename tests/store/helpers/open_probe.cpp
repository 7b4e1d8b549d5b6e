// Opens a database file as an ordinary user would, for the tests of access the file system
// refuses (which a process with root rights never meets).
//   open_probe FILE    run as root, it first becomes the user "nobody"
// Prints the failure's kind (0 none, 1 not a database, 2 damaged, 3 cannot open) on the first line
// and its cause on the second; the journal mode on the second line after a success.
// Exit code 0 when the database opened, 1 when it did not, 2 or 3 for a fault of the probe itself.

#include "store/connection/database.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>
#include <grp.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return 3;
    }
    QCoreApplication app(argc, argv);
    QString error;
    const bool opened = gw::openDatabase(QString::fromLocal8Bit(argv[1]), &error);
    if (opened) {
        QSqlQuery q(gw::database());
        q.exec(QStringLiteral("PRAGMA journal_mode"));
        q.next();
        std::printf("0\n%s\n", qPrintable(q.value(0).toString()));
        q = QSqlQuery();
        gw::closeDatabase();
        return 0;
    }
    std::printf("%d\n%s\n", static_cast<int>(gw::lastOpenFailure().problem), qPrintable(gw::lastOpenFailure().cause));
    return 1;
}
