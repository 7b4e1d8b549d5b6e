// The acts window: the list and the details page over the caller's tblAct, adding, deleting with
// its two confirmations, choosing an act's layout, and what closing the window leaves behind.

#include "actstest.h"

#include "core/globals.h"
#include "core/rifailurelog.h"
#include "libs/gengrid.h"
#include "libs/genpageframe.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QAccessible>
#include <QDir>
#include <QFormLayout>
#include <QScrollBar>
#include <QHeaderView>
#include <QTabBar>

using namespace actstest;
using gw::MsgButtons;
using gw::MsgIcon;
using gw::MsgResult;

namespace {

const QString kDeleteQuestion = QStringLiteral("Delete the selected record?");

} // namespace

TEST_F(ActsTest, OpensOnTheCallersTableBufferedAndOrderedByName)
{
    // The names go in out of alphabetical order, so the sorted list expected below cannot come
    // from the order of insertion.
    addAct(QStringLiteral("Zydeco Kings"));
    addAct(QStringLiteral("Acoustic Duo"));
    addAct(QStringLiteral("Motown Revue"), QStringLiteral("rptBig"));
    Caller caller;
    // The caller has its own tblAct open already: the window works on that one.
    ASSERT_TRUE(gw::usetable(caller.ws(), QStringLiteral("tblAct")));
    // The pointer is kept so that the checks below can tell the caller's own cursor from one the
    // window opened anew, both while the window is open and after it has closed.
    gw::Cursor* before = caller.ws().cursor(QStringLiteral("tblAct"));
    ActsWindow acts(caller);

    EXPECT_EQ(acts.window().windowTitle(), "Manage Acts");
    EXPECT_TRUE(acts.window().isModal());
    EXPECT_EQ(acts.pages->tabText(0), "Acts List");
    EXPECT_EQ(acts.pages->tabText(1), "Act Details");
    EXPECT_EQ(acts.grid->model()->headerData(0, Qt::Horizontal).toString(), "Name of Act");
    EXPECT_EQ(acts.grid->model()->columnCount(), 1);
    EXPECT_EQ(acts.listed(), QStringList({"Acoustic Duo", "Motown Revue", "Zydeco Kings"}));
    EXPECT_EQ(acts.cursor(), before);
    // The buffering mode is 5 while the window works on the table and has to be back at 1 after
    // Exit, because the cursor belongs to the caller and outlives the window.
    EXPECT_EQ(gw::getbuff(caller.ws(), QStringLiteral("tblAct")), 5);
    EXPECT_EQ(acts.cursor()->value(QStringLiteral("act_nme")).toString(), "Acoustic Duo");
    EXPECT_EQ(acts.plDeleted(), false);

    // A double click on the list does nothing.
    const QRect row = acts.grid->visualRect(acts.grid->model()->index(1, 0));
    // The double click still selects the row under it as a single click would: row 1 makes Motown
    // Revue current in place of Acoustic Duo, while the page stays at 0.
    QTest::mouseDClick(acts.grid->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(acts.page(), 0);
    EXPECT_EQ(acts.cursor()->value(QStringLiteral("act_nme")).toString(), "Motown Revue");

    // The details page follows the cursor, so it has to show the act just clicked, Motown Revue
    // with rptBig, and not the first one in the list.
    acts.clickTab(1);
    EXPECT_EQ(acts.page(), 1);
    EXPECT_EQ(acts.name->text(), "Motown Revue");
    EXPECT_EQ(acts.layout->text(), "rptBig");
    EXPECT_TRUE(acts.layout->isReadOnly());

    // Exit closes the window; the caller's table stays open, unbuffered and ordered by name.
    acts.exit->click();
    EXPECT_FALSE(acts.window().isVisible());
    ASSERT_EQ(caller.ws().cursor(QStringLiteral("tblAct")), before);
    EXPECT_EQ(gw::getbuff(caller.ws(), QStringLiteral("tblAct")), 1);
    EXPECT_EQ(before->order(), "act_nme");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ActsTest, EscClosesTheWindowAndTheWindowOpensTheTableWhenTheCallerHasNot)
{
    addAct(QStringLiteral("Solo"));
    Caller caller;
    // No usetable call comes before this, unlike in the test above, so a cursor found in the
    // caller's workspace means that the window opened the table there itself.
    ActsWindow acts(caller, true);
    ASSERT_NE(acts.cursor(), nullptr);
    EXPECT_EQ(acts.listed(), QStringList({"Solo"}));
    QTest::keyClick(&acts.window(), Qt::Key_Escape);
    EXPECT_FALSE(acts.window().isVisible());
    EXPECT_EQ(gw::getbuff(caller.ws(), QStringLiteral("tblAct")), 1);
}

TEST_F(ActsTest, EmptyTableListsNothingIgnoresDeleteAndAddsABlankActToEdit)
{
    Caller caller;
    ActsWindow acts(caller, true);
    EXPECT_TRUE(acts.listed().isEmpty());

    // With no current act, Delete must stop before its first question: no dialog is recorded and
    // the flag stays false.
    acts.del->click();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_FALSE(acts.plDeleted());

    acts.add->click();
    EXPECT_EQ(acts.page(), 1);
    // Qt reports a focus widget only for the active window, which is why this test has the window
    // activated when it is made.
    EXPECT_EQ(QApplication::focusWidget(), acts.name);
    EXPECT_EQ(acts.name->text(), "");
    EXPECT_EQ(acts.layout->text(), "");
    // The blank act is already a row of the cursor, marked as added, before Save is pressed.
    ASSERT_FALSE(acts.cursor()->eof());
    EXPECT_TRUE(acts.cursor()->isAdded());

    // The new act is stored when saved, and listed when the list is shown again.
    acts.type(acts.name, QStringLiteral("New Band"));
    acts.save->click();
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList({"New Band"}));
    acts.clickTab(0);
    EXPECT_EQ(acts.page(), 0);
    EXPECT_EQ(acts.listed(), QStringList({"New Band"}));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ActsTest, LeavingTheDetailsWithChangesAsksToSaveThem)
{
    const int act = addAct(QStringLiteral("Old Name"));
    // One answer to the save question, with the name expected in the database and the name
    // expected in the list afterwards.
    struct Case {
        MsgResult answer;
        const char* stored;
        const char* listed;
    };
    for (const Case& c : {Case{MsgResult::Yes, "New Name", "New Name"}, Case{MsgResult::No, "Old Name", "Old Name"}}) {
        SCOPED_TRACE(gw::toString(c.answer).toStdString());
        // The Yes round leaves New Name in the table, so the old name is put back before each
        // round opens its windows.
        sql(QStringLiteral("UPDATE tblAct SET act_nme = 'Old Name'"));
        dialogs->clear();
        Caller caller;
        ActsWindow acts(caller);
        acts.clickTab(1);
        acts.type(acts.name, QStringLiteral("New Name"));
        // The answer is scripted before the click because the question comes up while the tab
        // change is being handled, and the page has already changed when clickTab returns.
        dialogs->answer(c.answer);
        acts.clickTab(0);
        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), 1u);
        const gw::MessageRequest& m = shown[0];
        EXPECT_EQ(m.text, "Do you want to save changes?");
        EXPECT_EQ(m.title, "Save Changes");
        EXPECT_EQ(m.icon, MsgIcon::Question);
        EXPECT_EQ(m.buttons, MsgButtons::YesNo);
        EXPECT_EQ(acts.page(), 0);
        EXPECT_EQ(storedName(act), c.stored);
        // After No, the list must show the old name again, so the typed text has to leave the
        // cursor's buffer as well as stay out of the database.
        EXPECT_EQ(acts.listed(), QStringList({c.listed}));
    }
}

TEST_F(ActsTest, UndoDiscardsTheChangesOfTheCurrentAct)
{
    const int act = addAct(QStringLiteral("Keep Me"));
    Caller caller;
    ActsWindow acts(caller);
    acts.clickTab(1);
    acts.type(acts.name, QStringLiteral("Changed"));
    acts.undo->click();
    EXPECT_EQ(acts.name->text(), "Keep Me");
    // With no change pending after Undo, going back to the list has no reason to ask about saving,
    // which the empty dialog record below confirms.
    EXPECT_FALSE(gw::AnythingHasChanged(caller.ws(), QStringLiteral("tblAct")));
    acts.clickTab(0);
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(storedName(act), "Keep Me");
}

// The answers to the act warning and to the page's question, and what they leave.
TEST_F(ActsTest, DeleteAsksTwiceAndSetsTheFlagOnceTheWarningIsConfirmed)
{
    // One run of the Delete button: the answers in the order they are given, how many questions
    // must appear, whether the act is gone, and what the flag holds afterwards.
    struct Case {
        const char* name;
        QList<MsgResult> answers;
        size_t questions;
        bool deleted;
        bool plDeleted;
    };
    // The middle case separates the two results: Yes then No keeps the act but leaves the flag
    // true, since the flag follows the answer to the warning and not the deletion itself.
    const Case cases[] = {
        {"No at the warning", {MsgResult::No}, 1, false, false},
        {"Yes, then No", {MsgResult::Yes, MsgResult::No}, 2, false, true},
        {"Yes, then Yes", {MsgResult::Yes, MsgResult::Yes}, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A round may have deleted Alpha, so each one starts again from an empty table and two
        // newly stored acts.
        sql(QStringLiteral("DELETE FROM tblAct"));
        // Alpha sorts before Beta and is therefore current when the window opens, so Delete acts
        // on it without a pick. Its key is kept for the count below.
        const int first = addAct(QStringLiteral("Alpha"));
        addAct(QStringLiteral("Beta"));
        dialogs->clear();
        for (MsgResult a : c.answers)
            dialogs->answer(a);
        Caller caller;
        ActsWindow acts(caller);
        acts.del->click();

        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), c.questions);
        EXPECT_EQ(shown[0].text,
                  "Warning--if you delete this Act, it will also delete all of the Setlists and Songs that are "
                  "associated with this Act. Do you want to continue?");
        EXPECT_EQ(shown[0].title, "Confirm Deletion");
        EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(shown[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(shown[0].defaultButton, 2);  // No: Enter keeps the act and all it holds
        if (c.questions > 1) {
            EXPECT_EQ(shown[1].text, kDeleteQuestion);
            EXPECT_EQ(shown[1].title, "Confirm Deletion");
            EXPECT_EQ(shown[1].icon, MsgIcon::Question);
            EXPECT_EQ(shown[1].buttons, MsgButtons::YesNo);
            EXPECT_EQ(shown[1].defaultButton, 1);
        }
        EXPECT_EQ(dialogs->unscripted(), 0);
        EXPECT_EQ(acts.plDeleted(), c.plDeleted);
        // The flag is also read by name through Qt's property system, and both ways must agree.
        EXPECT_EQ(acts.window().property("plDeleted").toBool(), c.plDeleted);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tblAct WHERE act_pk = ?"), {first}), c.deleted ? 0 : 1);
        EXPECT_EQ(acts.listed(), c.deleted ? QStringList({"Beta"}) : QStringList({"Alpha", "Beta"}));
        // The list stays on an act: the next one after a deletion, the same one otherwise.
        EXPECT_EQ(acts.cursor()->value(QStringLiteral("act_nme")).toString(), c.deleted ? "Beta" : "Alpha");
        EXPECT_FALSE(acts.cursor()->hasPendingChanges());
    }
}

TEST_F(ActsTest, DeletingTheSelectedActTakesItsSetListsAndSongsWithIt)
{
    addAct(QStringLiteral("Big Band"));
    const int doomed = addAct(QStringLiteral("Garage Trio"));
    // Big Band is the first act stored in this test's new database, and the rows below count on
    // its key being 1.
    const int other = 1;
    sql(QStringLiteral("INSERT INTO tblSetlists (pksetid, setdesc, act_fk) VALUES (10, 'Trio gig', ?), (11, 'Band gig', ?)"),
        {doomed, other});
    // Song 101 has 0 as its act and so belongs to neither of the two; it must survive the deletion
    // although the trio's set list uses it.
    sql(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (100, 'Trio song', ?), "
                       "(101, 'Anyone song', 0), (102, 'Band song', ?)"),
        {doomed, other});
    // Each entry tests one path. 1000 goes with set list 10 although its song 101 stays, 1001 goes
    // with song 100 although its set list 11 stays, and 1002 joins two rows that both stay.
    sql(QStringLiteral("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES "
                       "(1000, 10, 101, 1), (1001, 11, 100, 1), (1002, 11, 102, 2)"));
    dialogs->answer(MsgResult::Yes).answer(MsgResult::Yes);
    Caller caller;
    ActsWindow acts(caller);
    // Big Band comes first in the list and would be the current act, so the trio has to be picked
    // before Delete is pressed.
    acts.pick(QStringLiteral("Garage Trio"));
    // A wrong selection ends the test here, before the scripted answers can confirm the deletion
    // of another act.
    ASSERT_EQ(acts.cursor()->value(QStringLiteral("act_pk")).toInt(), doomed);
    acts.del->click();

    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList({"Big Band"}));
    EXPECT_EQ(column("SELECT pksetid FROM tblSetlists"), QStringList({"11"}));
    EXPECT_EQ(column("SELECT pksongid FROM tblSongs ORDER BY pksongid"), QStringList({"101", "102"}));
    // The trio's set list takes its running order, the trio's song its entries in other set lists.
    EXPECT_EQ(column("SELECT pksetsonid FROM tblSetSongs"), QStringList({"1002"}));
    EXPECT_EQ(acts.listed(), QStringList({"Big Band"}));
    EXPECT_TRUE(acts.plDeleted());
}

TEST_F(ActsTest, ADeleteTheDatabaseRefusesKeepsTheActInTheList)
{
    const int act = addAct(QStringLiteral("Guarded"));
    sql(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (1, 'Guarded song', ?)"), {act});
    // A rule that refuses the cascade's delete of the act's song.
    sql(QStringLiteral("CREATE TRIGGER keep_songs BEFORE DELETE ON tblSongs BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    dialogs->answer(MsgResult::Yes).answer(MsgResult::Yes);
    Caller caller;
    ActsWindow acts(caller);
    acts.del->click();

    const auto shown = dialogs->messages();
    // The warning and the question come first, so the third message is the report of the refused
    // deletion; it needs no scripted answer of its own here.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, "This operation could not be completed due to Database Integrity constraints.");
    EXPECT_EQ(shown[2].title, "Error");
    EXPECT_EQ(shown[2].icon, MsgIcon::Stop);
    // The log is counted by the heading of an entry, so one refused deletion must write exactly
    // one entry.
    EXPECT_EQ(QString::fromUtf8(gwtest::readAll(gw::riFailuresLogPath())).count("******** Failure occurred on "), 1);
    // Both the act and its song must still be stored: a refusal at the song may not leave the act
    // half deleted.
    EXPECT_EQ(storedName(act), "Guarded");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tblSongs")), 1);
    // The act is back in the list and current, with nothing pending.
    EXPECT_EQ(acts.listed(), QStringList({"Guarded"}));
    EXPECT_FALSE(acts.cursor()->hasPendingChanges());
    EXPECT_EQ(acts.cursor()->value(QStringLiteral("act_pk")).toInt(), act);
    // The flag stays true although nothing was deleted, because it is set once the warning is
    // confirmed and is not taken back when the deletion fails.
    EXPECT_TRUE(acts.plDeleted());
}

TEST_F(ActsTest, ChoosingALayoutAsksForALayoutFileInTheReportsFolder)
{
    const int act = addAct(QStringLiteral("Duo"), QStringLiteral("rptOld"));
    const QString reports = gw::g().reptpath;
    const QString elsewhere = folder.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    struct Case {
        const char* name;
        QString answer;
        const char* shown;  // the box afterwards
    };
    // An empty answer stands for a cancelled dialog, and typed.gwr is only named, never written.
    // The last two files are created while this array is built. The box gets the file name without
    // its folder and without the last extension only, so my.stage.gwr becomes my.stage.
    const Case cases[] = {
        {"cancelled", QString(), "rptOld"},
        {"a file that does not exist", QDir(reports).filePath(QStringLiteral("typed.gwr")), "rptOld"},
        {"a folder", elsewhere, "rptOld"},
        {"a layout of the reports folder", layoutFile(reports, QStringLiteral("rptLarge.gwr")), "rptLarge"},
        {"a layout from another folder", layoutFile(elsewhere, QStringLiteral("my.stage.gwr")), "my.stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        dialogs->answerFile(c.answer);
        Caller caller;
        ActsWindow acts(caller);
        acts.clickTab(1);
        acts.choose->click();

        const auto requests = dialogs->fileDialogs();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, gw::FileDialogKind::Open);
        EXPECT_EQ(requests[0].title, "Choose the setlist layout to use");
        EXPECT_EQ(requests[0].label, "Filename:");
        EXPECT_EQ(requests[0].caption, "Save");
        // The directory is the same in each round, so a file chosen from another folder does not
        // change where the next chooser starts.
        EXPECT_EQ(requests[0].directory, reports);
        EXPECT_EQ(requests[0].filters, QStringList({"Report layouts (*.gwr)"}));
        EXPECT_TRUE(dialogs->messages().empty());

        EXPECT_EQ(acts.layout->text(), c.shown);
        // The choice reaches the cursor's field together with the box, before any Save; the last
        // check of the round shows that it is still only buffered.
        EXPECT_EQ(acts.cursor()->value(QStringLiteral("rpt_nme")).toString(), c.shown);
        // Only Save stores the choice; closing without it keeps the stored layout.
        acts.exit->click();
        // Since nothing is stored, the next round finds rptOld again and the act need not be reset
        // between rounds.
        EXPECT_EQ(storedLayout(act), "rptOld");
    }
}

TEST_F(ActsTest, AChosenLayoutIsStoredBySave)
{
    const int act = addAct(QStringLiteral("Duo"));
    // layoutFile writes a real file first, because an answer that names a missing file leaves the
    // layout as it was.
    dialogs->answerFile(layoutFile(gw::g().reptpath, QStringLiteral("rptStage.gwr")));
    Caller caller;
    ActsWindow acts(caller);
    acts.clickTab(1);
    acts.choose->click();
    acts.save->click();
    EXPECT_EQ(storedLayout(act), "rptStage");
    // Save must write the layout without touching the name, which was never edited.
    EXPECT_EQ(storedName(act), "Duo");
}

TEST_F(ActsTest, ALayoutNameTooLongForTheActIsRefused)
{
    const int act = addAct(QStringLiteral("Duo"), QStringLiteral("rptOld"));
    // The name without .gwr has 101 characters, one more than the limit of 100, so it is the
    // shortest name that is refused. The file does exist, which leaves the length as the only
    // reason.
    dialogs->answerFile(layoutFile(gw::g().reptpath, QString(101, QLatin1Char('x')) + QStringLiteral(".gwr")));
    Caller caller;
    ActsWindow acts(caller);
    acts.clickTab(1);
    acts.choose->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text,
              "The name of this layout is too long. A layout name can have at most 100 characters.");
    EXPECT_EQ(dialogs->messages()[0].title, "Setlist Layout");
    EXPECT_EQ(dialogs->messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(acts.layout->text(), "rptOld");
    // The refusal comes before the field is written: the row is unchanged in the buffer too, so
    // there is nothing to undo or save.
    EXPECT_FALSE(acts.cursor()->currentRowChanged());
    EXPECT_EQ(storedLayout(act), "rptOld");
}

TEST_F(ActsTest, WithoutAReportsFolderTheChooserStartsInTheWorkingFolder)
{
    addAct(QStringLiteral("Duo"));
    // The folder is removed before the window is made, while reptpath itself still names it, so
    // the chooser has to notice that the folder is missing and not merely that the path is empty.
    ASSERT_TRUE(QDir(gw::g().reptpath).removeRecursively());
    Caller caller;
    ActsWindow acts(caller);
    acts.clickTab(1);
    acts.choose->click();
    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    // Canonical paths resolve symbolic links and relative parts, so two spellings of the same
    // folder compare equal.
    EXPECT_EQ(QDir(dialogs->fileDialogs()[0].directory).canonicalPath(), QDir(folder.path()).canonicalPath());
}

TEST_F(ActsTest, ClosingDiscardsWhatWasNotSaved)
{
    const int act = addAct(QStringLiteral("Before"));
    Caller caller;
    {
        // The inner scope destroys the acts window while the caller lives on, so the checks after
        // it see what is left in the caller's workspace.
        ActsWindow acts(caller);
        acts.clickTab(1);
        acts.type(acts.name, QStringLiteral("Unsaved"));
        acts.exit->click();
        EXPECT_TRUE(dialogs->shown().empty());  // closing asks nothing
    }
    // The cursor must still be there and show the stored name: the unsaved text may not stay
    // behind as a pending change that the caller could store later.
    gw::Cursor* c = caller.ws().cursor(QStringLiteral("tblAct"));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->hasPendingChanges());
    EXPECT_EQ(c->value(QStringLiteral("act_nme")).toString(), "Before");
    EXPECT_EQ(storedName(act), "Before");
}

TEST_F(ActsTest, NamesAreStoredAsEnteredUpToTheFieldWidth)
{
    const int act = addAct(QStringLiteral("One"));
    addAct(QStringLiteral("Two"));
    Caller caller;
    ActsWindow acts(caller);
    EXPECT_EQ(acts.name->maxLength(), 50);
    // A repeated or an empty name is not refused.
    acts.rename(QStringLiteral("Two"));
    EXPECT_EQ(storedName(act), "Two");
    acts.rename(QString());
    EXPECT_EQ(storedName(act), "");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ActsTest, EnterInTheListOrInABoxPressesNoButton)
{
    addAct(QStringLiteral("Solo"));
    addAct(QStringLiteral("Duo"));
    Caller caller;
    ActsWindow acts(caller, true);
    acts.grid->setFocus();
    // Return and the keypad's Enter are different keys in Qt, so both are tried.
    QTest::keyClick(acts.grid, Qt::Key_Return);
    QTest::keyClick(acts.grid, Qt::Key_Enter, Qt::KeypadModifier);
    // Work that the keys may have queued runs here, before the checks. Add would have moved to
    // page 1 and Exit would have hidden the window; Delete would have asked a question, which the
    // last check of the test rules out.
    QCoreApplication::processEvents();
    EXPECT_EQ(acts.page(), 0);
    EXPECT_EQ(acts.listed(), QStringList({"Duo", "Solo"}));
    EXPECT_FALSE(acts.cursor()->hasPendingChanges());
    EXPECT_TRUE(acts.window().isVisible());

    acts.clickTab(1);
    acts.name->setFocus();
    QTest::keyClick(acts.name, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(acts.page(), 1);
    EXPECT_TRUE(acts.window().isVisible());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(ActsTest, TheDetailsAreCaptionedRowsThatNameTheirFields)
{
    addAct(QStringLiteral("Solo"));
    Caller caller;
    ActsWindow acts(caller, true);
    // The details page has to be showing before positions are compared, since Qt gives the widgets
    // of a hidden page their final places only when it is shown.
    acts.clickTab(1);
    auto* rows = acts.pages->widget(1)->findChild<QFormLayout*>();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->rowCount(), 2);
    auto* nameCaption = qobject_cast<QLabel*>(rows->itemAt(0, QFormLayout::LabelRole)->widget());
    auto* layoutCaption = qobject_cast<QLabel*>(rows->itemAt(1, QFormLayout::LabelRole)->widget());
    // qobject_cast gives null when a caption is not a QLabel, so the test stops here before it
    // uses either pointer.
    ASSERT_TRUE(nameCaption && layoutCaption);
    EXPECT_EQ(nameCaption->text(), "Name of Act:");
    // The buddy ties a caption to its field: Qt takes the field's accessible name from the label
    // whose buddy it is, which the loop below relies on.
    EXPECT_EQ(nameCaption->buddy(), acts.name);
    EXPECT_EQ(layoutCaption->text(), "Setlist Layout to Use:");
    EXPECT_EQ(layoutCaption->buddy(), acts.layout);
    // The captions stand in one column, the fields beside them on one edge.
    EXPECT_EQ(nameCaption->x(), layoutCaption->x());
    EXPECT_EQ(acts.name->x(), acts.layout->x());
    // A screen reader names each field by its caption, and the picture-less "..." by its tooltip.
    for (QWidget* field : {static_cast<QWidget*>(acts.name), static_cast<QWidget*>(acts.layout)}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
        // Only the start of the name is compared, so the end of the caption, such as its colon,
        // does not matter.
        EXPECT_TRUE(a->text(QAccessible::Name).startsWith(field == acts.name ? "Name of Act" : "Setlist Layout"))
            << a->text(QAccessible::Name).toStdString();
    }
    EXPECT_EQ(acts.choose->toolTip(), "Choose the setlist layout to use");
}

TEST_F(ActsTest, ALongActNameCanBeScrolledTo)
{
    addAct(QStringLiteral("Duo"));
    // Fifty wide letters: wider than the list in every sans-serif font.
    addAct(QStringLiteral("WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMMM WWWWWWWWW"));
    Caller caller;
    ActsWindow acts(caller, true);
    // The smallest allowed size is the hardest case for the list, as any larger window leaves more
    // room for the name.
    acts.window().resize(acts.window().minimumSize());
    QCoreApplication::processEvents();
    // Duo sorts first, so the long name is the last one listed.
    const QString longest = acts.listed().last();
    const int need = acts.grid->fontMetrics().horizontalAdvance(longest);
    ASSERT_LT(acts.grid->viewport()->width(), need);  // the name is wider than the list
    // The column must be as wide as the whole text; a column cut to the width of the list would
    // shorten the name and leave nothing to scroll to.
    EXPECT_GE(acts.grid->columnWidth(0), need);
    EXPECT_GT(acts.grid->horizontalScrollBar()->maximum(), 0);
    // Scrolling by item could stop only at the start of a column, and this list has just one, so
    // the end of a long name needs scrolling by pixel.
    EXPECT_EQ(acts.grid->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
}
