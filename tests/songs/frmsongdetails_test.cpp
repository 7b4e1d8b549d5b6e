// The song details window over a caller that holds its tables as the set list window does: the
// title as the one mandatory field, Save, OK, Cancel and the navigator with their questions and
// plChangesMade, a save that meets another user's change or a refusal, opening by name, the act
// list and the accessible names of every control.

#include "songdetailstest.h"

#include "core/globals.h"
#include "libs/cmdbase.h"
#include "libs/cntnav.h"
#include "core/windowregistry.h"
#include "libs/doform.h"
#include "libs/messages.h"
#include "libs/gengrid.h"
#include "songs/songsetlists.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace songstest;
using gw::MsgButtons;
using gw::MsgIcon;
using gw::MsgResult;

namespace {

// Each case builds on a library of three songs, places a caller's songs cursor and opens the
// window over it. It then compares three places: the controls of the window, the caller's buffered
// songs cursor, and the table itself read by SQL. An edit shows in the first two at once and in
// the table only after a save. Answers to questions are queued with dialogs->answer before the
// click that raises them, and dialogs->messages() accumulates until dialogs->clear().
class SongDetails : public SongDetailsTest {
protected:
    void SetUp() override
    {
        SongDetailsTest::SetUp();
        addSongs({{"Autumn Leaves", "Joseph Kosma"}, {"Blue Bossa", "Kenny Dorham"}, {"Caravan", "Juan Tizol"}});
        // The counter has to agree with the songs just inserted, which the cases address by keys 1
        // to 3. With 3 as the last key used, the next song added gets 4.
        sql("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 3)");
    }

    // Types into the box as a user does: the focus in it, the text replaced.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        // Delete is needed for the empty text: keyClicks with an empty string sends no key, so
        // without it the selected old title would stay in the box.
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    static QStringList stored(const QString& query, const QVariantList& values = {})
    {
        return column(query, values);
    }
};

void expectTitleRequired(const gw::MessageRequest& m)
{
    gwtest::expectMessage(m, "Please enter a Song Title.", "Required Field", MsgIcon::Information, MsgButtons::Ok);
}

// How a case reaches the save.
enum class Way { Save, Ok, CancelYes, NavigatorYes };
const char* name(Way w)
{
    // There is no default branch, so a compiler with enum warnings on can point out a Way that was
    // added without a name.
    switch (w) {
    case Way::Save: return "Save";
    case Way::Ok: return "OK";
    case Way::CancelYes: return "Cancel, Yes";
    case Way::NavigatorYes: return "Navigator, Yes";
    }
    return "";
}

// Drives the window by one of the four routes. Both routes that ask get their Yes queued before
// the click, because the question comes up during the click. Save and OK queue nothing, so a
// question there would find no answer prepared by this function.
void press(gw::frmsongdetails& w, Way way, gw::ScriptedDialogs& dialogs)
{
    switch (way) {
    case Way::Save: w.cmdSave()->click(); break;
    case Way::Ok: w.cmdOk()->click(); break;
    case Way::CancelYes:
        dialogs.answer(MsgResult::Yes);
        w.cmdCancel()->click();
        break;
    case Way::NavigatorYes:
        dialogs.answer(MsgResult::Yes);
        w.navigator()->cmdnext()->click();
        break;
    }
}

} // namespace

TEST_F(SongDetails, AnEmptyTitleBlocksSaveOkAndTheYesOfBothQuestions)
{
    // Four routes with two kinds of song make eight runs over one database. None of them may store
    // anything, so the later runs still find "Blue Bossa" under key 2.
    for (Way way : {Way::Save, Way::Ok, Way::CancelYes, Way::NavigatorYes}) {
        for (bool fresh : {true, false}) {
            SCOPED_TRACE(std::string(name(way)) + (fresh ? ", new song" : ", stored song"));
            // The message count is checked in each run, so messages of the run before must not be
            // carried along.
            dialogs->clear();
            DetailsCaller caller;
            // Key 2 is "Blue Bossa". For a new song the value is replaced by the key that add()
            // hands out, so the checks below can use one variable for both kinds.
            qint64 key = 2;
            if (fresh)
                key = caller.add();
            else
                ASSERT_TRUE(caller.position(key));
            auto w = openDetails(caller);
            // A stored song whose title the user empties; a new one typed into elsewhere.
            if (fresh)
                type(qobject_cast<QLineEdit*>(w->findChild<QWidget*>("txtartist")), "Somebody");
            else
                type(qobject_cast<QLineEdit*>(w->titlebox()), "");
            // Page 2 is not the page the window opens on. Moving there first lets the later check
            // show that a refused save leaves the page alone.
            w->pageframe()->setCurrentIndex(2);
            press(*w, way, *dialogs);
            gwtest::settle();
            const auto shown = dialogs->messages();
            // The Yes routes show two messages, the question and then the title notice. Save and
            // OK show the notice alone. It is the last message either way, so back() fits all
            // four.
            ASSERT_EQ(shown.size(), way == Way::CancelYes || way == Way::NavigatorYes ? 2u : 1u);
            expectTitleRequired(shown.back());
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->plChangesMade());
            // Nothing committed, edits kept, the window where it was.
            EXPECT_EQ(stored("SELECT songtitle FROM tblSongs WHERE pksongid = ?", {key}),
                      fresh ? QStringList{} : QStringList{"Blue Bossa"});
            // This matters most for the navigator: its Yes must not move to the next song when the
            // save was refused.
            EXPECT_EQ(caller.songs()->value("pksongid").toLongLong(), key);
            EXPECT_TRUE(caller.songs()->currentRowPending());
            EXPECT_EQ(w->pageframe()->currentIndex(), 2);
            // The refused edit is still pending in the caller's buffer. It is dropped there before
            // the window closes and the next run sets up a caller of its own.
            caller.songs()->revertAll();
            w->close();
        }
    }
}

TEST_F(SongDetails, SaveAndOkSetPlChangesMadeAndTheYesOfAQuestionDoesNot)
{
    struct Case {
        Way way;
        bool changesMade;
        bool open;
        qint64 current;  // the song shown afterwards
    };
    // The columns are the route, plChangesMade, whether the window stays open, and the song shown
    // at the end. In the last row a Yes at the navigator stores song 1 and moves on to song 2,
    // since "Blue Bossa" follows "Autumn Leaves" in title order.
    const Case cases[] = {{Way::Save, true, true, 1},
                          {Way::Ok, true, false, 1},
                          {Way::CancelYes, false, false, 1},
                          {Way::NavigatorYes, false, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.way));
        // Each run stores "Kosma" as the artist. The old value is put back first, so that typing
        // "Kosma" is a real change in every run and the two asking routes have something to ask
        // about.
        sql("UPDATE tblSongs SET artist = 'Joseph Kosma' WHERE pksongid = 1");
        dialogs->clear();
        DetailsCaller caller;
        ASSERT_TRUE(caller.position(1));
        auto w = openDetails(caller);
        type(qobject_cast<QLineEdit*>(w->findChild<QWidget*>("txtartist")), "Kosma");
        press(*w, c.way, *dialogs);
        gwtest::settle();
        // OK and Cancel have closed the window by now, but w still owns the object, so its flag
        // can be read after the close.
        EXPECT_EQ(w->plChangesMade(), c.changesMade);
        EXPECT_EQ(w->isVisible(), c.open);
        EXPECT_EQ(stored("SELECT artist FROM tblSongs WHERE pksongid = 1"), QStringList{"Kosma"});
        EXPECT_EQ(caller.songs()->value("pksongid").toLongLong(), c.current);
        // Asks about the whole buffer, not just the current row, so it also holds after the
        // navigator has left the saved song.
        EXPECT_FALSE(caller.songs()->hasPendingChanges());
        // The two questions differ by one word: the navigator asks about saving "first", because a
        // move follows the answer. Save and OK must show no message at all when the save succeeds.
        if (c.way == Way::CancelYes || c.way == Way::NavigatorYes) {
            ASSERT_EQ(dialogs->messages().size(), 1u);
            gwtest::expectMessage(dialogs->messages()[0],
                                  c.way == Way::CancelYes ? "Do you want to save changes?"
                                                          : "Do you want to save changes first?",
                                  "Save Changes", MsgIcon::Question, MsgButtons::YesNoCancel);
        } else {
            EXPECT_TRUE(dialogs->messages().empty());
        }
        w->close();
    }
}

TEST_F(SongDetails, CancelOnAFreshSongAsksEvenUntouchedAndNoRemovesIt)
{
    DetailsCaller caller;
    const qint64 key = caller.add(0);
    // SetUp left the key counter at 3, so the added song is number 4. The search for key 4 further
    // down relies on this.
    EXPECT_EQ(key, 4);
    auto w = openDetails(caller);
    EXPECT_EQ(w->pageframe()->currentIndex(), 0);
    EXPECT_TRUE(w->titlebox()->hasFocus());

    // Cancel on the question: the window stays with the new song.
    dialogs->answer(MsgResult::Cancel);
    w->cmdCancel()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    gwtest::expectMessage(dialogs->messages()[0], "Do you want to save changes?", "Save Changes", MsgIcon::Question,
                          MsgButtons::YesNoCancel);
    EXPECT_TRUE(w->isVisible());
    // The row must still count as an appended one; otherwise the second Cancel below would not be
    // tested on a new song.
    EXPECT_TRUE(caller.songs()->isAdded());

    // No: the new song is gone from the caller's buffer and was never stored.
    dialogs->answer(MsgResult::No);
    w->cmdCancel()->click();
    gwtest::settle();
    // The messages were not cleared in between, so a total of two means that the second click
    // asked exactly once.
    EXPECT_EQ(dialogs->messages().size(), 2u);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->plChangesMade());
    EXPECT_FALSE(caller.songs()->hasPendingChanges());
    // A missing pending change alone would not prove the removal, so the buffer is searched for
    // key 4 as well. The count after it covers the table.
    EXPECT_FALSE(caller.songs()->locate([](const gw::RowRef& r) { return r.value("pksongid").toLongLong() == 4; }));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM tblSongs"), QStringList{"3"});
}

TEST_F(SongDetails, CancelWithoutChangesClosesWithoutAsking)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(3));
    auto w = openDetails(caller);
    w->cmdCancel()->click();
    gwtest::settle();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_FALSE(w->isVisible());
    // The window works on the caller's own cursor, so closing it must leave that cursor on the
    // song it was opened for.
    EXPECT_EQ(caller.songs()->value("pksongid").toLongLong(), 3);
}

TEST_F(SongDetails, NavigatorNoDiscardsOnlyThatSongAndAlwaysLandsOnGeneralInfo)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    // Another song of the buffer has a pending change of the caller's own.
    ASSERT_TRUE(caller.position(3));
    // This edit on song 3 is a bystander. If the No at song 1 reverted the whole buffer instead of
    // one row, "Fast" would be gone at the check further down.
    caller.songs()->setValue("tempo", "Fast");
    // The window shows the song the caller's cursor stands on, so the cursor goes back to song 1
    // before it opens.
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    EXPECT_EQ(w->navigator()->cmdnext()->toolTip(), "Move to the next Song");
    type(qobject_cast<QLineEdit*>(w->titlebox()), "Autumn Leaves (edited)");
    // Leaves the first page, so that the return to page 0 after the move can be seen.
    w->pageframe()->setCurrentIndex(3);
    dialogs->answer(MsgResult::No);
    w->navigator()->cmdnext()->click();
    gwtest::settle();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(caller.songs()->value("pksongid").toLongLong(), 2);
    EXPECT_EQ(w->pageframe()->currentIndex(), 0);
    EXPECT_EQ(w->titlebox()->text(), "Blue Bossa");
    EXPECT_TRUE(w->titlebox()->hasFocus());
    // Looks at song 1 in the buffer rather than in the table: the table never held the edited
    // title, so only the buffer can show that the edit was reverted.
    ASSERT_TRUE(caller.songs()->locate([](const gw::RowRef& r) { return r.value("pksongid").toLongLong() == 1; }));
    EXPECT_EQ(caller.songs()->value("songtitle").toString(), "Autumn Leaves");
    ASSERT_TRUE(caller.songs()->locate([](const gw::RowRef& r) { return r.value("pksongid").toLongLong() == 3; }));
    EXPECT_EQ(caller.songs()->value("tempo").toString(), "Fast");

    // Cancel on the question moves nothing.
    ASSERT_TRUE(caller.position(2));
    // The checks above moved the shared cursor without the window taking part. After it is back on
    // song 2 the form is refreshed, so that the typing below starts from what the cursor holds.
    w->refreshform();
    type(qobject_cast<QLineEdit*>(w->titlebox()), "Blue Bossa (edited)");
    dialogs->answer(MsgResult::Cancel);
    w->navigator()->cmdnext()->click();
    EXPECT_EQ(caller.songs()->value("pksongid").toLongLong(), 2);
    EXPECT_EQ(caller.songs()->value("songtitle").toString(), "Blue Bossa (edited)");
    // Drops the edit on song 2 and also the caller's own change to song 3, which has been pending
    // since the start.
    caller.songs()->revertAll();
    w->close();
}

TEST_F(SongDetails, FieldsShowAndEditTheCallersBufferWithTheirLimits)
{
    // The acts are added out of alphabetical order, so the list expected below can only come from
    // sorting by name, not from the order of insertion.
    const int act = addAct("The Quartet");
    addAct("Acoustic Duo");
    DetailsCaller caller;
    const qint64 key = caller.add(act);
    auto w = openDetails(caller);
    auto box = [&](const char* n) { return qobject_cast<QLineEdit*>(w->findChild<QWidget*>(n)); };
    EXPECT_EQ(box("txtsongtitle")->maxLength(), 50);
    EXPECT_EQ(box("txtartist")->maxLength(), 25);
    EXPECT_EQ(box("txtalbum")->maxLength(), 35);
    // The act list: "All Acts" first, then the acts by name; the new song's act chosen.
    QStringList acts;
    for (int i = 0; i < w->actbox()->count(); ++i)
        acts << w->actbox()->itemText(i);
    EXPECT_EQ(acts, (QStringList{"All Acts", "Acoustic Duo", "The Quartet"}));
    EXPECT_EQ(w->actbox()->currentText(), "The Quartet");
    auto* active = w->findChild<QCheckBox*>("chkisactive");
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(w->findChild<QCheckBox*>("chkplace_flg")->toolTip(),
              "A Placeholder provides cues to the performer. Examples might might include \"Change Guitars\",  "
              "\"Speak to Audience\", \"15-minute Break\", or \"Introduce Band Members\"");

    // Sixty characters are typed and fifty arrive. The buffer is read without leaving the box, so
    // the edit has to get there while typing.
    type(box("txtsongtitle"), QString(60, QLatin1Char('x')));
    EXPECT_EQ(caller.songs()->value("songtitle").toString(), QString(50, QLatin1Char('x')));
    // The letters are rejected and the box is full after four digits: from 1, 9, a, 7, x, 6, 4 it
    // keeps 1976 and drops the last 4.
    type(box("txtreleaseyr"), "19a7x64");
    EXPECT_EQ(caller.songs()->value("releaseyr").toString(), "1976");
    type(box("txtsonglength"), "345");
    // Tab leaves the box before the value is read. The digits 345 then stand as minutes and
    // seconds, with a leading zero: 03:45.
    QTest::keyClick(box("txtsonglength"), Qt::Key_Tab);
    EXPECT_EQ(caller.songs()->value("songlength").toString(), "03:45");
    w->actbox()->setFocus();
    w->actbox()->setCurrentIndex(0);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to act like a pick from the list.
    emit w->actbox()->activated(0);
    // The entry "All Acts" is held as act key 0, not as an empty value.
    EXPECT_EQ(caller.songs()->value("act_fk").toLongLong(), 0);
    active->click();
    EXPECT_FALSE(caller.songs()->value("isactive").toBool());
    w->cmdOk()->click();
    gwtest::settle();
    // Joining the fields checks the stored row in one comparison. In SQL a NULL operand makes the
    // whole || expression NULL, so a field left without a value would fail the match too.
    EXPECT_EQ(stored("SELECT songtitle || '|' || releaseyr || '|' || songlength || '|' || act_fk || '|' || isactive "
                     "FROM tblSongs WHERE pksongid = ?",
                     {key}),
              QStringList{QString(50, QLatin1Char('x')) + "|1976|03:45|0|0"});
}

TEST_F(SongDetails, TheYearBoxSelectsOnEntryAndAnEmptyOneTakesTheCaretAtItsStart)
{
    sql("UPDATE tblSongs SET releaseyr = '1959' WHERE pksongid = 1");
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    auto* year = qobject_cast<QLineEdit*>(w->findChild<QWidget*>("txtreleaseyr"));
    // The focus reason stands for entry by keyboard; entry by mouse is tried below on the emptied
    // box.
    year->setFocus(Qt::TabFocusReason);
    gwtest::settle();
    EXPECT_EQ(year->selectedText(), "1959");
    // The focus must leave the year box first, so that the click further down enters it anew.
    w->titlebox()->setFocus();
    year->setText(QString());
    // The click lands four pixels from the right edge, far from the start where the caret is
    // expected.
    QTest::mouseClick(year, Qt::LeftButton, {}, QPoint(year->width() - 4, year->height() / 2));
    EXPECT_EQ(year->cursorPosition(), 0);
    w->close();
}

TEST_F(SongDetails, OpenedByNameOverTheCallerAsTheSetListWindowOpensIt)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(2));
    // openform below knows the window only by this name, so the name has to be registered.
    ASSERT_TRUE(gw::hasWindow("frmsongdetails"));
    bool changed = false;
    QString caption;
    // The work inside the window is arranged before openform is called, because the modal window
    // has to be operated while that call is still running. The click on OK at the end closes it
    // and lets the call return.
    whileModal([&](QWidget& modal) {
        auto* w = qobject_cast<gw::frmsongdetails*>(&modal);
        ASSERT_NE(w, nullptr);
        caption = w->windowTitle();
        // Compares addresses: the window must use the caller's workspace itself, so that its edits
        // land in the caller's buffer.
        EXPECT_EQ(&w->dataworkspace(), &caller.ws());
        EXPECT_EQ(w->titlebox()->text(), "Blue Bossa");
        type(qobject_cast<QLineEdit*>(w->titlebox()), "Blue Bossa Nova");
        w->cmdOk()->click();
    });
    // The last argument receives the form as a plain QWidget, so the flag is read as a Qt property
    // by its name. That ties the property name to callers which do not know the window's class.
    EXPECT_TRUE(gw::openform("frmsongdetails", caller.widget(), {},
                             [&](QWidget* form) { changed = form->property("plChangesMade").toBool(); }));
    EXPECT_EQ(caption, "Song Details");
    EXPECT_TRUE(changed);
    EXPECT_EQ(stored("SELECT songtitle FROM tblSongs WHERE pksongid = 2"), QStringList{"Blue Bossa Nova"});
    EXPECT_EQ(caller.songs()->value("pksongid").toLongLong(), 2);
}

TEST_F(SongDetails, TheCloseBoxAsksNothingAndDiscardsTheEdits)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    type(qobject_cast<QLineEdit*>(w->titlebox()), "Changed");
    w->close();
    EXPECT_TRUE(dialogs->shown().empty());
    // The edits lived in the caller's buffer, which outlasts the window. Were they left pending
    // there, a later save by the caller could still store "Changed".
    EXPECT_FALSE(caller.songs()->hasPendingChanges());
    EXPECT_EQ(stored("SELECT songtitle FROM tblSongs WHERE pksongid = 1"), QStringList{"Autumn Leaves"});
}

TEST_F(SongDetails, ASaveThatMeetsAnotherUsersChangeIsSettledWithTheUser)
{
    struct Case {
        MsgResult answer;
        const char* storedTitle;
        bool changesMade;
    };
    // OK overwrites the other user's title with "Mine". Cancel gives up "Mine" and takes over
    // "Theirs", yet plChangesMade is true there as well, although nothing typed in this window was
    // stored.
    const Case cases[] = {{MsgResult::Ok, "Mine", true}, {MsgResult::Cancel, "Theirs", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(gw::toString(c.answer).toStdString());
        // The run before leaves another title in the row, so it is reset before the new caller
        // reads it.
        sql("UPDATE tblSongs SET songtitle = 'Caravan' WHERE pksongid = 3");
        dialogs->clear();
        // The order makes the conflict: the caller reads "Caravan", the user types "Mine", and
        // only then does the row change by direct SQL behind the buffer. Were the row changed
        // first, the caller would simply load "Theirs".
        DetailsCaller caller;
        ASSERT_TRUE(caller.position(3));
        auto w = openDetails(caller);
        type(qobject_cast<QLineEdit*>(w->titlebox()), "Mine");
        // Another user stores the same song meanwhile.
        sql("UPDATE tblSongs SET songtitle = 'Theirs' WHERE pksongid = 3");
        dialogs->answer(c.answer);
        w->cmdSave()->click();
        gwtest::settle();
        ASSERT_EQ(dialogs->messages().size(), 1u);
        gwtest::expectMessage(dialogs->messages()[0],
                              "Another user also changed this record. Do you want to overwrite their changes (OK), "
                              "or cancel your own changes (Cancel)?",
                              "Problem Saving Record!", MsgIcon::Exclamation, MsgButtons::OkCancel);
        EXPECT_EQ(stored("SELECT songtitle FROM tblSongs WHERE pksongid = 3"), QStringList{c.storedTitle});
        EXPECT_EQ(w->plChangesMade(), c.changesMade);
        EXPECT_TRUE(w->isVisible());
        // The window shows what is stored now.
        EXPECT_EQ(w->titlebox()->text(), c.storedTitle);
        w->close();
    }
}

TEST_F(SongDetails, ASaveTheDatabaseRefusesSaysSoAndKeepsTheWindowWithTheEdits)
{
    // The trigger aborts every UPDATE of tblSongs, so the refusal comes from the database and not
    // from a check in the window. The setup of this case needs no later update of the table, so
    // nothing else runs into it.
    sql("CREATE TRIGGER refuse_song BEFORE UPDATE ON tblSongs BEGIN SELECT RAISE(ABORT, 'refused'); END");
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    type(qobject_cast<QLineEdit*>(w->titlebox()), "Refused");
    // Both routes use the same window and the same edit. Since the refused OK has to keep the
    // edit, the Save after it tries to store it again.
    for (Way way : {Way::Ok, Way::Save}) {
        SCOPED_TRACE(name(way));
        dialogs->clear();
        press(*w, way, *dialogs);
        gwtest::settle();
        const auto shown = dialogs->messages();
        // Only the last message is fixed here; the check does not count the messages, so one
        // before it would not fail the case.
        ASSERT_FALSE(shown.empty());
        gwtest::expectMessage(shown.back(),
                              "The song could not be saved. Your changes are still in the window: save again, or "
                              "Cancel to discard them.",
                              "Song Not Saved", MsgIcon::Exclamation, MsgButtons::Ok);
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->plChangesMade());
        EXPECT_EQ(w->titlebox()->text(), "Refused");
        // The box and the buffer are checked separately: a reverted buffer behind an unchanged box
        // would leave nothing to save at the next try.
        EXPECT_EQ(caller.songs()->value("songtitle").toString(), "Refused");
        EXPECT_EQ(stored("SELECT songtitle FROM tblSongs WHERE pksongid = 1"), QStringList{"Autumn Leaves"});
    }
    w->close();
}

TEST_F(SongDetails, EveryControlHasAnAccessibleName)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    EXPECT_EQ(accessibleName(w->titlebox()), "Song Title:");
    // A drop-down speaks its entry; its own name is its label's.
    EXPECT_EQ(w->actbox()->accessibleName(), "Associated Act:");
    EXPECT_EQ(accessibleName(w->editor(gw::SongText::Tab)), "Chords/Tab:");
    EXPECT_EQ(accessibleName(w->findChild<QWidget*>("txtsonglength")), "Length:");
    EXPECT_EQ(accessibleName(w->findChild<QWidget*>("chkfave_flg")), "Add to Favorites");
    // The pages, in tab order, speak their captions through the tabs.
    QStringList tabs;
    for (int page = 0; page < w->pageframe()->count(); ++page)
        tabs << w->pageframe()->tabText(page);
    EXPECT_EQ(tabs, (QStringList{"General Info", "Notes", "Lyrics", "Chords/Tab", "Linked Files", "Setlists"}));
    // Every page's controls exist once the page was shown.
    for (int page = 0; page < w->pageframe()->count(); ++page) {
        w->pageframe()->setCurrentIndex(page);
        gwtest::settle();
    }
    // findChildren goes through all levels, so it also returns widgets that Qt creates inside its
    // own controls. These are sorted out below.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // Only kinds of widget a user operates need a name here; labels, frames and other
        // containers are passed over.
        if (!(qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractButton*>(c)
              || qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QAbstractItemView*>(c)))
            continue;
        // Parts of a list or a drop-down (headers, the corner button, the opened list) speak as the whole.
        bool part = qobject_cast<QHeaderView*>(c) != nullptr;
        // Climbs from the control to the window and marks it as a part if a list or drop-down is
        // met on the way. The line edit inside an editable drop-down, for example, has the
        // QComboBox as its parent and is skipped, while the drop-down itself is still checked.
        for (QWidget* p = c->parentWidget(); p && p != w.get(); p = p->parentWidget())
            part = part || qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p)
                   || p->inherits("QComboBoxPrivateContainer");
        // The class name is compared as text because this container is private to Qt and has no
        // public header to cast with.
        if (part || c->inherits("QComboBoxPrivateContainer"))
            continue;
        // Trimming makes a name of blanks count as no name. The class and object name in the
        // output tell which control failed.
        EXPECT_FALSE(accessibleName(c).trimmed().isEmpty()) << c->metaObject()->className() << " " << c->objectName();
    }
    w->close();
}

TEST_F(SongDetails, EscapeIsCancelAndAsksOnce)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    type(qobject_cast<QLineEdit*>(w->titlebox()), "Changed");
    dialogs->answer(MsgResult::Cancel);
    // The key goes to the title box, as it would from a user who is typing, so it has to get from
    // there to the window's Cancel.
    QTest::keyClick(w->titlebox(), Qt::Key_Escape);
    gwtest::settle();
    // One message means the key press was handled once, and not by both the box and the window.
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Do you want to save changes?");
    EXPECT_TRUE(w->isVisible());
    dialogs->answer(MsgResult::No);
    QTest::keyClick(w->titlebox(), Qt::Key_Escape);
    gwtest::settle();
    EXPECT_EQ(dialogs->messages().size(), 2u);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored("SELECT songtitle FROM tblSongs WHERE pksongid = 1"), QStringList{"Autumn Leaves"});
    EXPECT_FALSE(caller.songs()->hasPendingChanges());
}

TEST_F(SongDetails, TheNavigatorWalksEverySongInTitleOrderAndPassesDeletedOnes)
{
    // Inactive songs and songs of other acts are walked too; a song deleted in the buffer is not.
    sql("UPDATE tblSongs SET isactive = 0 WHERE pksongid = 2");
    sql("UPDATE tblSongs SET act_fk = 7 WHERE pksongid = 3");
    // These two become songs 4 and 5. In title order "Ballad" would stand between "Autumn Leaves"
    // and "Blue Bossa", right in the path of the walk.
    addSongs({{"Ballad"}, {"Dolphin Dance"}});
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(4));
    // The deletion is pending in the caller's buffer and not yet stored, so a navigator that read
    // the table would still stop at "Ballad".
    caller.songs()->deleteRow();
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    QStringList walked{w->titlebox()->text()};
    // Three moves reach the last of the four songs, and the other two clicks press on at the end.
    // The title stays the same there, so the comparison adds no repeats.
    for (int i = 0; i < 5; ++i) {
        w->navigator()->cmdnext()->click();
        if (walked.last() != w->titlebox()->text())
            walked << w->titlebox()->text();
    }
    EXPECT_EQ(walked, (QStringList{"Autumn Leaves", "Blue Bossa", "Caravan", "Dolphin Dance"}));
    // The pending deletion belongs to another row, so it must not make the navigator ask about
    // changes.
    EXPECT_TRUE(dialogs->messages().empty());
    caller.songs()->revertAll();
    w->close();
}

TEST_F(SongDetails, NavigatorNoOnAFreshSongRemovesItAndMoves)
{
    DetailsCaller caller;
    caller.add();
    auto w = openDetails(caller);
    dialogs->answer(MsgResult::No);
    // First is used rather than next, so the song reached does not depend on where the untitled
    // new song sorts.
    w->navigator()->cmdFirst()->click();
    gwtest::settle();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Do you want to save changes first?");
    EXPECT_EQ(w->titlebox()->text(), "Autumn Leaves");
    EXPECT_FALSE(caller.songs()->hasPendingChanges());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM tblSongs"), QStringList{"3"});
    w->close();
}

TEST_F(SongDetails, TheWindowOpensTheTablesItReadsWhenTheCallerHasNot)
{
    addAct("The Quartet");
    addSet(1, "Gig", "2026-03-01", 1, {2});
    // This caller has a private workspace with nothing but tblSongs open, unlike the other cases.
    // Buffering, order and position are therefore set by hand before the window is built.
    gw::frmgkbase bare(nullptr, gw::WorkspaceChoice::Private);
    ASSERT_TRUE(gw::usetable(bare.dataworkspace(), "tblSongs"));
    gw::setbuff(bare.dataworkspace(), 5, "tblSongs");
    gw::Cursor* songs = bare.dataworkspace().cursor("tblSongs");
    songs->setOrder("songtitle");
    ASSERT_TRUE(songs->locate([](const gw::RowRef& r) { return r.value("pksongid").toLongLong() == 2; }));
    auto w = std::make_unique<gw::frmsongdetails>(&bare);
    // Made non-modal so that the test can go on working with the caller and the window side by
    // side.
    w->setWindowModality(Qt::NonModal);
    gwtest::showActive(*w);
    for (const char* t : {"tblAttach", "tblSetlists", "tblSetSongs", "tblAct"})
        EXPECT_TRUE(bare.dataworkspace().isOpen(t)) << t;
    QStringList acts;
    for (int i = 0; i < w->actbox()->count(); ++i)
        acts << w->actbox()->itemText(i);
    EXPECT_EQ(acts, (QStringList{"All Acts", "The Quartet"}));
    w->pageframe()->setCurrentIndex(5);
    // The set was added with act 1 and song 2, the song the cursor stands on, so it gives one row.
    // Its date 2026-03-01 appears as 03/01/2026.
    EXPECT_EQ(gridRows(w->setspage()->grid()), QStringList{"03/01/2026|Gig|The Quartet"});
    // The window opened four more tables in this workspace, yet the caller must find its own table
    // still selected.
    EXPECT_EQ(bare.dataworkspace().selectedAlias().toLower(), "tblsongs");
    w->close();
}
