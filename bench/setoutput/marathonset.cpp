/*
 * Prepares the folder and the database that the PDF benchmarks print from, and gives back the key
 * of their 200-song set list. The folder globals are set first, because databasePath() is given no
 * folder. The library is then made or opened, the set list is looked up by its description, and it
 * is added only when the lookup gives 0. A later process can skip all but the globals and the
 * opening.
 */
#include "marathonset.h"

#include "giglibrary.h"

#include "core/globals.h"
#include "reports/defaultlayouts.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/keys/newid.h"
#include "store/engine/workspace.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace gwbench {

namespace {

// Safe to repeat on every start: mkpath accepts a folder that exists and makes missing parents.
// Only progpath ends in a slash.
void pointGlobals(const QString& folder)
{
    auto& g = gw::g();
    g.progpath = folder + QStringLiteral("/");
    g.datapath = folder + QStringLiteral("/Data");
    g.reptpath = folder + QStringLiteral("/Reports");
    g.temppath = folder + QStringLiteral("/Temp");
    g.attachpath = folder + QStringLiteral("/Attachments");
    g.gcsetlistform = QStringLiteral("RPTSETLIST");
    for (const QString& sub : {g.datapath, g.reptpath, g.temppath, g.attachpath})
        QDir().mkpath(sub);
}

// Gives 0 both when no row has the description and when the table does not open.
qint64 findMarathon(gw::Workspace& ws)
{
    gw::Cursor* sets = ws.openTable(QStringLiteral("tblSetlists"));
    if (!sets)
        return 0;
    const bool found = sets->locate(
        [](const gw::RowRef& r) { return r.value("setdesc").toString() == QLatin1String(kMarathonDescription); });
    // The key is read while the cursor still stands on the row that locate found, before the table
    // is closed.
    const qint64 key = found ? sets->value(QStringLiteral("pksetid")).toLongLong() : 0;
    ws.close(QStringLiteral("tblSetlists"));
    return key;
}

// Two hundred songs of the library spread over its keys, set list and running order written
// through the engine as the set list window writes them.
qint64 addMarathon(gw::Workspace& ws, QString* error)
{
    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"), {}, error);
    gw::Cursor* sets = ws.openTable(QStringLiteral("tblSetlists"), {}, error);
    gw::Cursor* entries = ws.openTable(QStringLiteral("tblSetSongs"), {}, error);
    if (!songs || !sets || !entries)
        return 0;
    // Two hundred different songs are needed, and the check also keeps the remainder below from
    // dividing by zero.
    const int count = songs->visibleCount();
    if (count < 200) {
        *error = QStringLiteral("the library has too few songs");
        return 0;
    }
    QList<qint64> chosen;
    for (int i = 0; i < 200; ++i) {
        // With 100,000 songs the rows run 0, 4999, 9998 up to 99980 and then wrap to 4979. 4999
        // shares no factor with 100,000, so no song is chosen twice.
        const int row = int((qint64(i) * 4999) % count);
        songs->goVisible(row);
        chosen << songs->value(QStringLiteral("pksongid")).toLongLong();
        // Page breaks after the 70th and the 140th song.
        if (i == 69 || i == 139)
            songs->setValue(QStringLiteral("pagebr_flg"), true);
    }
    const qint64 set = gw::newid(ws, QStringLiteral("TBLSETLISTS"));
    // newids gives the first key of a block of 200; the entries below take firstEntry to
    // firstEntry + 199.
    const qint64 firstEntry = gw::newids(ws, QStringLiteral("TBLSETSONGS"), chosen.size());
    // Both cursors are buffered before the first append, so the new rows wait for the commits
    // below.
    sets->setBufferMode(5);
    entries->setBufferMode(5);
    sets->append({{QStringLiteral("pksetid"), set},
                  {QStringLiteral("setdesc"), QString::fromLatin1(kMarathonDescription)},
                  {QStringLiteral("dcreated"), QDate(2026, 6, 6)},
                  {QStringLiteral("act_fk"), 1}});
    // Running order counts from 1: the song at index 0 gets 1, the last one 200.
    for (int i = 0; i < chosen.size(); ++i)
        entries->append({{QStringLiteral("pksetsonid"), firstEntry + i},
                         {QStringLiteral("fksetid"), set},
                         {QStringLiteral("fksongid"), chosen[i]},
                         {QStringLiteral("norder"), i + 1}});
    if (!sets->commit(gw::CommitScope::AllRows).ok || !entries->commit(gw::CommitScope::AllRows).ok) {
        *error = QStringLiteral("the marathon could not be stored");
        return 0;
    }
    for (const char* alias : {"tblSongs", "tblSetlists", "tblSetSongs"})
        ws.close(QString::fromLatin1(alias));
    return set;
}

} // namespace

QString setOutputFolder()
{
    const QByteArray env = qgetenv("GW_BENCH_DATA");
    return (env.isEmpty() ? QDir::tempPath() + QStringLiteral("/gigwright-bench") : QString::fromLocal8Bit(env))
           + QStringLiteral("/setoutput");
}

bool openPrepared(const QString& folder, QString* error)
{
    pointGlobals(folder);
    return gw::openDatabase(gw::databasePath(), error);
}

qint64 openMarathon(const QString& folder, QString* error)
{
    pointGlobals(folder);
    if (!gw::rpt::installDefaultLayouts(gw::g().reptpath, folder, error))
        return 0;
    // Once the marathon is in, the file holds 10,001 set lists and 200,200 running-order rows,
    // which no longer match the default GigLibrarySize.
    const bool made = QFile::exists(gw::databasePath());
    // The gig library is made once; afterwards it holds the marathon too, so its counts differ
    // from the plain library's and it is opened as it is.
    if (!made) {
        if (!openGigLibrary(folder, {}, error))
            return 0;
    } else if (!gw::openDatabase(gw::databasePath(), error)) {
        return 0;
    }
    gw::Workspace ws(QStringLiteral("marathon"));
    // A key other than 0 ends the work here, so repeated runs do not add a second marathon.
    if (const qint64 key = findMarathon(ws))
        return key;
    return addMarathon(ws, error);
}

} // namespace gwbench
