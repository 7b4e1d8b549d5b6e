// A second user of a data folder, for the store's tests. Usage:
//
//   store_peer [--database <DATABASE setting>] <data folder> <command> ...
//       with --database the library is the one the setting names (a server's), as the program
//       opens it; without it, gigwright.db in the data folder
//
//   store_peer <data folder> set <table> <recno> <field> <value>
//       opens the table in a workspace of its own, buffered, changes one field of one row and
//       saves it; exit code 0 when the save stored it
//   store_peer <data folder> delete <table> <key field> <key>
//       deletes the row with that key and saves; exit code 0 when the save stored it
//   store_peer <data folder> add <table> <field>=<value>...
//       adds one row with those values and saves it; exit code 0 when it was stored
//   store_peer <data folder> hold-read <milliseconds>
//       reads the database inside a transaction, prints "holding", keeps the read open for that
//       long, then ends it; on a server the read holds a share lock on every song row, which a
//       writer of those rows has to wait out as a file's writer waits out a reader
//   store_peer <data folder> append-songs <count> <stop after>
//       appends <count> songs and commits them in one commit; after <stop after> rows have been
//       written it prints "writing" and waits to be killed (0: never stops)

#include "core/dialogs.h"
#include "core/globals.h"
#include "store/engine/buffering.h"
#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/postgres/serverdatabase.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "store_peer: %s\n", what);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString setting;
    if (args.size() > 2 && args[1] == QLatin1String("--database")) {
        setting = args[2];
        args.remove(1, 2);
    }
    if (args.size() < 3)
        return fail("usage: store_peer [--database <setting>] <data folder> <command> ...");
    gw::g().datapath = args[1];
    const QString command = args[2];
    QString error;
    // The tests' server trusts its socket's user: no password, no keyring.
    gw::DatabaseSetting library;
    if (!gw::parseDatabaseSetting(setting, &library, &error))
        return fail(qPrintable(error));
    const auto openLibrary = [&](QString* why) {
        return library.onServer() ? gw::openServerDatabase(library, QString(), why)
                                  : gw::openDatabase(gw::databasePath(), why);
    };
    if (!setting.isEmpty() && command == QLatin1String("hold-read") && args.size() == 4) {
        if (!openLibrary(&error))
            return fail(qPrintable(error));
        QSqlQuery q(gw::database());
        if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(QStringLiteral("SELECT pksongid FROM tblSongs FOR SHARE")))
            return fail("cannot read");
        q.finish();
        std::printf("holding\n");
        std::fflush(stdout);
        QThread::msleep(args[3].toULong());
        return q.exec(QStringLiteral("COMMIT")) ? 0 : 1;
    }
    if (command == QLatin1String("hold-read") && args.size() == 4) {
        // A plain reader of the file: the database as it is, no settings of the program's own.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(gw::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return fail("cannot open");
        sqlite3_stmt* st = nullptr;
        if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db, "SELECT count(*) FROM tblSongs", -1, &st, nullptr) != SQLITE_OK
            || sqlite3_step(st) != SQLITE_ROW)
            return fail("cannot read");
        sqlite3_finalize(st);
        std::printf("holding\n");
        std::fflush(stdout);
        QThread::msleep(args[3].toULong());
        const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 1;
    }
    if (!openLibrary(&error))
        return fail(qPrintable(error));
    gw::Workspace ws(QStringLiteral("peer"));
    if (command == QLatin1String("set") && args.size() == 7) {
        if (!gw::usetable(ws, args[3]))
            return fail("usetable failed");
        gw::setbuff(ws, 5);
        gw::Cursor* c = ws.selected();
        if (!c->go(args[4].toLongLong()))
            return fail("no such row");
        if (!c->setValue(args[5], args[6]))
            return fail("no such field");
        return gw::zorvupdate(ws, 0) ? 0 : 1;
    }
    if (command == QLatin1String("delete") && args.size() == 6) {
        if (!gw::usetable(ws, args[3]))
            return fail("usetable failed");
        gw::setbuff(ws, 5);
        gw::Cursor* c = ws.selected();
        const QString field = args[4];
        const qint64 key = args[5].toLongLong();
        if (!c->locate([&](const gw::RowRef& row) { return row.value(field).toLongLong() == key; }))
            return fail("no such row");
        c->deleteRow();
        return gw::zorvupdate(ws, 0) ? 0 : 1;
    }
    if (command == QLatin1String("add") && args.size() >= 5) {
        if (!gw::usetable(ws, args[3]))
            return fail("usetable failed");
        gw::setbuff(ws, 5);
        QVariantMap values;
        for (const QString& pair : args.mid(4)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return fail("values are field=value");
            values.insert(pair.left(eq), pair.mid(eq + 1));
        }
        gw::Cursor* c = ws.selected();
        if (!c->append(values))
            return fail("no such field");
        return gw::zorvupdate(ws, 0) ? 0 : 1;
    }
    if (command == QLatin1String("append-songs") && args.size() == 5) {
        const int count = args[3].toInt();
        const int stopAfter = args[4].toInt();
        if (!gw::usetable(ws, QStringLiteral("tblSongs")))
            return fail("usetable failed");
        gw::Cursor* c = ws.selected();
        c->setBufferMode(5);
        for (int i = 1; i <= count; ++i)
            c->append({{QStringLiteral("pksongid"), i}, {QStringLiteral("songtitle"), QStringLiteral("Song %1").arg(i)},
                       {QStringLiteral("lyrics_txt"), QString(400, QLatin1Char('x'))}});
        c->setCommitProgress([stopAfter](int done, int) {
            if (stopAfter > 0 && done == stopAfter) {
                std::printf("writing\n");
                std::fflush(stdout);
                for (;;)
                    pause();
            }
        });
        const gw::CommitResult result = c->commit();
        return result.ok ? 0 : 1;
    }
    return fail("unknown command");
}
