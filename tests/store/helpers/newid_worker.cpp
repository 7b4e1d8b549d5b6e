// A second user of a data folder for the store tests.
//   newid_worker draw DATAFOLDER COUNTER N   draws N keys and prints them, one a line
//   newid_worker hold DATAFOLDER MS          holds the database's write lock, prints "held", and
//                                            lets go when a line arrives on its input (or after MS)
//   newid_worker share DATAFOLDER MS         uses the data folder in a workspace of its own (its
//                                            share of the use lock), prints "shared", and closes
//                                            the workspace when a line arrives (or after MS)
//   newid_worker fill DATAFOLDER N           adds N songs in one transaction, printing "added K" after
//                                            every 100, and commits at the end
// With GW_DATABASE set (a DATABASE setting naming a PostgreSQL server) the worker uses that
// server's library instead of the data folder's gigwright.db.
// Exit code 0 when everything went as asked.

#include "core/errors.h"
#include "core/globals.h"
#include "store/connection/database.h"
#include "store/postgres/serverdatabase.h"
#include "store/keys/newid.h"
#include "store/engine/transaction.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

int draw(const QString& counter, int n)
{
    for (int i = 0; i < n; ++i) {
        const qint64 key = gw::newid(counter);
        if (key <= 0) {
            std::fprintf(stderr, "newid gave %lld after %d keys\n", static_cast<long long>(key), i);
            return 3;
        }
        std::printf("%lld\n", static_cast<long long>(key));
    }
    std::fflush(stdout);
    return 0;
}

void waitForLine(int ms)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    ::poll(&in, 1, ms);
}

int hold(int ms)
{
    QSqlQuery q(gw::database());
    if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return 3;
    std::printf("held\n");
    std::fflush(stdout);
    waitForLine(ms);
    return q.exec(QStringLiteral("COMMIT")) ? 0 : 4;
}

int share(int ms)
{
    gw::Workspace workspace(QStringLiteral("peer"));
    if (!workspace.useLock() || workspace.useLock()->state() != gw::UseLock::State::Shared)
        return 3;
    std::printf("shared\n");
    std::fflush(stdout);
    waitForLine(ms);
    return 0;
}

int fill(int n)
{
    gw::Transaction tx;
    if (!tx.active())
        return 3;
    QSqlQuery q(gw::database());
    if (!q.prepare(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle) VALUES (?, ?)")))
        return 3;
    for (int i = 1; i <= n; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("Song %1").arg(i));
        if (!q.exec())
            return 4;
        if (i % 100 == 0) {
            std::printf("added %d\n", i);
            std::fflush(stdout);
        }
    }
    return tx.commit() ? 0 : 5;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    gw::g().datapath = args.at(2);
    // Like the program's error handler: lock conflicts are waited out, anything else is told.
    gw::setErrorRoutine([](const gw::ErrorInfo& e) {
        if (e.number == gw::err::FileInUse || e.number == gw::err::RecordInUse)
            return gw::ErrorAction::Retry;
        std::fprintf(stderr, "error %d in %s: %s\n", e.number, qPrintable(e.routine), qPrintable(e.message));
        return gw::ErrorAction::Continue;
    });
    QString error;
    gw::DatabaseSetting setting;
    if (!gw::parseDatabaseSetting(qEnvironmentVariable("GW_DATABASE"), &setting, &error)) {
        std::fprintf(stderr, "GW_DATABASE: %s\n", qPrintable(error));
        return 2;
    }
    if (!(setting.onServer() ? gw::openServerDatabase(setting, QString(), &error)
                             : gw::openDatabase(gw::databasePath(), &error))) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
        return 2;
    }
    int rc = 2;
    if (args.at(1) == QLatin1String("draw") && args.size() >= 5)
        rc = draw(args.at(3), args.at(4).toInt());
    else if (args.at(1) == QLatin1String("hold"))
        rc = hold(args.at(3).toInt());
    else if (args.at(1) == QLatin1String("fill"))
        rc = fill(args.at(3).toInt());
    else if (args.at(1) == QLatin1String("share"))
        rc = share(args.at(3).toInt());
    gw::closeDatabase();
    return rc;
}
