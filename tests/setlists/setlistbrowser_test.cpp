// The set list browser's data: the filters, the four sorts, set lists without an act, and the
// selected set list kept across a rebuild.

#include "core/globals.h"
#include "setlists/setlistbrowser.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"
#include "support/workfolder.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Each test gets a new store with five set lists and one browser cursor. A test first calls
// getsetlists on the workspace, then reads the result through the browser pointer taken in SetUp,
// so a rebuild has to refill that same cursor.
class SetListBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.makeFolders();
        QString error;
        ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
        ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
        // The act keys are not given here: the set lists below count on Zebra Band getting 1 and
        // alpha trio 2. Act 0 on Busking stands for no act, and act 7 on Anniversary has no row in
        // this table.
        run("INSERT INTO tblAct (act_nme) VALUES ('Zebra Band'), ('alpha trio')");
        // key, description, date, act, favourite
        run("INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg) VALUES "
            "(1, 'Wedding', '2026-12-21', 1, 0), (2, 'club night', '2026-12-22', 2, 1), "
            "(3, 'Festival', '2027-03-01', 1, 1), (4, 'Busking', '2026-06-01', 0, 0), "
            "(5, 'Anniversary', '2026-12-23', 7, 0)");
        browser = gw::makeSetListBrowser(ws);
        ASSERT_NE(browser, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the database is closed while folder and
    // ws still exist.
    void TearDown() override { gw::closeDatabase(); }
    static void run(const QString& text)
    {
        QSqlQuery q(gw::database());
        ASSERT_TRUE(q.exec(text)) << q.lastError().text().toStdString();
    }
    // Reads the rows in visible order, so comparing the list checks both which rows pass and how
    // they are sorted.
    QStringList shown(const QString& field = "setdesc") const
    {
        QStringList values;
        for (int i = 0; i < browser->visibleCount(); ++i)
            values << browser->visibleRow(i).value(field).toString();
        return values;
    }
    // Today is fixed at 22 December 2026, so the results don't depend on the clock. The club night
    // falls on that very day and the wedding one day before, which tests both sides of the limit.
    // Act 0 means no act filter, not the set lists without an act.
    gw::SetListFilters filters(qint64 act = 0, bool upcoming = false, bool favorites = false) const
    {
        return {act, upcoming, favorites, QDate(2026, 12, 22)};
    }

    gwtest::WorkFolder folder;
    gw::Workspace ws{"set list window"};
    gw::Cursor* browser = nullptr;
};

TEST_F(SetListBrowser, FiltersKeepOnlyTheSetListsThatPassAll)
{
    const struct {
        const char* what;
        gw::SetListFilters filters;
        QStringList listed;  // newest first
    } cases[] = {
        {"every set list", filters(), {"Festival", "Anniversary", "club night", "Wedding", "Busking"}},
        {"one act", filters(1), {"Festival", "Wedding"}},
        {"upcoming: today and later", filters(0, true), {"Festival", "Anniversary", "club night"}},
        {"favourites", filters(0, false, true), {"Festival", "club night"}},
        {"all three", filters(1, true, true), {"Festival"}},
        {"an act without set lists", filters(99), {}},
    };
    // The cases share one browser, so each call must also undo the filter before it. An empty
    // result still counts as success.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(gw::getsetlists(ws, c.filters));
        EXPECT_EQ(shown(), c.listed);
    }
}

TEST_F(SetListBrowser, SetListsWithoutAnActShowItsNameWithoutAnEdit)
{
    ASSERT_TRUE(gw::getsetlists(ws, filters()));
    EXPECT_EQ(shown("act_nme"), (QStringList{"Zebra Band", "", "alpha trio", "Zebra Band", "No Act Associated"}))
        << "a set list whose act is missing is still listed, with no name";
    // Filling in the text for a missing act must not mark the row as changed.
    EXPECT_FALSE(browser->hasPendingChanges());
}

TEST_F(SetListBrowser, TheFourSortsByCharacterCode)
{
    ASSERT_TRUE(gw::getsetlists(ws, filters()));
    // Capitals come before small letters, so "club night" follows "Wedding" and "alpha trio"
    // follows "Zebra Band". Positions outside 1 to 4 give the same order as 1.
    const struct {
        int position;
        QStringList listed;
    } cases[] = {
        {1, {"Festival", "Anniversary", "club night", "Wedding", "Busking"}},
        {2, {"Busking", "Wedding", "club night", "Anniversary", "Festival"}},
        {3, {"Anniversary", "Busking", "Festival", "Wedding", "club night"}},
        // By act name then date oldest first; no act sorts under "N", a missing act (empty) first.
        {4, {"Anniversary", "Busking", "Wedding", "Festival", "club night"}},
        {0, {"Festival", "Anniversary", "club night", "Wedding", "Busking"}},
        {5, {"Festival", "Anniversary", "club night", "Wedding", "Busking"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Leaves the first row, so that the position check below can only pass if the sort moves
        // the selection.
        browser->goVisible(2);
        gw::applySetListSort(browser, c.position);
        EXPECT_EQ(shown(), c.listed);
        EXPECT_EQ(browser->visiblePosition(), 0) << "a new sort selects the first row";
    }
    // The entries stand in the order of positions 1 to 4 above.
    EXPECT_EQ(gw::setListSortEntries(),
              (QStringList{"Date (Descending)", "Date (Ascending)", "Description", "Act Name"}));
}

TEST_F(SetListBrowser, ARebuildKeepsTheSelectedSetListWhenItPasses)
{
    ASSERT_TRUE(gw::getsetlists(ws, filters()));
    ASSERT_TRUE(browser->locate([](const gw::RowRef& r) { return r.value("pksetid").toInt() == 1; }));
    // Festival comes first under this filter, so finding Wedding selected shows that the row was
    // kept, not just reset.
    ASSERT_TRUE(gw::getsetlists(ws, filters(1)));
    EXPECT_EQ(browser->value("setdesc"), "Wedding") << "still listed: still selected";
    // Wedding is dated the day before the fixed today, so this filter drops the selected row.
    ASSERT_TRUE(gw::getsetlists(ws, filters(0, true)));
    EXPECT_EQ(browser->value("setdesc"), "Festival") << "no longer listed: the first row";
    // A new set list not yet saved is dropped by a rebuild: the browser shows stored data only.
    browser->append({{"pksetid", 9}, {"setdesc", "New"}});
    ASSERT_TRUE(gw::getsetlists(ws, filters()));
    EXPECT_EQ(browser->visibleCount(), 5);
    EXPECT_FALSE(browser->hasPendingChanges());
}

} // namespace
