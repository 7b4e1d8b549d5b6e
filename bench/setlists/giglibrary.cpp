/*
 * Opens a database of generated acts, songs and set lists for the benchmarks, and fills it only
 * when its row counts differ from the size asked for. Filling empties the tables, then stores
 * acts, songs, and finally set lists with their running-order rows, each through a buffered cursor
 * of one workspace. Song, set and entry keys are reserved in blocks beforehand, so rows can refer
 * to each other by arithmetic instead of lookups. The values come from a generator with a fixed
 * seed. On success the database stays open as gw::database() for the caller.
 */
#include "giglibrary.h"

#include "core/globals.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/keys/newid.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"

#include <QDate>
#include <QDir>
#include <QSqlQuery>

namespace gwbench {

namespace {

// Gives -1 when the query fails. That equals no real size, so a failed count leads to filling the
// library again.
long long count(const QString& table)
{
    QSqlQuery q(gw::database());
    // Table names come from this file, never from data.
    return q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next() ? q.value(0).toLongLong() : -1;
}

// A small repeatable random source, so every run makes the same library.
struct Random {
    // A linear congruential generator whose unsigned arithmetic wraps at 2^32. The shift drops the
    // low bits, which repeat after short periods. Results run from 0 to n - 1, so n must not be 0;
    // the first call with n = 16 gives 6. Adding or removing a call changes all the values drawn
    // after it.
    quint32 seed = 12345;
    quint32 operator()(quint32 n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    }
};

// Only the first failure's message is passed on; with no failures listed, the text after the colon
// is empty.
bool commit(gw::Cursor* c, const char* what, QString* error)
{
    const gw::CommitResult r = c->commit();
    if (r.ok)
        return true;
    *error = QStringLiteral("storing the %1 failed: %2")
                 .arg(QString::fromLatin1(what), r.failures.isEmpty() ? QString() : r.failures.front().message);
    return false;
}

} // namespace

QString gigBenchFolder()
{
    const QByteArray env = qgetenv("GW_BENCH_DATA");
    return (env.isEmpty() ? QDir::tempPath() + QStringLiteral("/gigwright-bench") : QString::fromLocal8Bit(env))
           + QStringLiteral("/gig");
}

// size.acts and size.songs must be above 0 when the library is filled, since both serve as
// divisors below.
bool openGigLibrary(const QString& folder, const GigLibrarySize& size, QString* error)
{
    const QString data = folder + QStringLiteral("/Data");
    QDir().mkpath(data);
    gw::g().datapath = data;
    if (!gw::openDatabase(gw::databasePath(), error) || !gw::ensureSchema(error))
        return false;
    const long long entryCount = qint64(size.setlists) * size.songsPerSetlist;
    // Only the counts are compared, not the contents. After a change to the values generated
    // below, an existing library of the same size is still reused until its folder is deleted.
    if (count(QStringLiteral("tblAct")) == size.acts && count(QStringLiteral("tblSongs")) == size.songs
        && count(QStringLiteral("tblSetlists")) == size.setlists && count(QStringLiteral("tblSetSongs")) == entryCount)
        return true;
    // A library left half filled also arrives here, since its counts differ. The key counters are
    // emptied along with the rows they numbered.
    for (const char* table : {"tblSetSongs", "tblSetlists", "tblSongs", "tblAct", "tblNextKeys"})
        QSqlQuery(gw::database()).exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));

    static const char* words[] = {"love", "night", "road", "fire", "heart", "blue", "river", "home",
                                  "dance", "light", "rain", "moon", "gold", "train", "summer", "wild"};
    static const char* keys[] = {"C", "G", "D", "A", "E", "Am", "Em", "F"};
    static const char* styles[] = {"Rock", "Blues", "Country", "Jazz", "Pop", "Folk"};
    Random next;
    gw::Workspace ws(QStringLiteral("generator"));

    gw::Cursor* acts = ws.openTable(QStringLiteral("tblAct"), {}, error);
    if (!acts)
        return false;
    acts->setBufferMode(5);
    // No key is given for an act, while the act_fk values further down take the acts to be
    // numbered 1 to size.acts.
    for (int a = 1; a <= size.acts; ++a)
        acts->append({{QStringLiteral("act_nme"), QStringLiteral("Act %1").arg(a, 2, 10, QLatin1Char('0'))}});
    if (!commit(acts, "acts", error))
        return false;

    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"), {}, error);
    if (!songs)
        return false;
    songs->setBufferMode(5);
    // One call reserves the whole block and gives its first key; song i then takes firstSong + i.
    const qint64 firstSong = gw::newids(ws, QStringLiteral("TBLSONGS"), size.songs);
    for (int i = 0; i < size.songs; ++i) {
        QString lyrics;
        lyrics.reserve(1600);
        // Words are added until the text reaches 1500 characters. The longest word with its
        // separator is 7, so it ends at 1506 at most and stays within the reserved 1600. About one
        // word in eight ends a line.
        while (lyrics.size() < 1500)
            lyrics += QString::fromLatin1(words[next(16)]) + (next(8) == 0 ? QStringLiteral("\n") : QStringLiteral(" "));
        songs->append({
            {QStringLiteral("pksongid"), firstSong + i},
            {QStringLiteral("songtitle"), QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(words[next(16)]),
                                                                        QString::fromLatin1(words[next(16)]),
                                                                        QString::fromLatin1(words[next(16)]))},
            {QStringLiteral("artist"), QStringLiteral("Artist %1").arg(next(500))},
            {QStringLiteral("album"), QStringLiteral("Album %1").arg(next(900))},
            {QStringLiteral("songlength"), QStringLiteral("%1:%2")
                                               .arg(2 + next(5), 2, 10, QLatin1Char('0'))
                                               .arg(next(60), 2, 10, QLatin1Char('0'))},
            {QStringLiteral("keyof"), QString::fromLatin1(keys[next(8)])},
            {QStringLiteral("style"), QString::fromLatin1(styles[next(6)])},
            {QStringLiteral("tempo"), next(2) ? QStringLiteral("Fast") : QStringLiteral("Slow")},
            {QStringLiteral("releaseyr"), QString::number(1960 + next(60))},
            // One song in ten belongs to no act and is offered for every act.
            {QStringLiteral("act_fk"), next(10) == 0 ? 0 : 1 + int(next(quint32(size.acts)))},
            {QStringLiteral("fave_flg"), next(20) == 0},
            {QStringLiteral("lyrics_txt"), lyrics},
        });
    }
    if (!commit(songs, "songs", error))
        return false;
    // Running-order rows work out song keys from firstSong, so the cursor is not needed any
    // further.
    ws.close(QStringLiteral("tblSongs"));

    gw::Cursor* sets = ws.openTable(QStringLiteral("tblSetlists"), {}, error);
    gw::Cursor* entries = ws.openTable(QStringLiteral("tblSetSongs"), {}, error);
    if (!sets || !entries)
        return false;
    sets->setBufferMode(5);
    entries->setBufferMode(5);
    // Both blocks are reserved before the loop, so an entry can name its set list before either is
    // stored.
    const qint64 firstSet = gw::newids(ws, QStringLiteral("TBLSETLISTS"), size.setlists);
    const qint64 firstEntry = gw::newids(ws, QStringLiteral("TBLSETSONGS"), entryCount);
    const QDate first(2015, 1, 1);
    qint64 entry = firstEntry;
    for (int s = 0; s < size.setlists; ++s) {
        // For s = 25 this gives "Gig 26", dated 25 days after the first, and a favourite. Acts
        // take turns, and the dates start over after 4000 set lists.
        sets->append({{QStringLiteral("pksetid"), firstSet + s},
                      {QStringLiteral("setdesc"), QStringLiteral("Gig %1").arg(s + 1)},
                      {QStringLiteral("dcreated"), first.addDays(s % 4000)},
                      {QStringLiteral("act_fk"), 1 + s % size.acts},
                      {QStringLiteral("fave_flg"), s % 25 == 0}});
        // norder restarts at 1 in each set list while entry runs on: with 20 songs a set, the
        // third row of s = 2 gets firstEntry + 42. Songs are drawn independently, so one can occur
        // twice in a set.
        for (int n = 1; n <= size.songsPerSetlist; ++n)
            entries->append({{QStringLiteral("pksetsonid"), entry++},
                             {QStringLiteral("fksetid"), firstSet + s},
                             {QStringLiteral("fksongid"), firstSong + next(quint32(size.songs))},
                             {QStringLiteral("norder"), n}});
    }
    // Set lists go first, and if they fail the entries are not stored.
    return commit(sets, "set lists", error) && commit(entries, "running-order rows", error);
}

} // namespace gwbench
