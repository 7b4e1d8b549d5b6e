/*
 * Sets up what tests of the find-setlist window need: a fresh database with rows in it, a window
 * to call the finder from, and ways to act on the finder and read its grid. SetUp has to come
 * first, because the SQL helpers all go through run(), which uses the open database. Rows are then
 * added with the helpers or realisticLibrary(), and a Caller opens the tables in its own
 * workspace. As the finder is modal, whileOpen() must be called before it is opened.
 */
#include "findset_fixture.h"

#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/gengrid.h"
#include "setlists/findsetwindows.h"
#include "setlists/frmfindset.h"
#include "shell/inimgr.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/keys/newid.h"
#include "store/schema/schema.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace findsettest {

namespace {

// Values are bound by position, in the order of the question marks. A failure is recorded with the
// statement's text but the query is still returned, so callers must cope with one that has no
// rows.
QSqlQuery run(const QString& text, const QVariantList& values)
{
    QSqlQuery q(gw::database());
    EXPECT_TRUE(q.prepare(text)) << text.toStdString() << ": " << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << text.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}

} // namespace

void sql(const QString& text, const QVariantList& values)
{
    run(text, values);
}

// Takes the first field of each row, in the order of the query; NULL becomes an empty string.
QStringList column(const QString& text, const QVariantList& values)
{
    QSqlQuery q = run(text, values);
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Gives -1 when there is no row. A NULL in the row gives 0, so the two can be told apart.
long long scalar(const QString& text, const QVariantList& values)
{
    QSqlQuery q = run(text, values);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// Returns the key the database gave the row, for use as the act of songs and sets.
int addAct(const QString& name)
{
    QSqlQuery q = run(QStringLiteral("INSERT INTO tblAct (act_nme, rpt_nme) VALUES (?, '')"), {name});
    return q.lastInsertId().toInt();
}

void addSong(qint64 id, const QString& title, const QString& artist, const QString& length, int act)
{
    sql(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, act_fk, isactive) "
                       "VALUES (?, ?, ?, ?, ?, 1)"),
        {id, title, artist, length, act});
}

// An invalid date is stored as NULL, which is how a test gets a set without a date.
void addSet(qint64 id, const QString& description, const QDate& date, int act)
{
    sql(QStringLiteral("INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg) VALUES (?, ?, ?, ?, 0)"),
        {id, description, date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant(), act});
}

// Keys and positions both run upwards: with firstKey 21, three songs get the keys 21, 22, 23 and
// the positions 1, 2, 3. Callers must keep the key ranges of different sets apart.
void addOrder(qint64 set, const QList<qint64>& songs, qint64 firstKey)
{
    for (int i = 0; i < songs.size(); ++i)
        sql(QStringLiteral("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, ?, ?, ?)"),
            {firstKey + i, set, songs[i], i + 1});
}

void setCounter(const QString& name, qint64 last)
{
    // Made by a first key request, then wound back or forward.
    gw::newid(name);
    sql(QStringLiteral("UPDATE tblNextKeys SET iLastKey = ? WHERE cTable = ?"), {last, name.toUpper()});
}

// The name is matched in upper case, as in setCounter(). Gives -1 when there is no counter of that
// name.
long long counter(const QString& name)
{
    return scalar(QStringLiteral("SELECT iLastKey FROM tblNextKeys WHERE cTable = ?"), {name.toUpper()});
}

void realisticLibrary()
{
    const int quartet = addAct(QStringLiteral("The Blue Lantern Quartet"));
    const int duo = addAct(QStringLiteral("Acoustic Duo"));
    const int revue = addAct(QStringLiteral("Motown Revue"));
    addAct(QStringLiteral("Zydeco Kings and the Bayou Horns"));
    const QStringList titles = {
        "Autumn Leaves", "Blue Bossa", "Caravan", "Take the A Train", "Summertime", "So What",
        "All the Things You Are", "Fly Me to the Moon", "My Funny Valentine", "Round Midnight",
        "Satin Doll", "Girl from Ipanema", "Misty", "Night and Day", "Stella by Starlight",
        "Body and Soul", "Cherokee", "In a Sentimental Mood", "Days of Wine and Roses", "Footprints",
        "My Girl", "Ain't No Mountain High Enough", "Superstition", "Signed, Sealed, Delivered",
        "I Heard It Through the Grapevine", "Dancing in the Street", "Stop! In the Name of Love",
        "What's Going On", "Sir Duke", "Reach Out I'll Be There", "Blackbird", "Wonderwall",
        "Fast Car", "Hallelujah", "The Boxer", "Landslide", "Tears in Heaven", "Free Fallin'",
        "Jolene", "Harvest Moon"};
    const QStringList artists = {"J. Kosma", "K. Dorham", "J. Tizol", "B. Strayhorn", "G. Gershwin",
                                 "M. Davis", "J. Kern", "B. Howard"};
    // Artists repeat after eight songs and lengths vary with the index: song index 5 gets 3 + 1
    // minutes and 85 % 60 seconds, "04:25". The first 20 songs go to the quartet, the next 10 to
    // the revue and the rest to the duo.
    for (int i = 0; i < titles.size(); ++i)
        addSong(i + 1, titles[i], artists[i % artists.size()],
                QStringLiteral("%1:%2").arg(3 + i % 4, 2, 10, QLatin1Char('0')).arg((i * 17) % 60, 2, 10, QLatin1Char('0')),
                i < 20 ? quartet : (i < 30 ? revue : duo));
    // The sets are dated relative to today, so the same ones lie in the past and in the future
    // whenever the tests run.
    const QDate today = QDate::currentDate();
    struct Set {
        qint64 id;
        const char* description;
        int days;
        int act;
        int firstSong;
    };
    const Set sets[] = {
        {1, "Friday at the Lantern Club, first and second set", -45, quartet, 1},
        {2, "Wedding reception - Harbour View Hotel", -12, revue, 11},
        {3, "Summer Jazz Festival, main stage", 20, quartet, 3},
        {4, "Coffee house evening", -3, duo, 21},
        {5, "Charity gala (act to be confirmed)", 60, 0, 5},
    };
    // Carries on from set to set, so the first takes the keys 1 to 20 and the second 21 to 40.
    qint64 key = 1;
    for (const Set& s : sets) {
        addSet(s.id, QString::fromLatin1(s.description), today.addDays(s.days), s.act);
        QList<qint64> songs;
        // Twenty songs in a row, wrapping after 40, which must match the number of titles:
        // starting at 21 gives the songs 21 to 40.
        for (int i = 0; i < 20; ++i)
            songs << (s.firstSong - 1 + i) % 40 + 1;
        addOrder(s.id, songs, key);
        key += songs.size();
    }
    // The rows above were given their keys by hand, so the counters are moved to the last ones
    // used, 100 and 5; otherwise new keys could collide with them.
    setCounter(QStringLiteral("tblsetsongs"), key - 1);
    setCounter(QStringLiteral("tblsetlists"), 5);
}

// A fatal failure here makes the test body be skipped. The act and the window registry are global,
// so they are reset before the finder is registered.
void FindSetTest::SetUp()
{
    folder.makeFolders();
    QString error;
    ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
    ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
    gw::setOini(std::make_unique<gw::IniMgr>(folder.file(QStringLiteral("GIGWRIGHT.INI"))));
    gw::g().gnActPK = 0;
    gw::clearWindowRegistry();
    gw::registerFindSetWindow();
}

void FindSetTest::TearDown()
{
    gw::clearWindowRegistry();
    gw::setOini(nullptr);
    gw::g().gnActPK = 0;
    gw::closeDatabase();
}

void FindSetTest::storeSort(const QString& value)
{
    // SetValue returns 0 on failure. Section and key must be the same as in storedSort().
    ASSERT_NE(gw::oini()->SetValue(QStringLiteral("FRMFINDSET"), QStringLiteral("SORT"), value), 0);
}

QString FindSetTest::storedSort() const
{
    return gw::oini()->GetValue(QStringLiteral("FRMFINDSET"), QStringLiteral("SORT"));
}

// The tables are opened before buffering is set on two of them by name. If opening fails, that is
// recorded and the null check avoids a crash; otherwise the order is set before first(), so that
// the current setlist is the first by key.
Caller::Caller() : m_window(nullptr, gw::WorkspaceChoice::Private)
{
    m_window.setWindowTitle(QStringLiteral("Gigwright - Setlist Creation Software"));
    gw::Workspace& w = ws();
    EXPECT_TRUE(gw::usetable(w, QStringLiteral("tblSongs,tblSetlists,tblSetSongs,tblAct")));
    gw::setbuff(w, 5, QStringLiteral("tblSetlists"));
    gw::setbuff(w, 5, QStringLiteral("tblSetSongs"));
    if (gw::Cursor* c = setlists()) {
        c->setOrder(QStringLiteral("pksetid"));
        c->first();
    }
}

gw::Workspace& Caller::ws() const
{
    return m_window.dataworkspace();
}

gw::Cursor* Caller::setlists() const
{
    return ws().cursor(QStringLiteral("tblSetlists"));
}

gw::Cursor* Caller::setsongs() const
{
    return ws().cursor(QStringLiteral("tblSetSongs"));
}

// Adds a setlist through the buffered cursor and not by SQL, with only its key and today's date
// filled in.
qint64 Caller::addnew()
{
    const qint64 key = gw::newid(ws(), QStringLiteral("tblsetlists"));
    EXPECT_GT(key, 0);
    EXPECT_TRUE(setlists()->append({{QStringLiteral("pksetid"), key}, {QStringLiteral("dcreated"), QDate::currentDate()}}));
    return key;
}

// The timer fires once an event loop runs, which is the finder's own loop after it opens. The
// action is copied into the timer's function because this call has returned by then.
void whileOpen(std::function<void(gw::frmfindset&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* finder = qobject_cast<gw::frmfindset*>(QApplication::activeModalWidget());
        ASSERT_NE(finder, nullptr);
        // The action may close or even delete the finder, so it is closed here only if it still
        // exists and is visible; left open, it would keep the caller waiting.
        QPointer<gw::frmfindset> guard(finder);
        act(*finder);
        if (guard && guard->isVisible())
            guard->close();
    });
}

// Gives each grid row as its displayed cells joined by " | ". A missing grid or model gives an
// empty list, the same as a grid without rows.
QStringList listed(const gw::frmfindset& finder)
{
    QStringList rows;
    const auto* grid = finder.findChild<gw::gengrid*>(QStringLiteral("Gengrid1"));
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < model->columnCount(); ++col)
            cells << model->index(row, col).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

} // namespace findsettest
