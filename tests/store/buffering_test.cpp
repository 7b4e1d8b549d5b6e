// Saving through zorvupdate: the mode rule, update conflicts settled field by field or by the
// user, refused writes, and the change test. The two-user cases run with the other user as a
// second workspace in this process and as a second process. Every case runs on both database
// engines.

#include "backendfixture.h"
#include "storetest.h"

#include "core/errors.h"
#include "core/rifailurelog.h"
#include "core/scripteddialogs.h"
#include "store/engine/buffering.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QProcess>

namespace {

using storetest::column;
using storetest::scalar;
using storetest::sql;

// Asked when both users gave the same field different values and the save concerns a single
// changed row. The tests compare the whole text, so a change in its wording must be made here as
// well.
const QString kMergedQuestion =
    "Another user also changed this record. Do you want to overwrite their changes (OK), or cancel your own "
    "changes (Cancel)?";
// Asked instead of the question above when further changed rows follow the one in conflict. The
// answer then covers the whole cursor, and the alias appears in capitals although it was opened as
// tblAct.
const QString kCursorQuestion =
    "Another user recently updated the cursor TBLACT. Do you want to Overwrite the other user's changes (OK), or "
    "Cancel your own changes (Cancel)?";

// Checks with EXPECT rather than ASSERT, so one wrong message reports every part that differs and
// not just the first.
void expectMessage(const gw::MessageRequest& m, const QString& text, const QString& title, gw::MsgIcon icon,
                   gw::MsgButtons buttons)
{
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.title, title);
    EXPECT_EQ(m.icon, icon);
    EXPECT_EQ(m.buttons, buttons);
}

// The other user of the data folder saves one field of one row of tblAct.
class OtherUser {
public:
    // The fixture destroys the other user through a pointer to this base, which needs the
    // destructor to be virtual.
    virtual ~OtherUser() = default;
    // Does nothing unless overridden: the second process has no state between saves, as each save
    // starts a new one.
    virtual void open() {}
    virtual bool save(qint64 recno, const QString& field, const QString& value) = 0;
};

// The other user inside this process: a Workspace of its own, with its own cursor and buffer,
// which saves through the same zorvupdate as the user under test.
class OtherWorkspace : public OtherUser {
public:
    // A failed ASSERT returns from open() alone. The failure reaches the test through the
    // ASSERT_NO_FATAL_FAILURE that the cases put around start().
    void open() override { ASSERT_TRUE(gw::usetable(ws, "tblAct")); }
    bool save(qint64 recno, const QString& field, const QString& value) override
    {
        // Mode 5 has to be set before the change is made, because zorvupdate saves nothing from a
        // table in another mode.
        gw::setbuff(ws, 5);
        gw::Cursor* c = ws.cursor("tblAct");
        // The chain stops at the first step that fails, so nothing is saved from a wrong row or
        // with the value missing.
        return c->go(recno) && c->setValue(field, value) && gw::zorvupdate(ws, 0);
    }
    gw::Workspace ws{"other user"};
};

// The other user as a real second process: each save starts store_peer, which makes the change on
// its own connection and ends. A server library has to be named to it by its setting, while the
// file is found through the data folder.
class OtherProcess : public OtherUser {
public:
    explicit OtherProcess(QString setting) : m_setting(std::move(setting)) {}
    bool save(qint64 recno, const QString& field, const QString& value) override
    {
        QStringList args{gw::g().datapath, "set", "tblAct", QString::number(recno), field, value};
        // The option goes ahead of the other arguments, whose order is folder, command, table,
        // record number, field and value.
        if (!m_setting.isEmpty())
            args = QStringList{"--database", m_setting} + args;
        QProcess p;
        p.start(gwtest::binDir() + "/store_peer", args);
        // A peer that does not finish within 30 seconds counts as a failed save; leaving the
        // function destroys p, which kills the process.
        if (!p.waitForFinished(30000))
            return false;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
        // The exit code is the peer's only answer: 0 means that the value was saved.
        return p.exitCode() == 0;
    }

private:
    QString m_setting;  // the DATABASE setting of a server library ("" for the file)
};

enum class Other { Workspace, Process };
constexpr Other kOthers[] = {Other::Workspace, Other::Process};
const char* nameOf(Other o)
{
    return o == Other::Workspace ? "the other user is a second workspace" : "the other user is a second process";
}

// Each case runs once with the other user in this process and once in a second process.
class TwoUsers : public storetest::BackendTest {
protected:
    // A case from the start: the act stored anew, this user's cursor on it.
    void start(Other kind)
    {
        // Both users' tables are closed before the rows are replaced, so no buffer or message of
        // the previous round reaches the new one. This matters because each test calls start()
        // twice, within one library.
        dialogs->clear();
        ws.closeAll();
        other.reset();
        sql("DELETE FROM tblAct");
        sql("INSERT INTO tblAct (act_nme, rpt_nme) VALUES ('Old name', 'rptOld')");
        if (kind == Other::Workspace)
            other = std::make_unique<OtherWorkspace>();
        else
            other = std::make_unique<OtherProcess>(settingText);
        other->open();
        ASSERT_TRUE(gw::usetable(ws, "tblAct"));
        gw::setbuff(ws, 5);
        // closeAll() has ended the previous round's cursor, so the pointer is fetched again every
        // time.
        acts = ws.cursor("tblAct");
        acts->first();
        // Read from the cursor rather than taken to be 1: in the second round the act is a new
        // row, added after the old one was deleted.
        recno = acts->recno();
    }
    // Reads the table by SQL, past the cursors' buffers. Each row becomes one text such as "Old
    // name|rptOld", so comparing with a list of one also checks that there is a single act.
    QStringList stored() { return column("SELECT act_nme || '|' || rpt_nme FROM tblAct"); }

    // Stands in for the user: it gives the answers queued beforehand and keeps each message shown
    // for the test to look at.
    gw::ScopedScriptedDialogs dialogs;
    gw::Workspace ws{"this user"};
    gw::Cursor* acts = nullptr;
    qint64 recno = 0;
    std::unique_ptr<OtherUser> other;
};

// Both start from "Old name|rptOld". The other user changes only the name and this one only the
// layout, so neither change is in the other's way and the stored row holds both.
TEST_P(TwoUsers, ANewNameAgainstANewLayoutMergesSilently)
{
    for (const Other kind : kOthers) {
        SCOPED_TRACE(nameOf(kind));
        ASSERT_NO_FATAL_FAILURE(start(kind));
        acts->setValue("rpt_nme", "rptMine");
        // The other user's save has to fall between this user's edit and this user's save; that
        // order is what makes the conflict.
        ASSERT_TRUE(other->save(recno, "act_nme", "Their name"));
        EXPECT_TRUE(gw::zorvupdate(ws, 0));
        EXPECT_TRUE(dialogs->messages().empty());
        EXPECT_EQ(stored(), QStringList{"Their name|rptMine"});
        // The merge works on the buffer as well: it now shows the other user's name, which this
        // user never typed.
        EXPECT_EQ(acts->value("act_nme"), "Their name");
        EXPECT_FALSE(acts->hasPendingChanges());
    }
}

TEST_P(TwoUsers, TwoDifferentNamesAskAndOkStoresTheSecond)
{
    for (const Other kind : kOthers) {
        SCOPED_TRACE(nameOf(kind));
        ASSERT_NO_FATAL_FAILURE(start(kind));
        acts->setValue("act_nme", "My name");
        ASSERT_TRUE(other->save(recno, "act_nme", "Their name"));
        // The answer is queued first because the question comes up inside the zorvupdate call,
        // which does not return until it is settled.
        dialogs->answer(gw::MsgResult::Ok);
        EXPECT_TRUE(gw::zorvupdate(ws, 0));
        ASSERT_EQ(dialogs->messages().size(), 1u);
        expectMessage(dialogs->messages()[0], kMergedQuestion, "Problem Saving Record!", gw::MsgIcon::Exclamation,
                      gw::MsgButtons::OkCancel);
        // Only the name was in dispute; the layout, which neither user touched, keeps its old
        // value.
        EXPECT_EQ(stored(), QStringList{"My name|rptOld"});
    }
}

TEST_P(TwoUsers, TwoDifferentNamesAskAndCancelDiscardsTheSecond)
{
    for (const Other kind : kOthers) {
        SCOPED_TRACE(nameOf(kind));
        ASSERT_NO_FATAL_FAILURE(start(kind));
        acts->setValue("act_nme", "My name");
        ASSERT_TRUE(other->save(recno, "act_nme", "Their name"));
        dialogs->answer(gw::MsgResult::Cancel);
        EXPECT_TRUE(gw::zorvupdate(ws, 0)) << "a settled conflict is a success for the caller";
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages()[0].title, "Problem Saving Record!");
        EXPECT_EQ(stored(), QStringList{"Their name|rptOld"});
        EXPECT_FALSE(acts->hasPendingChanges());
        // Cancelling also brings the buffer up to date, so this user goes on from the other user's
        // name and not from the old one.
        EXPECT_EQ(acts->value("act_nme"), "Their name");
    }
}

// The row did change under this user, but the stored value already equals the one typed. There is
// nothing to choose between, so no question is asked.
TEST_P(TwoUsers, TheSameValueAsksNothing)
{
    for (const Other kind : kOthers) {
        SCOPED_TRACE(nameOf(kind));
        ASSERT_NO_FATAL_FAILURE(start(kind));
        acts->setValue("act_nme", "Same name");
        ASSERT_TRUE(other->save(recno, "act_nme", "Same name"));
        EXPECT_TRUE(gw::zorvupdate(ws, 0));
        EXPECT_TRUE(dialogs->messages().empty());
        EXPECT_EQ(stored(), QStringList{"Same name|rptOld"});
    }
}

// With the loop over kOthers inside each case, this gives four combinations per case: two engines
// times two kinds of other user.
GW_ON_BOTH_BACKENDS(TwoUsers);

// Cases that need no separate other user: where somebody else's change is called for, it is
// written straight into the table by SQL, behind the open cursor.
class SaveTest : public storetest::BackendTest {
protected:
    gw::ScopedScriptedDialogs dialogs;
    gw::Workspace ws{"test"};
};

TEST_P(SaveTest, EveryRowOfTheMergeTable)
{
    // The description is the field of each case. In every case the other user also changes the
    // media folder (which this user leaves alone: taken over silently) and this user the notes
    // (which the other user leaves alone: kept), so every save meets a conflict.
    struct Case {
        const char* name;
        const char* theirs;  // the other user's description; nullptr: not changed
        const char* mine;    // this user's description; nullptr: not changed
        // The answer is queued only when asks is true, so the rows that ask nothing can leave it
        // as {}.
        bool asks;
        gw::MsgResult answer;
        const char* stored;  // description stored afterwards
        const char* notes;   // notes stored afterwards
    };
    const Case cases[] = {
        {"other changed it, this user did not: the file value is taken", "Theirs", nullptr, false, {}, "Theirs",
         "my notes"},
        {"other did not change it, this user did: nothing to merge", nullptr, "Mine", false, {}, "Mine", "my notes"},
        {"neither changed it: nothing to merge", nullptr, nullptr, false, {}, "Old", "my notes"},
        {"both changed it the same way: nothing to merge", "Both", "Both", false, {}, "Both", "my notes"},
        {"both changed it differently, OK: this user's value wins", "Theirs", "Mine", true, gw::MsgResult::Ok, "Mine",
         "my notes"},
        {"both changed it differently, Cancel: this user's changes go", "Theirs", "Mine", true, gw::MsgResult::Cancel,
         "Theirs", "old notes"},
    };
    // Compare the last two rows. OK stores "Mine|my notes|/theirs": only the fields this user
    // changed are written, and the other user's folder survives. Cancel stores "Theirs|old
    // notes|/theirs": all of this user's changes go, even the notes that nobody else had touched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        ws.closeAll();
        sql("DELETE FROM tblSetlists");
        sql("INSERT INTO tblSetlists (pksetid, setdesc, act_fk, set_txt, media_val) "
            "VALUES (1, 'Old', 1, 'old notes', '/old')");
        // The cursor reads the row before the SQL update below, so its idea of the old values is
        // 'Old', 'old notes' and '/old', against which both sides' changes are measured.
        ASSERT_TRUE(gw::usetable(ws, "tblSetlists"));
        gw::setbuff(ws, 5);
        gw::Cursor* sets = ws.cursor("tblSetlists");
        sets->first();
        sets->setValue("set_txt", "my notes");
        if (c.mine)
            sets->setValue("setdesc", c.mine);
        // For "Theirs" the statement also gets ", setdesc = 'Theirs'"; for nullptr the place is
        // filled with nothing and only the media folder changes.
        sql(QString("UPDATE tblSetlists SET media_val = '/theirs'%1")
                .arg(c.theirs ? QString(", setdesc = '%1'").arg(c.theirs) : QString()));
        if (c.asks)
            dialogs->answer(c.answer);

        EXPECT_TRUE(gw::zorvupdate(ws, 0));
        if (c.asks) {
            ASSERT_EQ(dialogs->messages().size(), 1u);
            expectMessage(dialogs->messages()[0], kMergedQuestion, "Problem Saving Record!",
                          gw::MsgIcon::Exclamation, gw::MsgButtons::OkCancel);
        } else {
            EXPECT_TRUE(dialogs->messages().empty());
        }
        EXPECT_EQ(column("SELECT setdesc || '|' || set_txt || '|' || media_val FROM tblSetlists"),
                  QStringList{QString("%1|%2|/theirs").arg(c.stored, c.notes)});
        EXPECT_FALSE(sets->hasPendingChanges());
        EXPECT_EQ(sets->value("setdesc"), c.stored) << "the buffer shows what was stored";
        EXPECT_EQ(sets->value("media_val"), "/theirs");
    }
}

// Row 1 is in conflict and row 2 has a change of its own, yet one question covers both. OK stores
// both of this user's names; Cancel drops both, so row 2 falls back to 'Two' although nobody else
// had changed it.
TEST_P(SaveTest, AConflictWithChangedRowsFollowingAsksAboutTheCursor)
{
    for (const gw::MsgResult answer : {gw::MsgResult::Ok, gw::MsgResult::Cancel}) {
        SCOPED_TRACE(gw::toString(answer).toStdString());
        dialogs->clear();
        ws.closeAll();
        sql("DELETE FROM tblAct");
        sql("INSERT INTO tblAct (act_pk, act_nme) VALUES (1, 'One'), (2, 'Two')");
        ASSERT_TRUE(gw::usetable(ws, "tblAct"));
        gw::setbuff(ws, 5);
        gw::Cursor* acts = ws.cursor("tblAct");
        acts->go(1);
        acts->setValue("act_nme", "One mine");
        acts->go(2);
        acts->setValue("act_nme", "Two mine");
        // Changes only row 1, while the cursor stands on row 2: the conflict lies in a row other
        // than the current one.
        sql("UPDATE tblAct SET act_nme = 'One theirs' WHERE act_pk = 1");
        dialogs->answer(answer);

        // The second argument is left at its default here, and one call saves both changed rows;
        // the single-row cases pass 0.
        EXPECT_TRUE(gw::zorvupdate(ws));
        ASSERT_EQ(dialogs->messages().size(), 1u);
        expectMessage(dialogs->messages()[0], kCursorQuestion, "An Update Conflict Has Occurred",
                      gw::MsgIcon::Exclamation, gw::MsgButtons::OkCancel);
        EXPECT_EQ(column("SELECT act_nme FROM tblAct ORDER BY act_pk"),
                  answer == gw::MsgResult::Ok ? (QStringList{"One mine", "Two mine"})
                                              : (QStringList{"One theirs", "Two"}));
        EXPECT_FALSE(acts->hasPendingChanges());
    }
}

// A table opens in mode 1, and only mode 5 can be saved from. A save in mode 3 answers false,
// switches the table to 5 and loses the pending edit, so the caller has to make the change again
// before a second save can succeed.
TEST_P(SaveTest, ASaveOfATableNotInMode5SwitchesItAndSavesNothing)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Band')");
    ASSERT_TRUE(gw::usetable(ws, "tblAct"));
    ASSERT_EQ(gw::getbuff(ws), 1);
    gw::Cursor* acts = ws.cursor("tblAct");
    acts->first();
    gw::setbuff(ws, 3);
    // In mode 3 the value goes to the row's buffer and not to the table, which is why 'Band' is
    // still stored further down.
    acts->setValue("act_nme", "Row buffered");
    EXPECT_FALSE(gw::zorvupdate(ws, 0));
    EXPECT_EQ(gw::getbuff(ws), 5);
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{"Band"}) << "nothing was saved";
    EXPECT_EQ(acts->value("act_nme"), "Band") << "the switch discarded the row buffer";

    acts->setValue("act_nme", "Table buffered");
    EXPECT_TRUE(gw::zorvupdate(ws, 0));
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{"Table buffered"});
    EXPECT_TRUE(dialogs->messages().empty());

    EXPECT_TRUE(gw::zorvupdate(ws, 0, false, "notopen")) << "an alias that is not open has nothing to save";
}

TEST_P(SaveTest, ADeleteRefusedByTheDatabaseIsLoggedShownAndKept)
{
    // The act gets key 1 from the database, as the first act of a new library, and the song's
    // act_fk below relies on that.
    sql("INSERT INTO tblAct (act_nme) VALUES ('Guarded')");
    sql("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (1, 'Guarded song', 1)");
    // A rule that refuses the cascade's delete of the act's song.
    if (onServer()) {
        // PostgreSQL triggers call a function, so one is made first; the $f$ quotes let its body
        // contain plain single quotes. SQLite takes the body within the trigger itself.
        sql("CREATE FUNCTION keep_songs() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION "
            "'songs are kept'; END $f$");
        sql("CREATE TRIGGER keep_songs BEFORE DELETE ON tblSongs FOR EACH ROW EXECUTE FUNCTION keep_songs()");
    } else {
        sql("CREATE TRIGGER keep_songs BEFORE DELETE ON tblSongs BEGIN SELECT RAISE(ABORT, 'songs are kept'); END");
    }
    // Counts the calls of the general error routine, which must stay out of a refusal that
    // zorvupdate reports itself.
    int routineCalls = 0;
    gw::setErrorRoutine([&routineCalls](const gw::ErrorInfo&) {
        ++routineCalls;
        return gw::ErrorAction::Continue;
    });

    ASSERT_TRUE(gw::usetable(ws, "tblAct"));
    gw::setbuff(ws, 5);
    gw::Cursor* acts = ws.cursor("tblAct");
    acts->first();
    acts->deleteRow();
    // A refused write answers false, unlike a conflict settled by the user, which answers true
    // even when the user cancels.
    EXPECT_FALSE(gw::zorvupdate(ws, 0));

    ASSERT_EQ(dialogs->messages().size(), 1u);
    expectMessage(dialogs->messages()[0],
                  "This operation could not be completed due to Database Integrity constraints.", "Error",
                  gw::MsgIcon::Stop, gw::MsgButtons::Ok);
    const QString log = QString::fromUtf8(gwtest::readAll(gw::riFailuresLogPath()));
    EXPECT_EQ(log.count("******** Failure occurred on "), 1);
    EXPECT_TRUE(log.contains(" to Alias: TBLACT ********")) << log.toStdString();
    // The refusal came from the song, in the middle of the cascade, yet the act is still there
    // too: the delete is undone as a whole.
    EXPECT_EQ(scalar("SELECT count(*) FROM tblAct"), 1) << "the act is kept";
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs"), 1);
    EXPECT_TRUE(acts->isDeleted()) << "the deletion stays in the buffer for the caller to revert";
    EXPECT_EQ(routineCalls, 0) << "the refusal is the routine's own failure, not the error handler's";
    ASSERT_TRUE(gw::errorRoutineInstalled()) << "the error routine is still in effect";
    // Raising an error by hand shows that the routine in effect is still the one set above and not
    // merely some routine: its own count goes from 0 to 1.
    gw::raiseError(gw::ErrorInfo{});
    EXPECT_EQ(routineCalls, 1);
    // The routine refers to the local routineCalls, so it is taken out before that variable ends
    // with the test.
    gw::setErrorRoutine({});
}

// Walks through the conditions in turn: the alias must be open and buffered, and its current row
// must hold an edit or a deletion. When any of these is missing the answer is false, with no error
// raised.
TEST_P(SaveTest, AnythingHasChangedLooksAtTheCurrentRowOfABufferedAlias)
{
    EXPECT_FALSE(gw::AnythingHasChanged(ws, "tblSongs")) << "not open";
    ASSERT_TRUE(gw::usetable(ws, "tblSongs"));
    gw::Cursor* songs = ws.cursor("tblSongs");
    songs->append({{"pksongid", 1}});
    EXPECT_FALSE(gw::AnythingHasChanged(ws)) << "not buffered";
    gw::setbuff(ws, 5);
    // The values given to append() do not count as changes, so a new row stays unchanged until
    // setValue is called on it.
    songs->append({{"pksongid", 2}});
    EXPECT_FALSE(gw::AnythingHasChanged(ws)) << "a new, untouched row";
    songs->setValue("songtitle", "T");
    EXPECT_TRUE(gw::AnythingHasChanged(ws)) << "after typing into one field";
    // Row 2 still holds its typed title; moving to the untouched row 1 is enough to turn the
    // answer to false.
    songs->go(1);
    EXPECT_FALSE(gw::AnythingHasChanged(ws)) << "only the current row counts";
    songs->deleteRow();
    EXPECT_TRUE(gw::AnythingHasChanged(ws));
}

GW_ON_BOTH_BACKENDS(SaveTest);

} // namespace
