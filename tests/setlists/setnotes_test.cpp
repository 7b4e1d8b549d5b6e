// The set notes page: the favourite flag and notes bound to the displayed set list, the gathering
// of the songs' notes, its Print through the song text sheet, its Undo and the save question.

#include "setpages_fixture.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "libs/gigkit.h"
#include "libs/widgettest.h"
#include "setlists/setnotespage.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAccessible>
#include <QPlainTextEdit>

using namespace findsettest;
using gw::MsgResult;

namespace setpagestest {
namespace {

// Checks how song notes are gathered into a set list's notes, first on the plain function
// gathersongnotes() and then through the third page of the set list window. In the page tests an
// import changes only the buffered row, so each test compares the buffer, the editor and the
// database to see which of them moved. Save, or Yes to the save question, writes the buffer to the
// database, while Undo and No throw it away. Print reads the stored row and is not touched by
// pending text.
const QString kRule = QString(30, QLatin1Char('-'));

QString spoken(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// A table of inputs for the text building alone, without window or database. The flag in each song
// entry marks a placeholder, whose notes are left out.
TEST(GatherSongNotes, TitlesRulesAndLineBreaksBetweenTheBlocks)
{
    struct Case {
        const char* what;
        QString current;
        QList<gw::SongNotes> songs;
        QString expected;
    };
    const QString caravan = "Caravan\r\n" + kRule + "\r\nDrum solo at bar 32";
    // Existing text is trimmed and gets one pair of line breaks, and each block puts another pair
    // before itself unless the text is still empty. "Notes" without any block therefore ends in
    // one pair, existing text and the first block are two pairs apart, and two blocks are one pair
    // apart.
    const Case cases[] = {
        {"empty notes start with the first title, no leading break", "",
         {{"Intro cue", "Count in slowly", true}, {"Blue Bossa", "   ", false}, {" Caravan ", " Drum solo at bar 32\n", false}},
         caravan},
        {"existing notes: two pairs of line breaks before the first block", "  Bring the spare strings  ",
         {{"Caravan", "Drum solo at bar 32", false}},
         "Bring the spare strings\r\n\r\n\r\n\r\n" + caravan},
        {"one pair between two blocks", "",
         {{"Caravan", "Drum solo at bar 32", false}, {"Misty", "Rubato intro", false}},
         caravan + "\r\n\r\nMisty\r\n" + kRule + "\r\nRubato intro"},
        {"no song has notes: existing notes get their trailing pair", "Notes",
         {{"Blue Bossa", "", false}}, "Notes\r\n\r\n"},
        {"nothing at all", "", {}, ""},
        {"a placeholder's notes never count", "", {{"Set break", "Announce the raffle", true}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gw::gathersongnotes(c.current, c.songs), c.expected) << c.what;
}

// Set 1 plays three songs of which only Caravan has notes that count: song 1 is a placeholder and
// the notes of song 2 are blank. An import therefore yields exactly one block.
class SetNotesPageTest : public SetPagesTest {
protected:
    void SetUp() override
    {
        SetPagesTest::SetUp();
        addSong(1, "Intro cue", "", "00:30", act);
        addSong(2, "Blue Bossa", "K. Dorham", "05:10", act);
        addSong(3, "Caravan", "J. Tizol", "06:00", act);
        setNotes(1, "Count in slowly", true);
        setNotes(2, "   ");
        setNotes(3, " Drum solo at bar 32 ");
        addSet(1, "Jazz night at the Lantern", QDate::currentDate(), act);
        addOrder(1, {1, 2, 3}, 1);
        setCounter("tblsetsongs", 3);
        setCounter("tblsetlists", 1);
    }

    gw::frmsetlist* openOnNotes()
    {
        gw::frmsetlist* w = open();
        selectSet(w, 1);
        EXPECT_TRUE(goPage(w, 3));
        return w;
    }
    // The pages are counted from 0 here and from 1 in goPage() and find(), so page 3 is widget 2.
    gw::SetNotesPage* page(gw::frmsetlist* w) const { return qobject_cast<gw::SetNotesPage*>(w->pages()->widget(2)); }
    gw::cmdbase* button(gw::frmsetlist* w, const char* name) const { return find<gw::cmdbase>(w, name, 3); }
};

TEST_F(SetNotesPageTest, ImportGathersTheNotesOfTheRunningOrderAndAppendsOnEveryPress)
{
    gw::frmsetlist* w = openOnNotes();
    auto* import = button(w, "cmdImportNotes");
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), "Import Notes from Songs");
    import->click();
    const QString block = "Caravan\r\n" + kRule + "\r\nDrum solo at bar 32";
    EXPECT_EQ(buffered(w, "set_txt").toString(), block);
    // The editor shows it; the line breaks are lines.
    EXPECT_EQ(page(w)->notes()->toPlainText(), "Caravan\n" + kRule + "\nDrum solo at bar 32");
    // Pending until saved.
    EXPECT_EQ(column("SELECT IFNULL(set_txt, '') FROM tblSetlists WHERE pksetid = 1"), QStringList{""});

    import->click();
    // The second press treats the first block as existing notes, so two pairs of line breaks stand
    // between the copies, and nothing is replaced or merged.
    EXPECT_EQ(buffered(w, "set_txt").toString(), block + "\r\n\r\n\r\n\r\n" + block);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(SetNotesPageTest, ImportFollowsTheRunningOrderOnTheScreenAndSkipsSongsThatAreGone)
{
    setNotes(2, "Latin feel");
    addSong(4, "Misty", "E. Garner", "03:00", act);
    setNotes(4, "Rubato intro");
    sql("DELETE FROM tblSetSongs");
    // The order 4, 3, 99, 2 differs from the order of the keys, so the result shows that the
    // running order decides. Song 99 leaves no title, rule or extra line break behind.
    addOrder(1, {4, 3, 99, 2}, 10);  // song 99 does not exist
    gw::frmsetlist* w = openOnNotes();
    button(w, "cmdImportNotes")->click();
    EXPECT_EQ(buffered(w, "set_txt").toString(),
              "Misty\r\n" + kRule + "\r\nRubato intro\r\n\r\nCaravan\r\n" + kRule + "\r\nDrum solo at bar 32\r\n\r\n"
                  "Blue Bossa\r\n" + kRule + "\r\nLatin feel");
}

TEST_F(SetNotesPageTest, LeavingWithImportedNotesAsksAndYesStoresThem)
{
    gw::frmsetlist* w = openOnNotes();
    button(w, "cmdImportNotes")->click();
    // The answer is given before leaving, because goPage() does not finish until the save question
    // is answered.
    dialogs->answer(MsgResult::Yes);
    ASSERT_TRUE(goPage(w, 1));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Do you want to save changes?");
    EXPECT_EQ(dialogs->messages()[0].title, "Save Changes");
    EXPECT_EQ(dialogs->messages()[0].icon, gw::MsgIcon::Question);
    EXPECT_EQ(dialogs->messages()[0].buttons, gw::MsgButtons::YesNo);
    EXPECT_EQ(column("SELECT set_txt FROM tblSetlists WHERE pksetid = 1"),
              QStringList{"Caravan\r\n" + kRule + "\r\nDrum solo at bar 32"});
}

TEST_F(SetNotesPageTest, NoDiscardsAndUndoRevertsTheFlagAndTheNotes)
{
    gw::frmsetlist* w = openOnNotes();
    // A click is used so that the change goes through the bound control into the buffered row, as
    // it does for a user.
    page(w)->favourite()->click();
    EXPECT_TRUE(buffered(w, "fave_flg").toBool());
    button(w, "Cmdundo1")->click();
    EXPECT_FALSE(buffered(w, "fave_flg").toBool());
    EXPECT_FALSE(page(w)->favourite()->isChecked());

    page(w)->favourite()->click();
    button(w, "cmdImportNotes")->click();
    dialogs->answer(MsgResult::No);
    ASSERT_TRUE(goPage(w, 1));
    // One message in all: Undo reverted the flag earlier without asking, and only leaving the page
    // brought the question.
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(scalar("SELECT fave_flg FROM tblSetlists WHERE pksetid = 1"), 0);
    EXPECT_EQ(column("SELECT IFNULL(set_txt, '') FROM tblSetlists WHERE pksetid = 1"), QStringList{""});
    // Entering the page again must show the stored values, not what the controls held before the
    // No.
    ASSERT_TRUE(goPage(w, 3));
    EXPECT_FALSE(page(w)->favourite()->isChecked());
    EXPECT_TRUE(page(w)->notes()->toPlainText().isEmpty());
}

TEST_F(SetNotesPageTest, SaveIsTheWindowsSave)
{
    gw::frmsetlist* w = openOnNotes();
    page(w)->favourite()->click();
    // Save writes at once and asks nothing, unlike leaving the page with the same change.
    button(w, "Cmdsave1")->click();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(scalar("SELECT fave_flg FROM tblSetlists WHERE pksetid = 1"), 1);
    // The running order stays as it was stored.
    EXPECT_EQ(column("SELECT fksongid FROM tblSetSongs WHERE fksetid = 1 ORDER BY norder"), (QStringList{"1", "2", "3"}));
}

TEST_F(SetNotesPageTest, PrintRightAfterAnImportPrintsTheStoredNotes)
{
    // The stored notes differ from what the import appends, so the printed text shows which of the
    // two was read.
    sql("UPDATE tblSetlists SET set_txt = ? WHERE pksetid = 1", {"Load in at 6 pm"});
    gw::frmsetlist* w = openOnNotes();
    button(w, "cmdImportNotes")->click();
    auto* print = button(w, "Cmdprint1");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), "&Print");
    EXPECT_EQ(print->toolTip(), "Print the displayed Setlist");
    print->click();
    // An ASSERT, because the next line reads the first preview and must not run when there is
    // none.
    ASSERT_EQ(presenter->previews.size(), 1);
    const QString text = presenter->previews[0].pageText(0);
    EXPECT_TRUE(text.startsWith("Jazz night at the Lantern\n")) << text;
    EXPECT_TRUE(text.contains("Load in at 6 pm")) << text;
    EXPECT_FALSE(text.contains("Drum solo")) << text;
    EXPECT_TRUE(dialogs->shown().empty());
    // Nothing was stored by printing, and the print rows are gone.
    EXPECT_FALSE(w->workspace().isOpen("tmpPrint"));
    // The import is still pending after printing; the stored text must be the one from the start
    // of the test.
    EXPECT_EQ(column("SELECT set_txt FROM tblSetlists WHERE pksetid = 1"), QStringList{"Load in at 6 pm"});
}

TEST_F(SetNotesPageTest, EveryControlHasANameAScreenReaderSpeaks)
{
    gw::frmsetlist* w = openOnNotes();
    EXPECT_EQ(w->pages()->tabText(2), "Additional Setlist Info");
    EXPECT_EQ(spoken(page(w)->favourite()), "Add to Favorite Setlists");
    EXPECT_EQ(spoken(page(w)->notes()), "Setlist Notes:");
    const std::pair<const char*, const char*> buttons[] = {
        {"cmdImportNotes", "Import Notes from Songs"}, {"Cmdprint1", "Print"}, {"Cmdsave1", "Save"}, {"Cmdundo1", "Undo"}};
    for (const auto& [name, text] : buttons) {
        gw::cmdbase* b = button(w, name);
        ASSERT_NE(b, nullptr) << name;
        // The button text carries an ampersand for its shortcut key, as in "&Print", but the
        // spoken name must come without it.
        EXPECT_EQ(spoken(b), QString::fromLatin1(text)) << name;
    }
    EXPECT_EQ(button(w, "Cmdsave1")->toolTip(), "Save the displayed Setlist");
    EXPECT_EQ(button(w, "Cmdundo1")->toolTip(), "Discard any un-saved changes");
}

} // namespace
} // namespace setpagestest
