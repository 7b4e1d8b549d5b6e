// The linked files of a song and the set lists that hold it: the naming of copies in the
// attachments folder, Add with its questions, the file dialog and the copy, Delete leaving the
// file on disk, Open File and Open File Location through the desktop, and the Setlists page with
// its cache.

#include "songdetailstest.h"

#include "core/globals.h"
#include "libs/cmdbase.h"
#include "libs/cntnav.h"
#include "libs/gengrid.h"
#include "libs/messages.h"
#include "libs/showinfolder.h"
#include "songs/songfiles.h"
#include "songs/songsetlists.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace songstest;
using gw::MsgButtons;
using gw::MsgIcon;
using gw::MsgResult;

namespace {

// Two songs, keys 1 and 2, and two folders: the attachments folder of the settings and one outside
// it. Which of the two a chosen file lies in decides whether Add asks about copying.
class SongFiles : public SongDetailsTest {
protected:
    void SetUp() override
    {
        SongDetailsTest::SetUp();
        addSongs({{"Intro Vamp"}, {"Outro"}});
        // Two songs are stored already, so the last key used is recorded as 2 before a test draws
        // a new key through the caller.
        sql("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 2)");
        attachments = QDir(gw::g().attachpath).absolutePath();
        elsewhere = folder.file("elsewhere");
        QDir().mkpath(elsewhere);
    }
    // The assertion in here ends only this helper, not the test that called it. The test is still
    // marked as failed.
    static void make(const QString& path, const QByteArray& bytes)
    {
        gwtest::writeAll(path, bytes);
        ASSERT_TRUE(QFileInfo::exists(path)) << path;
    }
    // Reads the store and not the caller's cursor, so a link found here has really been written.
    // Ordering by recno makes the list comparable with the order in which files were linked.
    QStringList linked(qint64 song) const
    {
        return column("SELECT attach_txt FROM tblAttach WHERE fksongid = ? ORDER BY recno", {song});
    }
    QString attachments, elsewhere;
};

} // namespace

// Only names are worked out here: the source exists once, and no case copies it.
TEST_F(SongFiles, ACopyTakesTheFirstFreeNumberedName)
{
    const QString src = elsewhere + "/intro.mp3";
    make(src, "tone");
    struct Case {
        QStringList present;
        const char* chosen;
        const char* target;
    };
    // The number goes before the last dot, so chart.v2.pdf becomes chart.v2 (1).pdf, and at the
    // end of a name without a dot. The lowest free number is taken, not the one after the highest:
    // with intro.mp3 and intro (2).mp3 present the result is intro (1).mp3.
    const Case cases[] = {
        {{}, "intro.mp3", "intro.mp3"},
        {{"intro.mp3"}, "intro.mp3", "intro (1).mp3"},
        {{"intro.mp3", "intro (1).mp3"}, "intro.mp3", "intro (2).mp3"},
        {{"intro.mp3", "intro (2).mp3"}, "intro.mp3", "intro (1).mp3"},
        {{"chart.v2.pdf"}, "chart.v2.pdf", "chart.v2 (1).pdf"},
        {{"README"}, "README", "README (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // The folder is emptied for each case, since a file left by the case before would push the
        // number up.
        QDir(attachments).removeRecursively();
        QDir().mkpath(attachments);
        for (const QString& p : c.present)
            make(attachments + "/" + p, "x");
        EXPECT_EQ(gw::attachtarget(attachments, elsewhere + "/" + c.chosen), attachments + "/" + c.target);
    }
    // The comparison ignores letter case and a closing slash.
    EXPECT_TRUE(gw::samefolder(attachments, attachments.toUpper() + "/"));
    EXPECT_FALSE(gw::samefolder(attachments, elsewhere));
}

TEST_F(SongFiles, AddCopiesIntoTheAttachmentsFolderUnderTheNextFreeNameAndLinksTheCopy)
{
    // The three files differ in content, so the checks below can tell a true copy from an
    // overwritten or mixed-up file.
    make(attachments + "/intro.mp3", "first");
    make(attachments + "/intro (1).mp3", "second");
    make(elsewhere + "/intro.mp3", "third take");
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(4);
    // Answers are queued before the click because the dialogs are answered while the click is
    // being handled. The first serves the file dialog, the second the question about copying.
    dialogs->answerFile(elsewhere + "/intro.mp3").answer(MsgResult::Yes);
    w->filespage()->cmdAdd()->click();

    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    const gw::FileRequest request = dialogs->fileDialogs()[0];
    EXPECT_EQ(request.kind, gw::FileDialogKind::Open);
    EXPECT_EQ(request.title, "Choose the file to attach");
    EXPECT_EQ(request.label, "Filename:");
    EXPECT_EQ(request.caption, "Attach");
    EXPECT_EQ(request.directory, gw::g().attachpath);
    EXPECT_TRUE(request.filters.isEmpty());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    gwtest::expectMessage(dialogs->messages()[0],
                          "This file is not stored in the application's Attachments folder--do you want to copy it "
                          "there?",
                          "", MsgIcon::Information, MsgButtons::YesNoCancel);
    EXPECT_EQ(dialogs->notices(), QStringList{"Copying file--please wait a moment..."});
    // intro.mp3 and intro (1).mp3 are taken, so the copy gets number 2.
    const QString copy = attachments + "/intro (2).mp3";
    EXPECT_EQ(gwtest::readAll(copy), "third take");
    EXPECT_EQ(gwtest::readAll(attachments + "/intro.mp3"), "first");
    EXPECT_EQ(linked(1), QStringList{copy});
    // The grid splits the stored path into file name and folder, the folder with the separators of
    // the platform, while the store keeps forward slashes.
    EXPECT_EQ(gridRows(w->filespage()->grid()), QStringList{"intro (2).mp3|" + QDir::toNativeSeparators(attachments)});
    // The link is written at once, apart from the song's save.
    EXPECT_FALSE(caller.songs()->hasPendingChanges());
    w->close();
}

TEST_F(SongFiles, NoLinksTheFileWhereItIsCancelLinksNothingAndAFileInTheFolderAsksNothing)
{
    make(elsewhere + "/chart.pdf", "chart");
    make(attachments + "/lyrics.txt", "words");
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(2));
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(4);

    // Cancel drops the whole Add, unlike No, which skips only the copy.
    dialogs->answerFile(elsewhere + "/chart.pdf").answer(MsgResult::Cancel);
    w->filespage()->cmdAdd()->click();
    EXPECT_TRUE(linked(2).isEmpty());

    dialogs->answerFile(elsewhere + "/chart.pdf").answer(MsgResult::No);
    w->filespage()->cmdAdd()->click();
    EXPECT_EQ(linked(2), QStringList{elsewhere + "/chart.pdf"});
    EXPECT_FALSE(QFileInfo::exists(attachments + "/chart.pdf"));

    // Forgets the messages of the two earlier Adds, so the empty lists checked below speak for the
    // next one alone.
    dialogs->clear();
    dialogs->answerFile(attachments + "/lyrics.txt");
    w->filespage()->cmdAdd()->click();
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_TRUE(dialogs->notices().isEmpty());
    EXPECT_EQ(linked(2), (QStringList{elsewhere + "/chart.pdf", attachments + "/lyrics.txt"}));
    // A single entry shows that the file was linked in place: a copy would have appeared as lyrics
    // (1).txt.
    EXPECT_EQ(QDir(attachments).entryList(QDir::Files), QStringList{"lyrics.txt"});

    // A cancelled dialog and a file that does not exist link nothing.
    dialogs->answerFile("").answerFile(elsewhere + "/missing.mp3");
    w->filespage()->cmdAdd()->click();
    w->filespage()->cmdAdd()->click();
    // Still the two links from above, and no dialog came up without a prepared answer.
    EXPECT_EQ(linked(2).size(), 2);
    EXPECT_EQ(dialogs->unscripted(), 0);
    w->close();
}

TEST_F(SongFiles, AddOnANeverSavedSongAsksToSaveFirst)
{
    make(elsewhere + "/demo.ogg", "demo");
    DetailsCaller caller;
    // The song has a key but no stored row yet, which is the state that makes Add ask for a save.
    const qint64 key = caller.add();
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(4);
    // No: nothing happens.
    dialogs->answer(MsgResult::No);
    w->filespage()->cmdAdd()->click();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    gwtest::expectMessage(dialogs->messages()[0], "Song must be saved before adding Attachments--save now?",
                          "Save Song", MsgIcon::Question, MsgButtons::YesNo);
    EXPECT_TRUE(dialogs->fileDialogs().empty());
    // Yes with no title: the save fails and nothing is linked.
    dialogs->clear();
    dialogs->answer(MsgResult::Yes);
    w->filespage()->cmdAdd()->click();
    // The question comes first, then the complaint of the failed save. The file dialog must not
    // open after that, since a link would point to a song that is not in the store.
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[1].text, "Please enter a Song Title.");
    EXPECT_TRUE(dialogs->fileDialogs().empty());
    // Yes with a title: stored, then linked.
    caller.songs()->setValue("songtitle", "Demo");
    dialogs->clear();
    // The answers follow the order of the dialogs: save the song, choose the file, do not copy it.
    // The link therefore names the file in its old folder.
    dialogs->answer(MsgResult::Yes).answerFile(elsewhere + "/demo.ogg").answer(MsgResult::No);
    w->filespage()->cmdAdd()->click();
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs WHERE pksongid = ?", {key}), QStringList{"Demo"});
    EXPECT_EQ(linked(key), QStringList{elsewhere + "/demo.ogg"});
    // Neither the save nor the link leaves anything pending in the window.
    EXPECT_FALSE(w->plChangesMade());
    w->close();
}

TEST_F(SongFiles, DeleteKeepsTheFileAndSelectsTheNextOrThePreviousRow)
{
    QStringList files;
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3"}) {
        files << attachments + "/" + n;
        make(files.last(), n);
        sql("INSERT INTO tblAttach (fksongid, attach_txt) VALUES (1, ?)", {files.last()});
    }
    // A link of the other song, to show that the window lists and deletes only those of its own
    // song. The file itself is never created, as nothing here opens it.
    sql("INSERT INTO tblAttach (fksongid, attach_txt) VALUES (2, ?)", {attachments + "/other.mp3"});
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(4);
    // The window moves this same cursor, so its current row tells which link is selected.
    gw::Cursor* attach = caller.ws().cursor("tblAttach");
    EXPECT_EQ(gridRows(w->filespage()->grid()).size(), 3);
    EXPECT_EQ(attach->value("attach_txt").toString(), files[0]);
    // A screen reader reads the list by its name and row by row.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w->filespage()->grid());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), "Linked Files");
    ASSERT_NE(list->tableInterface(), nullptr);
    EXPECT_EQ(list->tableInterface()->rowCount(), 3);
    // Rows count from 0, so row 1 is the second file.
    EXPECT_EQ(list->tableInterface()->cellAt(1, 0)->text(QAccessible::Name), "b.mp3");

    // Selects the middle one of three, so that there is a row on either side when it is deleted.
    ASSERT_TRUE(attach->goVisible(1));
    dialogs->answer(MsgResult::No);
    w->filespage()->cmdDelete()->click();
    EXPECT_EQ(linked(1).size(), 3);
    dialogs->answer(MsgResult::Yes);
    w->filespage()->cmdDelete()->click();
    gwtest::expectDeleteQuestion(dialogs->messages().back());
    EXPECT_EQ(linked(1), (QStringList{files[0], files[2]}));
    // Only the link goes; the file stays in the folder.
    EXPECT_TRUE(QFileInfo::exists(files[1]));
    EXPECT_EQ(attach->value("attach_txt").toString(), files[2]);  // the next one
    // The rows are now a.mp3 and c.mp3 with c.mp3 selected. Deleting it leaves no next row, so the
    // selection falls back to a.mp3.
    dialogs->answer(MsgResult::Yes);
    w->filespage()->cmdDelete()->click();
    EXPECT_EQ(attach->value("attach_txt").toString(), files[0]);  // the last went: the previous one

    // Open File and Open File Location go to the desktop.
    w->filespage()->cmdOpen()->click();
    EXPECT_EQ(opened, QStringList{files[0]});
    w->filespage()->cmdLocation()->click();
    EXPECT_EQ(shownInFolder, QStringList{files[0]});

    // Without a row nothing happens.
    dialogs->answer(MsgResult::Yes);
    // This removes a.mp3, the last link of the song. The count of dialogs is taken after it, so
    // the second Delete must not even ask.
    w->filespage()->cmdDelete()->click();
    const auto before = dialogs->shown().size();
    w->filespage()->cmdDelete()->click();
    w->filespage()->cmdOpen()->click();
    w->filespage()->cmdLocation()->click();
    EXPECT_EQ(dialogs->shown().size(), before);
    // The one entry is the file opened earlier; the click without a row added none.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(linked(2).size(), 1);
    w->close();
    // Closed: the caller's linked-file table shows every row again.
    EXPECT_EQ(attach->visibleCount(), 1);
}

TEST_F(SongFiles, TheSetlistsPageListsEachSetListOnceNewestFirstAndFollowsTheSong)
{
    const int quartet = addAct("The Quartet");
    const int duo = addAct("Acoustic Duo");
    // Song 1 stands twice in this running order and must still give one row.
    addSet(1, "Spring Ball", "2026-04-18", quartet, {1, 2, 1});
    addSet(2, "Jazz Brunch", "2026-06-07", duo, {1});
    // No act has key 99, and a set list whose act cannot be found is left out, although it would
    // be the newest for song 1.
    addSet(3, "Lost act", "2026-07-01", 99, {1});
    addSet(4, "Only the outro", "2026-08-01", quartet, {2});
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(5);
    // June comes before April, whereas the order of the keys would put Spring Ball first.
    EXPECT_EQ(gridRows(w->setspage()->grid()),
              (QStringList{"06/07/2026|Jazz Brunch|Acoustic Duo", "04/18/2026|Spring Ball|The Quartet"}));
    EXPECT_EQ(w->setspage()->builtfor(), 1);
    // Kept while the song stays; built again for another song.
    addSet(5, "Added meanwhile", "2026-09-01", quartet, {1});
    w->pageframe()->setCurrentIndex(0);
    w->pageframe()->setCurrentIndex(5);
    EXPECT_EQ(gridRows(w->setspage()->grid()).size(), 2);
    // In title order Intro Vamp is followed by Outro, so this moves from song 1 to song 2 and the
    // page has to be built anew.
    w->navigator()->cmdnext()->click();
    w->pageframe()->setCurrentIndex(5);
    EXPECT_EQ(w->setspage()->builtfor(), 2);
    EXPECT_EQ(gridRows(w->setspage()->grid()),
              (QStringList{"08/01/2026|Only the outro|The Quartet", "04/18/2026|Spring Ball|The Quartet"}));
    w->close();
    // The page's temporary cursor lives in the caller's workspace, so closing the window has to
    // remove it there.
    EXPECT_FALSE(caller.ws().isOpen("tmpSongSets"));
}

// A song without set lists is a normal case: an empty grid and no message.
TEST_F(SongFiles, ASongInNoSetListShowsAnEmptyList)
{
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(2));
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(5);
    EXPECT_TRUE(gridRows(w->setspage()->grid()).isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
    w->close();
}

TEST_F(SongFiles, WithoutAFileManagerOpenFileLocationOpensTheFolder)
{
    const QString file = attachments + "/take.wav";
    make(file, "take");
    sql("INSERT INTO tblAttach (fksongid, attach_txt) VALUES (1, ?)", {file});
    QStringList asked;
    // Replaces the fixture's recorder with one that reports failure, which makes the window fall
    // back to opening the folder. It refers to a local list, so the window is closed before the
    // test ends; the fixture's teardown then removes it.
    gw::setFileManagerShow([&](const QString& f) {
        asked << f;
        return false;  // no file manager answered
    });
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(4);
    // A double click on a row opens the file.
    gw::gengrid* grid = w->filespage()->grid();
    // The click goes to the viewport, since the cell's rectangle is given in viewport coordinates.
    gwtest::doubleClick(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(opened, QStringList{file});
    w->filespage()->cmdLocation()->click();
    EXPECT_EQ(asked, QStringList{file});
    // The first entry comes from the double click, the second is the folder opened as fallback.
    EXPECT_EQ(opened, (QStringList{file, attachments}));
    w->close();
}

TEST_F(SongFiles, ACopyThatFailsSaysSoAndLinksNothing)
{
    make(elsewhere + "/intro.mp3", "tone");
    // The attachments folder setting names a file: nothing can be copied into it.
    const QString blocked = folder.file("blocked");
    make(blocked, "not a folder");
    // Must be set before the window is used. The fixture's own attachments member keeps the old
    // path, so the expected text is built from the blocked one.
    gw::g().attachpath = blocked;
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    w->pageframe()->setCurrentIndex(4);
    dialogs->answerFile(elsewhere + "/intro.mp3").answer(MsgResult::Yes);
    w->filespage()->cmdAdd()->click();
    // The dialog starts where it can, the folder setting being no folder.
    EXPECT_TRUE(dialogs->fileDialogs()[0].directory.isEmpty());
    // The question about copying comes first, then the failure. Nothing is linked afterwards,
    // neither the missing copy nor the original file.
    ASSERT_EQ(dialogs->messages().size(), 2u);
    gwtest::expectMessage(dialogs->messages()[1],
                          "The file could not be copied to " + QDir::toNativeSeparators(blocked + "/intro.mp3") + ".",
                          "Copy Failed", MsgIcon::Stop, MsgButtons::Ok);
    EXPECT_TRUE(linked(1).isEmpty());
    EXPECT_TRUE(gridRows(w->filespage()->grid()).isEmpty());
    w->close();
}
