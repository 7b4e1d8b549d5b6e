/*
 * Gives each song test an open database and the means to fill and read it behind the program's
 * back. Statements go through one helper on the connection that SetUp opens, so sql, column and
 * addSongs work only between SetUp and TearDown. A Caller carries its filter as a window property,
 * where the windows opened from it can read it. whileModal is armed before the call that opens a
 * modal window, because that call blocks until the window closes.
 */
#include "songstest.h"

#include "core/globals.h"
#include "core/windowregistry.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace gw {
// Stands in namespace gw because googletest finds it by the namespace of the argument's type. A
// filter without criteria prints as "{ }".
void PrintTo(const SongFilter& filter, std::ostream* os)
{
    *os << "{";
    for (const SongCriterion& c : filter.criteria())
        *os << " " << songfieldname(c.field).toStdString() << "=\"" << c.value.toStdString() << "\"";
    *os << " }";
}
} // namespace gw

namespace songstest {

namespace {

QSqlQuery run(const QString& text, const QVariantList& values)
{
    QSqlQuery q(gw::database());
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must hand
    // back a query. After a failed prepare the code still runs on, so one bad statement can report
    // two failures.
    EXPECT_TRUE(q.prepare(text)) << text.toStdString() << ": " << q.lastError().text().toStdString();
    // Values are bound by position, so their order must be that of the question marks.
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << text.toStdString() << ": " << q.lastError().text().toStdString();
    return q;
}

QVariant orNull(const std::optional<QString>& v)
{
    // The typed null variant is bound as NULL, while a present but empty string such as "" stays
    // empty text.
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString));
}

} // namespace

void sql(const QString& text, const QVariantList& values)
{
    run(text, values);
}

QStringList column(const QString& text, const QVariantList& values)
{
    QSqlQuery q = run(text, values);
    QStringList out;
    // A NULL reads as an empty string here, so a test that must tell the two apart has to do it in
    // the SQL. A failed query yields an empty list.
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int addSongs(const QList<Song>& songs)
{
    // COALESCE turns the NULL of an empty table into 0, so the first song gets key 1. With 3 as
    // the highest key, two songs get 4 and 5, and 5 is returned; an empty list returns 3.
    const QStringList last = column(QStringLiteral("SELECT COALESCE(MAX(pksongid), 0) FROM tblSongs"));
    int key = last.isEmpty() ? 0 : last.first().toInt();
    for (const Song& s : songs) {
        ++key;
        // Straight into the file, so that blanks and NULLs stand as given.
        run(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, artist, album, style, tempo, isactive, act_fk) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {key, s.title, orNull(s.artist), orNull(s.album), orNull(s.style), orNull(s.tempo), s.active ? 1 : 0,
             s.act});
    }
    return key;
}

// On an empty table a song's key is its place in this list, so inserting or moving a row shifts
// the keys after it: "Don't Know Why" is ninth and gets key 9. Rows that stop after the tempo are
// active and belong to act 0. Albums given as "" are stored as empty text, not NULL.
QList<Song> realisticLibrary()
{
    const QString acoustic = QStringLiteral("Acoustic");
    return {
        {"All of Me", "Gerald Marks", "Standards Vol. 1", "Jazz", "Medium Swing"},
        {"Autumn Leaves", "Joseph Kosma", "Standards Vol. 1", "Jazz", "Ballad"},
        {"Blue Bossa", "Kenny Dorham", "Page One", "Latin", "Medium"},
        {"Body and Soul", "Johnny Green", "Standards Vol. 1", "Jazz", "Ballad"},
        {"Brown Eyed Girl", "Van Morrison", "Blowin' Your Mind!", "Rock", "Medium"},
        {"Caravan", "Juan Tizol", "Standards Vol. 2", "Jazz", "Fast"},
        {"Crossroads", "Robert Johnson", "King of the Delta Blues", "Blues", "Medium Shuffle"},
        {"Dock of the Bay", "Otis Redding", "The Dock of the Bay", "Soul", "Slow"},
        {"Don't Know Why", "Jesse Harris", "Come Away with Me", "Pop", "Slow", false},
        {"Fly Me to the Moon", "Bart Howard", "Standards Vol. 2", "Jazz", "Medium Swing"},
        {"Georgia on My Mind", "Hoagy Carmichael", "Standards Vol. 2", "Soul", "Ballad"},
        {"Girl from Ipanema", "Antonio Carlos Jobim", "Getz/Gilberto", "Latin", "Medium"},
        {"Hallelujah", "Leonard Cohen", "Various Positions", "Folk", "Slow", true, 2},
        {"Hotel California", "Eagles", "Hotel California", "Rock", "Medium", true, 1},
        {"I Got a Woman", "Ray Charles", "Ray Charles", "Soul", "Fast"},
        {"In the Mood", "Joe Garland", "", "Swing", "Fast"},
        {"Johnny B. Goode", "Chuck Berry", "Chuck Berry Is on Top", "Rock", "Fast", true, 1},
        {"Killing Me Softly", "Charles Fox", "", "Soul", "Slow"},
        {"La Bamba", "Ritchie Valens", "Ritchie Valens", "Latin", "Fast"},
        {"Lean on Me", "Bill Withers", "Still Bill", "Soul", "Medium"},
        {"Moondance", "Van Morrison", "Moondance", "Jazz", "Medium Swing"},
        {"Mustang Sally", "Mack Rice", "", "Soul", "Medium Shuffle", true, 1},
        {"My Girl", "Smokey Robinson", "The Temptations Sing Smokey", "Soul", "Medium"},
        {"Night and Day", "Cole Porter", "Standards Vol. 2", "Jazz", "Medium"},
        {"O'Sullivan's Reel", "Traditional", "Session Tunes", "Celtic", "Fast", true, 2},
        {"Proud Mary", "John Fogerty", "Bayou Country", "Rock", "Fast", true, 1},
        {"Respect", "Otis Redding", "Otis Blue", "Soul", "Fast"},
        {"Route 66", "Bobby Troup", "", "Swing", "Medium Shuffle"},
        {"Satin Doll", "Duke Ellington", "Standards Vol. 1", "Jazz", "Medium Swing"},
        {"Scarborough Fair", "Traditional", "Session Tunes", "Folk", "Slow", true, 2},
        {"Stand by Me", "Ben E. King", "Don't Play That Song!", "Soul", "Medium"},
        {"Summertime", "George Gershwin", "Porgy and Bess", "Jazz", "Ballad"},
        {"Superstition", "Stevie Wonder", "Talking Book", "Funk", "Medium", true, 1},
        {"Sweet Home Chicago", "Robert Johnson", "King of the Delta Blues", "Blues", "Medium Shuffle"},
        {"Take Five", "Paul Desmond", "Time Out", "Jazz", "Medium"},
        {"The Thrill Is Gone", "Rick Darnell", "Completely Well", "Blues", "Slow", false},
        {"Wagon Wheel", "Old Crow Medicine Show", "O.C.M.S.", "Country", "Medium", true, 2},
        {"What a Wonderful World", "Bob Thiele", "", "Jazz", "Ballad"},
        {"Whiskey in the Jar", "Traditional", "Session Tunes", "Celtic", "Medium", true, 2},
        {"\"Yesterday\" (instrumental)", "Paul McCartney", "Help!", "Pop", "Slow"},
    };
}

QString accessibleName(QWidget* control)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    // A control without an interface gives an empty name, so the comparison fails instead of the
    // test crashing.
    return a ? a->text(QAccessible::Name) : QString();
}

QAccessible::Role accessibleRole(QWidget* control)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    return a ? a->role() : QAccessible::NoRole;
}

void SongsTest::SetUp()
{
    folder.makeFolders();
    QString error;
    // A failed ASSERT leaves only this function: a derived SetUp that called it still carries on,
    // though the test body is then skipped.
    ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
    ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
    // This global outlives a test, so it is reset here.
    gw::g().glrefreshsongs = false;
    gw::clearWindowRegistry();
}

// Runs before the fixture's members are destroyed, so a Caller held as a member outlives the open
// database.
void SongsTest::TearDown()
{
    gw::clearWindowRegistry();
    gw::closeDatabase();
}

Caller::Caller() : m_window(nullptr, gw::WorkspaceChoice::Private)
{
    m_window.setObjectName(QStringLiteral("frmcaller"));
    setFilter({});
}

gw::Workspace& Caller::ws() const
{
    return m_window.dataworkspace();
}

gw::SongFilter Caller::filter() const
{
    // Gives a copy; a change to it reaches the window only through setFilter. The property name
    // must match the one written there, or an empty filter comes back.
    return m_window.property("cSongFilterExp").value<gw::SongFilter>();
}

void Caller::setFilter(const gw::SongFilter& filter)
{
    m_window.setProperty("cSongFilterExp", QVariant::fromValue(filter));
}

void whileModal(std::function<void(QWidget&)> act)
{
    // The zero timer fires in the next event loop to run, normally the modal window's own. The
    // lambda copies act because whileModal has returned by then.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Without a modal window this leaves the lambda and act never runs, so callers that depend
        // on it set a flag inside act and check it.
        ASSERT_NE(modal, nullptr);
        QPointer<QWidget> guard(modal);
        act(*modal);
        // The guard turns null if act destroyed the window. One still visible is closed, or the
        // call that opened it would never return.
        if (guard && guard->isVisible())
            guard->close();
    });
}

} // namespace songstest
