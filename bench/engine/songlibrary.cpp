/*
 * Builds a library of generated songs for the benchmarks and leaves it open as the program's
 * connection, either as a file in a data folder or as a database on a PostgreSQL server. Both ways
 * take the same steps: open, ensure the schema, count the rows of tblSongs, and refill the table
 * when the count differs from the wanted number. That count is the whole test for reuse, so a
 * changed generator does not refill a library of the right size. The server database's address is
 * kept for the life of the process, so later calls reach the same database.
 */
#include "songlibrary.h"

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/engine/enginestatement.h"
#include "store/postgres/serverdatabase.h"
#include "store/schema/schema.h"
#include "store/engine/transaction.h"
#include "support/pgserver.h"

#include <QDir>
#include <QSqlQuery>

namespace gwbench {

namespace {

// A count that cannot be read gives -1, which matches no wanted number of songs, so the callers go
// on to fillSongs.
int songCount()
{
    QSqlQuery count(gw::database());
    return count.exec(QStringLiteral("SELECT count(*) FROM tblSongs")) && count.next() ? count.value(0).toInt() : -1;
}

// Fills tblSongs of the open library with the generated songs, in one transaction.
bool fillSongs(int songs, QString* error)
{
    // The new rows are numbered from 1 again; rows left from a library of another size would throw
    // off the count that decides on reuse.
    QSqlQuery(gw::database()).exec(QStringLiteral("DELETE FROM tblSongs"));
    static const char* words[] = {"love", "night", "road", "fire", "heart", "blue", "river", "home",
                                  "dance", "light", "rain", "moon", "gold", "train", "summer", "wild"};
    static const char* keys[] = {"C", "G", "D", "A", "E", "Am", "Em", "F"};
    static const char* styles[] = {"Rock", "Blues", "Country", "Jazz", "Pop", "Folk"};
    gw::Transaction tx;
    const auto insert = gw::EngineStatement::prepare(
        QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, "
                       "isactive, album, releaseyr, soloist, leadvox, act_fk, lyrics_txt) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"));
    // The fixed seed repeats the same draws in every run, so timings are taken over the same data.
    quint32 seed = 12345;
    auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of this kind of generator repeat in short cycles (the last one merely
        // alternates), so eight are dropped before the remainder. The first step makes the seed
        // 3554416254; shifted that is 13884438, and next(16) gives 6.
        return (seed >> 8) % n;
    };
    for (int i = 1; i <= songs; ++i) {
        const QString title = QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(words[next(16)]),
                                                            QString::fromLatin1(words[next(16)]),
                                                            QString::fromLatin1(words[next(16)]));
        QString lyrics;
        // The loop stops at the first length of 1500 or more. The longest word with its separator
        // is 7 characters, so the text ends at 1506 at most and never outgrows the reserve.
        lyrics.reserve(1600);
        while (lyrics.size() < 1500)
            lyrics += QString::fromLatin1(words[next(16)]) + (next(8) == 0 ? QStringLiteral("\n") : QStringLiteral(" "));
        insert->reset();
        insert->bind(1, i);
        insert->bind(2, title);
        insert->bind(3, QStringLiteral("Artist %1").arg(next(500)));
        // Minutes run from 2 to 6 and seconds from 0 to 59, each padded to two digits: 3 and 7
        // give 03:07.
        insert->bind(4, QStringLiteral("%1:%2").arg(2 + next(5), 2, 10, QLatin1Char('0')).arg(next(60), 2, 10, QLatin1Char('0')));
        insert->bind(5, QString::fromLatin1(keys[next(8)]));
        insert->bind(6, QString::fromLatin1(styles[next(6)]));
        insert->bind(7, next(2) ? QStringLiteral("Fast") : QStringLiteral("Slow"));
        insert->bind(8, next(4) == 0 ? QStringLiteral("Capo 2, watch the bridge") : QString(QLatin1String("")));
        insert->bind(9, QStringLiteral("Album %1").arg(next(900)));
        insert->bind(10, QString::number(1960 + next(60)));
        insert->bind(11, QStringLiteral("Solo %1").arg(next(20)));
        insert->bind(12, QStringLiteral("Vox %1").arg(next(20)));
        // Deals the songs to acts 1 to 10 in turn: song 9 goes to act 10, song 10 to act 1.
        insert->bind(13, i % 10 + 1);
        insert->bind(14, lyrics);
        insert->next();
        if (insert->failed()) {
            *error = insert->errorText();
            return false;
        }
    }
    if (!tx.commit()) {
        *error = tx.lastError().text();
        return false;
    }
    // The server's planner learns the table's size.
    if (gw::dialectOf().backend() == gw::Backend::PostgreSQL)
        QSqlQuery(gw::database()).exec(QStringLiteral("ANALYZE tblSongs"));
    return true;
}

QString& serverSetting()
{
    static QString text;
    return text;
}

} // namespace

QString benchFolder()
{
    const QByteArray env = qgetenv("GW_BENCH_DATA");
    // A variable that is set but empty counts as unset.
    return env.isEmpty() ? QDir::tempPath() + QStringLiteral("/gigwright-bench") : QString::fromLocal8Bit(env);
}

bool openSongLibrary(const QString& folder, int songs, QString* error)
{
    const QString data = folder + QStringLiteral("/Data");
    QDir().mkpath(data);
    // Must be set before databasePath() is asked for, since the library file is looked up in this
    // folder.
    gw::g().datapath = data;
    if (!gw::openDatabase(gw::databasePath(), error) || !gw::ensureSchema(error))
        return false;
    return songCount() == songs || fillSongs(songs, error);
}

bool openServerSongLibrary(int songs, QString* error)
{
    // The address is stored only once a database has been created, so after a failure it stays
    // empty and the next call tries again.
    if (serverSetting().isEmpty()) {
        gwtest::PgServer* server = gwtest::PgServer::shared(error);
        if (!server)
            return false;
        const QString name = server->createDatabase(error);
        if (name.isEmpty())
            return false;
        serverSetting() = server->uri(name);
    }
    gw::DatabaseSetting setting;
    if (!gw::parseDatabaseSetting(serverSetting(), &setting, error) || !gw::openServerDatabase(setting, {}, error)
        || !gw::ensureSchema(error))
        return false;
    return songCount() == songs || fillSongs(songs, error);
}

bool useSongLibrary(gw::Backend backend, const QString& folder, int songs, QString* error)
{
    // An open connection of the wanted engine is kept as it is; folder and songs matter only when
    // a library has to be opened.
    if (gw::database().isOpen() && gw::dialectOf().backend() == backend)
        return true;
    return backend == gw::Backend::PostgreSQL ? openServerSongLibrary(songs, error)
                                              : openSongLibrary(folder, songs, error);
}

} // namespace gwbench
