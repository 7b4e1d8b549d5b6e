// The song picker's four tests, in order, over a small library.

#include "core/globals.h"
#include "setlists/pickertests.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"
#include "store/engine/workspace.h"
#include "support/workfolder.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Opens a new database for each test, puts five songs in it and keeps tblSongs open in title
// order. offeredSongs gives record numbers, which titles turns into names for comparison.
class PickerTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.makeFolders();
        QString error;
        ASSERT_TRUE(gw::openDatabase(gw::databasePath(), &error)) << error.toStdString();
        ASSERT_TRUE(gw::ensureSchema(&error)) << error.toStdString();
        // title, act, active, favourite, style
        QSqlQuery q(gw::database());
        // Blue has key 1 and Amber key 2, so title order differs from key order and a result that
        // ignored the order set below would show.
        ASSERT_TRUE(q.exec("INSERT INTO tblSongs (pksongid, songtitle, act_fk, isactive, fave_flg, style) VALUES "
                           "(1, 'Blue', 1, 1, 1, 'Jazz'), (2, 'Amber', 2, 1, 0, 'Rock'), (3, 'Cold', 0, 1, 0, 'Jazz'),"
                           "(4, 'Dust', 1, 0, 1, 'Rock'), (5, 'Echo', 0, 0, 0, 'Folk')"))
            << q.lastError().text().toStdString();
        songs = ws.openTable("tblSongs");
        ASSERT_NE(songs, nullptr);
        ASSERT_TRUE(songs->setOrder("songtitle"));
    }
    void TearDown() override { gw::closeDatabase(); }
    QStringList titles(const std::vector<qint64>& recnos)
    {
        // Moves the cursor to each record in turn, so it does not stay where the test left it.
        QStringList t;
        for (qint64 recno : recnos) {
            songs->go(recno);
            t << songs->value("songtitle").toString();
        }
        return t;
    }

    // Declared before the workspace so that the folder is destroyed after it.
    gwtest::WorkFolder folder;
    gw::Workspace ws{"set list window"};
    gw::Cursor* songs = nullptr;
};

TEST_F(PickerTests, EveryTestInTurn)
{
    const auto jazz = [](const gw::RowRef& r) { return r.value("style").toString() == "Jazz"; };
    // The values of tests are, in order: favourites only, act box, act key, display value and song
    // filter. For act 1 with "A", Blue is of act 1 and Cold of no act, while Amber of act 2 drops
    // out and Dust and Echo are inactive. In the last case act 1 with "B" leaves Blue, Cold and
    // Dust, and the filter then drops Dust, which is Rock.
    const struct {
        const char* what;
        gw::PickerTests tests;
        QStringList offered;  // by title
    } cases[] = {
        {"active songs of every act while the set list has none", {false, true, 0, "A", {}}, {"Amber", "Blue", "Cold"}},
        {"act 1 and the songs of no act", {false, true, 1, "A", {}}, {"Blue", "Cold"}},
        {"act box unticked: every act", {false, false, 1, "A", {}}, {"Amber", "Blue", "Cold"}},
        {"favourites", {true, false, 0, "A", {}}, {"Blue"}},
        {"inactive songs only", {false, false, 0, "I", {}}, {"Dust", "Echo"}},
        {"any other display value means inactive", {false, false, 0, "X", {}}, {"Dust", "Echo"}},
        {"both", {false, false, 0, "B", {}}, {"Amber", "Blue", "Cold", "Dust", "Echo"}},
        {"favourites of act 1, both", {true, true, 1, "B", {}}, {"Blue", "Dust"}},
        {"the song filter last", {false, true, 1, "B", jazz}, {"Blue", "Cold"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(titles(gw::offeredSongs(*songs, c.tests)), c.offered);
    }
}

TEST_F(PickerTests, DeletedSongsAreNeverOffered)
{
    songs->setBufferMode(5);
    ASSERT_TRUE(songs->locate([](const gw::RowRef& r) { return r.value("pksongid").toInt() == 1; }));
    // No commit follows, so the song has to vanish from the offer as soon as its row is deleted in
    // the cursor.
    songs->deleteRow();
    EXPECT_EQ(titles(gw::offeredSongs(*songs, {false, false, 0, "A", {}})), (QStringList{"Amber", "Cold"}));
}

} // namespace
