// Saves while another user works on the same rows: another process deletes, changes or re-adds
// the row between this user's load and save. A save must reach exactly the row that was read,
// never another row, and never report success for a change that was not stored. On both database
// engines.

#include "backendfixture.h"
#include "storetest.h"

#include "core/scripteddialogs.h"
#include "store/engine/buffering.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QProcess>

namespace {

using storetest::column;
using storetest::scalar;
using storetest::sql;

const QString kDeletedQuestion =
    "Another user deleted this record while you were changing it. Do you want to store your changes as a new "
    "record (OK), or cancel your own changes (Cancel)?";
const QString kDeletedTitle = "Record Deleted by Another User";

// The other user: a second process on the same library (setting: the DATABASE setting of a
// server library, "" for the file in the data folder).
bool peer(const QString& setting, const QStringList& args)
{
    QStringList all = QStringList{gw::g().datapath} + args;
    if (!setting.isEmpty())
        all = QStringList{"--database", setting} + all;
    QProcess p;
    p.start(gwtest::binDir() + "/store_peer", all);
    if (!p.waitForFinished(30000))
        return false;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class OtherUsers : public storetest::BackendTest {
protected:
    void SetUp() override
    {
        storetest::BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        start();
    }
    // The songs and the set list stored anew, this user's cursor on the songs.
    void start()
    {
        dialogs->clear();
        ws.closeAll();
        sql("DELETE FROM tblSetSongs");
        sql("DELETE FROM tblSetlists");
        sql("DELETE FROM tblSongs");
        for (int key = 1; key <= 3; ++key)
            sql(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle) VALUES (%1, 'Song %1')").arg(key));
        sql("INSERT INTO tblSetlists (pksetid, setdesc, act_fk) VALUES (1, 'Gig', 1)");
        ASSERT_TRUE(gw::usetable(ws, "tblSongs"));
        gw::setbuff(ws, 5);
        songs = ws.cursor("tblSongs");
    }
    // Goes to the song with that key, as a window showing it would be.
    void show(int key)
    {
        ASSERT_TRUE(songs->locate([key](const gw::RowRef& r) { return r.value("pksongid").toInt() == key; }));
    }
    QStringList titles() { return column("SELECT pksongid || ':' || songtitle FROM tblSongs ORDER BY pksongid, songtitle"); }
    bool peer(const QStringList& args) { return ::peer(settingText, args); }

    gw::ScopedScriptedDialogs dialogs;
    gw::Workspace ws{"this user"};
    gw::Cursor* songs = nullptr;
};

// The newest song is deleted by another user, who then adds a song with its running-order
// entry: its new row must not take the deleted row's place.
TEST_P(OtherUsers, AnEditOfTheDeletedNewestRowNeverLandsOnTheRowAddedAfterIt)
{
    show(3);
    songs->setValue("songtitle", "My edit");
    ASSERT_TRUE(peer({"delete", "tblSongs", "pksongid", "3"}));
    ASSERT_TRUE(peer({"add", "tblSongs", "pksongid=4", "songtitle=Their new song"}));
    ASSERT_TRUE(peer({"add", "tblSetSongs", "pksetsonid=1", "fksetid=1", "fksongid=4", "norder=1"}));

    dialogs->answer(gw::MsgResult::Cancel);
    EXPECT_TRUE(gw::zorvupdate(ws, 0));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, kDeletedQuestion);
    EXPECT_EQ(dialogs->messages()[0].title, kDeletedTitle);
    EXPECT_EQ(dialogs->messages()[0].icon, gw::MsgIcon::Exclamation);
    EXPECT_EQ(dialogs->messages()[0].buttons, gw::MsgButtons::OkCancel);
    EXPECT_EQ(titles(), (QStringList{"1:Song 1", "2:Song 2", "4:Their new song"}));
    EXPECT_FALSE(songs->hasPendingChanges());
}

TEST_P(OtherUsers, ADeleteOfTheDeletedNewestRowNeverRemovesTheRowAddedAfterIt)
{
    show(3);
    songs->deleteRow();
    ASSERT_TRUE(peer({"delete", "tblSongs", "pksongid", "3"}));
    ASSERT_TRUE(peer({"add", "tblSongs", "pksongid=4", "songtitle=Their new song"}));
    ASSERT_TRUE(peer({"add", "tblSetSongs", "pksetsonid=1", "fksetid=1", "fksongid=4", "norder=1"}));

    EXPECT_TRUE(gw::zorvupdate(ws, 0)) << "both users deleted the row: nothing is left to do";
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(titles(), (QStringList{"1:Song 1", "2:Song 2", "4:Their new song"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSetSongs WHERE fksongid = 4"), 1) << "the delete rule never ran for 4";
    EXPECT_FALSE(songs->hasPendingChanges());
}

// A row that another process changed after this window showed it: the value read is what the
// user saw, not what the file held at the first keystroke.
TEST_P(OtherUsers, AChangeStoredWhileTheRowIsShownIsAConflict)
{
    show(2);
    const qint64 recno = songs->recno();
    (void)songs->value("lyrics_txt");  // the lyrics are on screen
    ASSERT_TRUE(peer({"set", "tblSongs", QString::number(recno), "songtitle", "Their title"}));
    ASSERT_TRUE(peer({"set", "tblSongs", QString::number(recno), "lyrics_txt", "Their lyrics"}));
    songs->setValue("songtitle", "My title");
    songs->setValue("lyrics_txt", "My lyrics");

    dialogs->answer(gw::MsgResult::Cancel);
    EXPECT_TRUE(gw::zorvupdate(ws, 0));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].title, "Problem Saving Record!");
    EXPECT_EQ(column("SELECT songtitle || '|' || lyrics_txt FROM tblSongs WHERE pksongid = 2"),
              QStringList{"Their title|Their lyrics"});
    EXPECT_EQ(songs->value("songtitle"), "Their title") << "Cancel shows what the file holds";
    EXPECT_EQ(songs->value("lyrics_txt"), "Their lyrics");
}

TEST_P(OtherUsers, ALongTextChangedUnseenMergesWithoutAQuestion)
{
    show(2);
    const qint64 recno = songs->recno();
    ASSERT_TRUE(peer({"set", "tblSongs", QString::number(recno), "lyrics_txt", "Their lyrics"}));
    songs->setValue("songtitle", "My title");
    EXPECT_TRUE(gw::zorvupdate(ws, 0));
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(column("SELECT songtitle || '|' || lyrics_txt FROM tblSongs WHERE pksongid = 2"),
              QStringList{"My title|Their lyrics"});
}

// What a save of this user's change or delete does after the other user deleted, changed or
// deleted and re-added the same song.
struct MergeCase {
    const char* name;
    QList<QStringList> other;      // the other user's steps (store_peer arguments; %R: the row's record number)
    bool thisDeletes;              // this user deletes the row (else changes its title)
    gw::MsgResult answer;          // the answer to a question, if one comes
    QStringList shown;             // the titles of the messages expected, in order
    bool saved;                    // zorvupdate's result
    QStringList stored;            // the songs afterwards
};

const QStringList kDelete{"delete", "tblSongs", "pksongid", "2"};
const QStringList kReAdd{"add", "tblSongs", "pksongid=2", "songtitle=Again"};

const MergeCase kMergeCases[] = {
    {"DeletedChangedOk", {kDelete}, false, gw::MsgResult::Ok, {kDeletedTitle}, true,
     {"1:Song 1", "2:Mine", "3:Song 3"}},
    {"DeletedChangedCancel", {kDelete}, false, gw::MsgResult::Cancel, {kDeletedTitle}, true, {"1:Song 1", "3:Song 3"}},
    {"DeletedDeleted", {kDelete}, true, gw::MsgResult::Ok, {}, true, {"1:Song 1", "3:Song 3"}},
    {"ChangedOtherFieldChanged", {{"set", "tblSongs", "%R", "artist", "Them"}}, false, gw::MsgResult::Ok, {}, true,
     {"1:Song 1", "2:Mine", "3:Song 3"}},
    {"ChangedSameFieldChangedOk", {{"set", "tblSongs", "%R", "songtitle", "Theirs"}}, false, gw::MsgResult::Ok,
     {"Problem Saving Record!"}, true, {"1:Song 1", "2:Mine", "3:Song 3"}},
    {"ChangedSameFieldChangedCancel", {{"set", "tblSongs", "%R", "songtitle", "Theirs"}}, false,
     gw::MsgResult::Cancel, {"Problem Saving Record!"}, true, {"1:Song 1", "2:Theirs", "3:Song 3"}},
    {"ChangedDeleted", {{"set", "tblSongs", "%R", "artist", "Them"}}, true, gw::MsgResult::Ok, {}, true,
     {"1:Song 1", "3:Song 3"}},
    // The re-added song is another row: this user's change never lands on it.
    {"ReAddedChangedCancel", {kDelete, kReAdd}, false, gw::MsgResult::Cancel, {kDeletedTitle}, true,
     {"1:Song 1", "2:Again", "3:Song 3"}},
    // Stored as a new row, this user's song would take the key of the re-added one: refused.
    {"ReAddedChangedOk", {kDelete, kReAdd}, false, gw::MsgResult::Ok, {kDeletedTitle, "Error"}, false,
     {"1:Song 1", "2:Again", "3:Song 3"}},
    {"ReAddedDeleted", {kDelete, kReAdd}, true, gw::MsgResult::Ok, {}, true, {"1:Song 1", "2:Again", "3:Song 3"}},
};

TEST_P(OtherUsers, ConflictsSettleAsTheTableSays)
{
    for (const MergeCase& c : kMergeCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        show(2);
        const QString recno = QString::number(songs->recno());
        if (c.thisDeletes)
            songs->deleteRow();
        else
            songs->setValue("songtitle", "Mine");
        for (QStringList step : c.other) {
            step.replaceInStrings("%R", recno);
            ASSERT_TRUE(peer(step));
        }
        dialogs->answer(c.answer);
        EXPECT_EQ(gw::zorvupdate(ws, 0), c.saved);
        QStringList shown;
        for (const gw::MessageRequest& m : dialogs->messages())
            shown.append(m.title);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(titles(), c.stored);
        EXPECT_EQ(songs->hasPendingChanges(), !c.saved) << "what was not stored stays in the buffer";
    }
}

GW_ON_BOTH_BACKENDS(OtherUsers);

} // namespace
