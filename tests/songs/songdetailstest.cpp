/*
 * Builds the starting state of the song details tests: a caller window with its tables open in a
 * private workspace, a temporary act list, and a shell and file manager that record paths instead
 * of launching anything. A test first stores its rows through SQL, then creates the caller, puts
 * the song cursor on a song and opens the details window over it. Window and caller work on the
 * same cursors, so a test can read the window's effects from the caller's workspace. The caller
 * has to be created after the acts are stored, because the act list is copied once in its
 * constructor.
 */
#include "songdetailstest.h"

#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/gengrid.h"
#include "reports/defaultlayouts.h"
#include "libs/showinfolder.h"
#include "store/engine/buffering.h"
#include "store/keys/newid.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QAbstractItemModel>

namespace songstest {

DetailsCaller::DetailsCaller() : m_window(nullptr, gw::WorkspaceChoice::Private)
{
    m_window.setObjectName(QStringLiteral("frmsetlist"));
    gw::Workspace& w = ws();
    struct Table {
        const char* name;
        int buffering;
        const char* order;
    };
    const Table tables[] = {{"tblSongs", 5, "songtitle"}, {"tblSetlists", 5, "pksetid"}, {"tblSetSongs", 5, ""},
                            {"tblAct", 1, "act_nme"},     {"tblAttach", 1, ""}};
    // A table that fails to open is reported by name but does not end the constructor, so the
    // cursor is tested for null before its order is set.
    for (const Table& t : tables) {
        const QString name = QString::fromLatin1(t.name);
        EXPECT_TRUE(gw::usetable(w, name)) << t.name;
        if (t.buffering > 1)
            gw::setbuff(w, t.buffering, name);
        if (gw::Cursor* c = w.cursor(name); c && *t.order)
            c->setOrder(QString::fromLatin1(t.order));
    }
    auto field = [](const char* name, gw::FieldType type) {
        gw::CursorField f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        return f;
    };
    gw::Cursor* tmp = w.createCursor(QStringLiteral("tmpAct"), {field("act_nme", gw::FieldType::Text),
                                                               field("act_pk", gw::FieldType::Integer)});
    // The row for all acts has key 0 and comes before the stored acts. With two acts in the store
    // the list holds three rows.
    tmp->append({{QStringLiteral("act_nme"), QStringLiteral("All Acts")}, {QStringLiteral("act_pk"), 0}});
    gw::Cursor* acts = w.cursor(QStringLiteral("tblAct"));
    for (int i = 0; acts && i < acts->visibleCount(); ++i)
        tmp->append({{QStringLiteral("act_nme"), acts->visibleRow(i).value("act_nme")},
                     {QStringLiteral("act_pk"), acts->visibleRow(i).value("act_pk")}});
    tmp->first();
}

gw::Workspace& DetailsCaller::ws() const
{
    return m_window.dataworkspace();
}

gw::Cursor* DetailsCaller::songs() const
{
    return ws().cursor(QStringLiteral("tblSongs"));
}

// The cursor is refreshed before the search. The result is false when no visible row has the key,
// which the tests assert before they open the window.
bool DetailsCaller::position(qint64 key)
{
    gw::Cursor* c = songs();
    c->refresh();
    c->setOrder(QStringLiteral("songtitle"));
    return c->locate([key](const gw::RowRef& r) { return r.value("pksongid").toLongLong() == key; });
}

// The new row exists only in the buffered song table until the window saves it. It has no title,
// so a first save is refused until one is set. Tests open the window straight after this call,
// relying on the new row being the current one.
qint64 DetailsCaller::add(int act)
{
    const qint64 key = gw::newid(ws(), QStringLiteral("tblsongs"), QStringLiteral("pksongid"));
    songs()->append({{QStringLiteral("pksongid"), key}, {QStringLiteral("isactive"), true},
                     {QStringLiteral("act_fk"), act}});
    songs()->setOrder(QStringLiteral("songtitle"));
    return key;
}

// The base fixture goes first because the working folder and the report path are used here. Both
// recorders report success, so the window takes a recorded path as opened or shown.
void SongDetailsTest::SetUp()
{
    SongsTest::SetUp();
    gw::g().autocomppath = folder.file(QStringLiteral("autocomp"));
    QString error;
    ASSERT_TRUE(gw::rpt::installDefaultLayouts(gw::g().reptpath, folder.path(), &error)) << error.toStdString();
    gw::registerSongDetailsWindow();
    m_previousShell = gw::setShellBackend({[this](const QUrl& url) {
                                               opened << url.toLocalFile();
                                               return true;
                                           },
                                           [](const QString&, const QStringList&, const QString&) { return true; }});
    gw::setFileManagerShow([this](const QString& file) {
        shownInFolder << file;
        return true;
    });
}

// The recorders capture this fixture, so they are taken out before it goes away and before the
// base fixture is torn down.
void SongDetailsTest::TearDown()
{
    gw::setFileManagerShow({});
    gw::setShellBackend(m_previousShell);
    SongsTest::TearDown();
}

// The key is read back by name, so names should differ within a test. If no row is found the
// result is 0.
int SongDetailsTest::addAct(const QString& name)
{
    sql(QStringLiteral("INSERT INTO tblAct (act_nme) VALUES (?)"), {name});
    return column(QStringLiteral("SELECT act_pk FROM tblAct WHERE act_nme = ?"), {name}).value(0).toInt();
}

// Each running order row gets the key set * 100 + position: set 1 with songs 1, 2, 1 gives 101,
// 102 and 103. The 101st song of set 1 would get 201, the key of the first song in set 2.
void SongDetailsTest::addSet(int key, const QString& desc, const QString& date, int act, const QList<int>& songs)
{
    sql(QStringLiteral("INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk) VALUES (?, ?, ?, ?)"),
        {key, desc, date, act});
    int order = 0;
    for (int song : songs) {
        ++order;
        sql(QStringLiteral("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, ?, ?, ?)"),
            {key * 100 + order, key, song, order});
    }
}

// The window is made over the caller's widget and uses its workspace, so the caller must outlive
// it.
std::unique_ptr<gw::frmsongdetails> openDetails(DetailsCaller& caller)
{
    auto window = std::make_unique<gw::frmsongdetails>(caller.widget());
    // A top-level window of its own, as a modal dialog is, without blocking the test.
    window->setWindowModality(Qt::NonModal);
    gwtest::showActive(*window);
    gwtest::settle();
    return window;
}

// A widget that is not an item view gives an empty list, the same result as a view without rows.
QStringList gridRows(QWidget* grid)
{
    auto* view = qobject_cast<QAbstractItemView*>(grid);
    QStringList rows;
    if (!view)
        return rows;
    QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace songstest
