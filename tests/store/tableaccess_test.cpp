// Opening tables (usetable), refilling result cursors in place (safeselect), the cursor model
// that grids show, and the abrupt end's roll back and revert.

#include "storetest.h"

#include "core/errors.h"
#include "core/scripteddialogs.h"
#include "store/engine/buffering.h"
#include "store/engine/cursormodel.h"
#include "store/queries.h"
#include "store/engine/tableaccess.h"
#include "store/engine/transaction.h"
#include "store/connection/uselock.h"
#include "store/engine/workspace.h"

#include <QSignalSpy>

namespace {

using storetest::column;
using storetest::scalar;
using storetest::sql;

// The order of the members matters: data opens the database before ws is made and, as members are
// destroyed in reverse, closes it only after ws is gone.
class TableAccessTest : public ::testing::Test {
protected:
    storetest::DataFolder data;
    gw::ScopedScriptedDialogs dialogs;
    gw::Workspace ws{"test"};
};

TEST_F(TableAccessTest, UsetableOpensEachTableOnceAndMakesMissingOnes)
{
    sql("DROP TABLE tblAttach");
    // The spaces around the names and their letter case must not matter. Aliases come out in
    // capitals, and the last table opened is the selected one.
    ASSERT_TRUE(gw::usetable(ws, " tblSongs , tblattach"));
    EXPECT_EQ(ws.aliases(), (QStringList{"TBLSONGS", "TBLATTACH"}));
    EXPECT_EQ(ws.selectedAlias(), "TBLATTACH");
    EXPECT_TRUE(gw::tableExists("tblAttach")) << "made by the table maker";
    EXPECT_TRUE(gw::liveIndexes("tblAttach").contains("fksongid"));
    gw::Cursor* songs = ws.cursor("tblsongs");
    ASSERT_TRUE(gw::usetable(ws, "TBLSONGS"));
    EXPECT_EQ(ws.aliases().size(), 2) << "an open table is not opened twice";
    // The same pointer shows that the cursor was reused, so addresses held by other code stay
    // valid after a second usetable.
    EXPECT_EQ(ws.cursor("tblSongs"), songs);
    // Giving an alias opens another cursor on a table that is already open, instead of returning
    // the first one.
    ASSERT_TRUE(gw::usetable(ws, "tblSongs", "picker"));
    EXPECT_EQ(ws.cursor("picker")->table(), "tblSongs");
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(TableAccessTest, ExclusiveUseOnlyWhileNobodyElseUsesTheDataFolder)
{
    {
        // Another workspace (another window, or another copy of the program) uses the folder:
        // the table opens shared, without notice.
        gw::Workspace other{"other"};
        // The true asks for exclusive use. While other exists the call still succeeds, but with
        // shared use.
        ASSERT_TRUE(gw::usetable(ws, "tblAct", {}, true));
        EXPECT_FALSE(ws.isExclusive("tblAct"));
        EXPECT_TRUE(dialogs->messages().empty());
        // Needed because usetable does not open an open table twice; the next request would
        // otherwise find the shared one.
        ws.close("tblAct");
    }
    ASSERT_TRUE(gw::usetable(ws, "tblAct", {}, true));
    EXPECT_TRUE(ws.isExclusive("tblact"));
    // Plays the part of another user of the folder: its attempts at a shared lock show from
    // outside whether the exclusive use is in force.
    gw::UseLock newcomer;
    EXPECT_FALSE(newcomer.lockShared()) << "the folder is held for one workspace alone";
    ASSERT_TRUE(gw::usetable(ws, "tblSongs"));
    ws.close("tblSongs");
    EXPECT_FALSE(newcomer.lockShared()) << "closing a shared table keeps the exclusive use";
    ws.close("tblAct");
    EXPECT_TRUE(newcomer.lockShared()) << "closing the exclusive table gives the folder back";
    // The workspace falls back to shared use and does not give up its lock altogether, so others
    // can join but not take the folder for themselves.
    EXPECT_EQ(ws.useLock()->state(), gw::UseLock::State::Shared);
}

TEST_F(TableAccessTest, UsetableMessages)
{
    struct Case {
        QString tables;
        QString text;
        QString title;
        QStringList opened;
    };
    const Case cases[] = {
        {"", "Please pass in the name of the table you wish to open.", "Missing Parameter", {}},
        {"  ", "Please pass in the name of the table you wish to open.", "Missing Parameter", {}},
        {"tblAct, tblNoSuch, tblSongs", "The file TBLNOSUCH.dbf does not exist and could not be created.",
         "File Not Found", {"TBLACT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tables.toStdString());
        dialogs->clear();
        // Closes what the row before left open, so the alias list below belongs to this row alone.
        ws.closeAll();
        EXPECT_FALSE(gw::usetable(ws, c.tables));
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages()[0].text, c.text);
        EXPECT_EQ(dialogs->messages()[0].title, c.title);
        EXPECT_EQ(dialogs->messages()[0].icon, gw::MsgIcon::Stop);
        EXPECT_EQ(dialogs->messages()[0].buttons, gw::MsgButtons::Ok);
        // The list is worked from left to right: tblAct, before the bad name, stays open, and
        // tblSongs, after it, is never reached.
        EXPECT_EQ(ws.aliases(), c.opened) << "later tables of the list are not opened";
    }
}

TEST_F(TableAccessTest, SafeselectRefillsTheSameCursorInPlace)
{
    sql("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (1, 'b', 1), (2, 'a', 2), (3, 'c', 0)");
    ASSERT_TRUE(gw::usetable(ws, "tblAct"));
    // Act 1 is expected to give two of the three songs although only one has act_fk 1. Act 0,
    // asked for later, gives all of them.
    ASSERT_TRUE(gw::safeselect(ws, "songs_list", {{"act", 1}}, "tmpSongs"));
    EXPECT_EQ(ws.selectedAlias(), "TBLACT") << "the selected alias is kept";
    gw::Cursor* picker = ws.cursor("tmpSongs");
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isTable());
    EXPECT_EQ(picker->fields()[picker->fieldIndex("songtitle")].width, 50) << "fields keep their table's form";
    EXPECT_EQ(picker->visibleCount(), 2);
    ASSERT_TRUE(picker->addTag("desc", {"songtitle"}));
    ASSERT_TRUE(picker->setOrder("desc", true));
    // Mode 5 buffers changes, so the edit below stays in the cursor as a pending change for the
    // refill to discard.
    picker->setBufferMode(5);
    picker->first();
    picker->setValue("artist", "pending edit");

    // The model stays attached during the refill, as a grid would, and so relies on the cursor
    // object surviving.
    gw::CursorModel model(picker, {"songtitle"});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Title d sorts first in descending order, so one new row shows both that the data is fresh
    // and that the order was kept.
    sql("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (4, 'd', 1)");
    ASSERT_TRUE(gw::safeselect(ws, "songs_list", {{"act", 0}}, "tmpSongs"));
    EXPECT_EQ(ws.cursor("tmpSongs"), picker) << "the same cursor object";
    // At least one reset is asked for; how many a refill causes is left open.
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "d") << "order kept: by title, descending";
    EXPECT_EQ(picker->bufferMode(), 5);
    EXPECT_FALSE(picker->hasPendingChanges()) << "pending changes were discarded";
    EXPECT_EQ(picker->value("songtitle"), "d") << "at the first row of the order";
}

TEST_F(TableAccessTest, AFailedQueryGoesToTheErrorRoutine)
{
    std::vector<gw::ErrorInfo> raised;
    // Records each error and answers Continue, so control comes back to the test and safeselect
    // can return false.
    gw::setErrorRoutine([&raised](const gw::ErrorInfo& e) {
        raised.push_back(e);
        return gw::ErrorAction::Continue;
    });
    EXPECT_FALSE(gw::safeselect(ws, "no_such_query", {}, "tmp"));
    EXPECT_FALSE(gw::safeselect(ws, "songs_list", {}, "tmp")) << "its parameter is missing";
    sql("DROP TABLE tblSongs");
    EXPECT_FALSE(gw::safeselect(ws, "songs_list", {{"act", 0}}, "tmp"));
    // The routine refers to the local list raised, so it must be taken out before the test ends.
    gw::setErrorRoutine({});
    // Three failures of different kinds, in order: an unknown query name, a missing parameter and
    // an error from the engine itself.
    ASSERT_EQ(raised.size(), 3u);
    EXPECT_EQ(raised[0].number, gw::err::ProgramError);
    EXPECT_EQ(raised[0].message, "There is no query named no_such_query.");
    EXPECT_EQ(raised[1].message, "The query needs the parameter :act.");
    EXPECT_EQ(raised[2].number, gw::err::FileNotFound) << raised[2].message.toStdString();
}

TEST_F(TableAccessTest, TheModelShowsAndEditsTheCursor)
{
    sql("INSERT INTO tblSetlists (pksetid, setdesc, dcreated, fave_flg) VALUES (1, 'Gig', '2024-07-04', 1)");
    ASSERT_TRUE(gw::usetable(ws, "tblSetlists"));
    gw::Cursor* sets = ws.cursor("tblSetlists");
    gw::setbuff(ws, 5);
    gw::CursorModel model(sets, {"dcreated", "setdesc", "fave_flg"});
    // Two headers for three columns: the third falls back to its field name, as the check of
    // column 2 shows.
    model.setHeaders({"Date", "Description"});
    ASSERT_EQ(model.rowCount(), 1);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Date");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "fave_flg");
    // The stored 2024-07-04 is shown with the month first, while the flag's 1 is shown as a check
    // mark through its own role.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "07/04/2024");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole), Qt::Checked);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(model.index(0, 1), "Show"));
    EXPECT_EQ(sets->value("setdesc"), "Show");
    EXPECT_EQ(changed.count(), 1);
    // The first change went through the model and this one goes straight to the cursor. Each must
    // signal exactly once, which takes the count from 1 to 2.
    sets->setValue("setdesc", "Concert");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Concert");
    EXPECT_EQ(changed.count(), 2);

    sets->append({{"pksetid", 2}});
    EXPECT_EQ(model.rowCount(), 2);
    sets->deleteRow();
    EXPECT_EQ(model.rowCount(), 1);
    // The remaining row reads "Concert", which does not start with X, so the filter leaves the
    // model no rows.
    sets->setFilter([](const gw::RowRef& r) { return r.value("setdesc").toString().startsWith("X"); });
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TableAccessTest, TheAbruptEndRollsBackAndRevertsEveryWorkspace)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Kept')");
    gw::Workspace second("second");
    ASSERT_TRUE(gw::usetable(ws, "tblAct"));
    ASSERT_TRUE(gw::usetable(second, "tblAct"));
    for (gw::Workspace* w : {&ws, &second}) {
        gw::setbuff(*w, 5);
        w->cursor("tblAct")->first();
        w->cursor("tblAct")->setValue("act_nme", "Pending");
        // Each workspace now holds two kinds of unsaved work, an edited row and an added one, and
        // neither is in the table yet.
        w->cursor("tblAct")->append({{"act_nme", "Unsaved"}});
    }
    EXPECT_TRUE(gw::Workspace::all().contains(&ws));
    EXPECT_TRUE(gw::Workspace::all().contains(&second));
    gw::Transaction open;
    ASSERT_TRUE(open.active());
    // Runs inside the open transaction, so unlike the buffered rows it has reached the database
    // and has to be undone by the roll back.
    sql("INSERT INTO tblAct (act_nme) VALUES ('Uncommitted')");

    // A static call that must reach both workspaces and the transaction, though the object open is
    // still alive.
    gw::Workspace::rollbackAndRevertEverything();
    EXPECT_FALSE(gw::inTransaction());
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{"Kept"});
    for (gw::Workspace* w : {&ws, &second}) {
        EXPECT_FALSE(w->cursor("tblAct")->hasPendingChanges());
        // Only the stored row is left; the appended one is gone and not merely cleared of its
        // pending mark.
        EXPECT_EQ(w->cursor("tblAct")->visibleCount(), 1);
    }
}

} // namespace
