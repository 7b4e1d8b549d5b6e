/*
 * Opens set list windows for the tests, moves them to a page or row and reads back what they show.
 * SetUp gives the song globals fixed values after the base fixture is ready, so a test starts from
 * the same display setting. The fixture owns the opened windows, and the pointers handed out stay
 * valid until TearDown. Pages are numbered from 1 here and from 0 in the page frame.
 */
#include "frmsetlist_fixture.h"

#include "core/globals.h"
#include "libs/gengrid.h"
#include "libs/genpageframe.h"
#include "libs/widgettest.h"
#include "setlists/gkmover.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

namespace setlistwindowtest {

void SetListWindowTest::SetUp()
{
    findsettest::FindSetTest::SetUp();
    gw::g().gcsongdisplay = QStringLiteral("A");
    gw::g().glrefreshsongs = false;
    gw::registerSetListWindow();
}

void SetListWindowTest::TearDown()
{
    // The windows are destroyed first, so none outlives what the base fixture set up.
    windows.clear();
    findsettest::FindSetTest::TearDown();
}

gw::frmsetlist* SetListWindowTest::open()
{
    windows.push_back(std::make_unique<gw::frmsetlist>());
    gw::frmsetlist* w = windows.back().get();
    gwtest::showActive(*w);
    gwtest::settle();
    return w;
}

gw::moverlist::lstbase* SetListWindowTest::picker(gw::frmsetlist* w) const
{
    return w->mover()->lstSource();
}

gw::moverlist::lstbase* SetListWindowTest::order(gw::frmsetlist* w) const
{
    return w->mover()->lstDestination();
}

QStringList SetListWindowTest::texts(const gw::moverlist::lstbase* list)
{
    return list->texts();
}

QStringList SetListWindowTest::browsed(gw::frmsetlist* w)
{
    QStringList rows;
    // The browser's grid: page 4 has a Gengrid1 of its own.
    auto* grid = w->pages()->widget(0)->findChild<gw::gengrid*>(QStringLiteral("Gengrid1"));
    // Without a grid the model is null and the result is an empty list.
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < model->columnCount(); ++col)
            cells << model->index(row, col).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

bool SetListWindowTest::goPage(gw::frmsetlist* w, int page)
{
    const bool ok = w->pages()->activatepage(page - 1);
    gwtest::settle();
    return ok;
}

void SetListWindowTest::selectSet(gw::frmsetlist* w, qint64 id)
{
    gw::Cursor* c = w->workspace().cursor(QStringLiteral("tmpSet"));
    ASSERT_NE(c, nullptr);
    // A failed ASSERT leaves only this helper; the calling test runs on with the old row current.
    ASSERT_TRUE(c->locate([id](const gw::RowRef& r) { return r.value("pksetid").toLongLong() == id; }));
    gwtest::settle();
}

} // namespace setlistwindowtest
