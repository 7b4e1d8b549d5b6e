// The linked files page: curAttach in running order with norder and myext, the type filter over
// the grid and the playlist, Open, Open File Location and Open Folder, the media folder with its
// create question and LASTMEDIAPATH, Copy to Media Folder and Undo.

#include "setpages_fixture.h"

#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/filelib.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/gigkit.h"
#include "libs/txtpickname.h"
#include "libs/widgettest.h"
#include "setlists/setmediapage.h"
#include "shell/inimgr.h"
#include "songs/mediaplayercontrol.h"
#include "songs/wmplayer.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <system_error>

using namespace findsettest;
using gw::MsgIcon;
using gw::MsgResult;

namespace setpagestest {
namespace {

// Drives the fourth page of the set list window through its own controls and checks what reaches
// the grid, the buffered set list row, the database and the disk. SetUp stores songs, links and
// two set lists; openOnFiles() opens a window on one of them, and the tests then press buttons or
// call setmediafolder(). Message boxes, file dialogs and opened URLs are recorded by the fixture,
// so answers are given before the action that asks. Entering the page builds its list from the
// stored rows, which is why tests change the database first or leave the page and come back.
const char* const kAskCreate = "Directory does not exist--do you want to create it?";

// Gives an empty string when the widget has no accessible interface, so a comparison fails with a
// readable message and the test does not crash on a null pointer.
QString spoken(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// The label a screen reader reads for the control (on Linux a combo box speaks its entry as its
// name and its label through this relation).
QString labelledBy(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a)
        return {};
    // Only relations of the Label kind are asked for, and the first one decides; the loop never
    // reaches a second turn. A control without a label falls through to the empty string.
    for (const auto& [other, relation] : a->relations(QAccessible::Label))
        return other->text(QAccessible::Name);
    return {};
}

// Every test starts from the same two set lists: set 1 plays songs 3, 4 and 1, and set 2 plays
// song 2 alone. Tests that need other links or another order add or delete rows before they open
// the window.
class SetMediaPageTest : public SetPagesTest {
protected:
    void SetUp() override
    {
        SetPagesTest::SetUp();
        addSong(1, "Autumn Leaves", "J. Kosma", "04:10", act);
        addSong(2, "Blue Bossa", "K. Dorham", "05:10", act);
        addSong(3, "Caravan", "J. Tizol", "06:00", act);
        addSong(4, "Misty", "E. Garner", "03:00", act);
        // Files linked in an order of their own; the page lists them in running order.
        caravanPdf = attach(3, "charts/Caravan.pdf");
        // The linking order matters to the expected lists: Caravan has its pdf linked before its
        // mp3, Autumn Leaves its mp3 before its pdf, and the page keeps that order within a song.
        leavesMp3 = attach(1, "Autumn Leaves.mp3");
        caravanMp3 = attach(3, "Caravan.mp3");
        bossaMp3 = attach(2, "Blue Bossa.mp3");
        leavesPdf = attach(1, "charts/Autumn Leaves.pdf");
        addSet(1, "Jazz night at the Lantern", QDate::currentDate(), act);
        addOrder(1, {3, 4, 1}, 1);  // Caravan, Misty (no files), Autumn Leaves; Blue Bossa is not played
        addSet(2, "Sunday brunch", QDate::currentDate().addDays(3), act);
        addOrder(2, {2}, 10);
        setCounter("tblsetsongs", 10);
        // The counter stands at the highest set list key stored above, which is 2.
        setCounter("tblsetlists", 2);
        // The player window is registered here because playlist() presses cmdPlaylist and expects
        // a wmplayer to come up.
        gw::registerMediaPlayerWindow();
    }

    // Selects the set list before changing pages, since the file list is built for the selected
    // set list when the page is entered. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    gw::frmsetlist* openOnFiles(qint64 set = 1)
    {
        gw::frmsetlist* w = open();
        selectSet(w, set);
        EXPECT_TRUE(goPage(w, 4));
        return w;
    }
    // goPage() and find() number the pages from 1, while the tab widget counts from 0, so page 4
    // is widget 3. The cast gives null if another kind of page stands there.
    gw::SetMediaPage* page(gw::frmsetlist* w) const { return qobject_cast<gw::SetMediaPage*>(w->pages()->widget(3)); }
    gw::cmdbase* button(gw::frmsetlist* w, const char* name) const { return find<gw::cmdbase>(w, name, 4); }
    gw::Cursor* files(gw::frmsetlist* w) const { return w->workspace().cursor("curAttach"); }
    // Picks an entry the way a user would. It returns void because ASSERT_GE needs that, and a
    // missing entry ends the helper before an index of -1 is set.
    void chooseType(gw::frmsetlist* w, const QString& entry)
    {
        auto* box = page(w)->typelist();
        const int i = box->findText(entry);
        ASSERT_GE(i, 0) << entry;
        box->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
        // signal is emitted by hand.
        emit box->activated(i);
        gwtest::settle();
    }
    // Only builds a path below the test's temporary folder. A test that needs the folder to exist
    // must make it with mkpath(), otherwise setting it brings the create question.
    QString mediaFolder(const QString& name = "gig") const { return QDir(folder.path()).filePath(name); }
    // The files of the playlist the media player builds from the page as it stands.
    QStringList playlist(gw::frmsetlist* w)
    {
        QStringList items;
        // The timer must be started before the click: the player is modal, so click() does not
        // return until it closes. The lambda runs inside the player's own event loop, reads the
        // list and closes the window, which lets click() return with items filled.
        QTimer::singleShot(0, [&] {
            auto* player = qobject_cast<gw::wmplayer*>(QApplication::activeModalWidget());
            ASSERT_NE(player, nullptr);
            for (int i = 0; i < player->control()->playlist().count(); ++i)
                items << player->control()->playlist().item(i).url.toLocalFile();
            player->close();
        });
        button(w, "cmdPlaylist")->click();
        return items;
    }

    // The paths attach() returned, compared with the local paths of the playlist items and of the
    // opened URLs.
    QString caravanPdf, leavesMp3, caravanMp3, bossaMp3, leavesPdf;
};

TEST_F(SetMediaPageTest, ListsTheFilesOfTheSongsInRunningOrderWithTheirPlaceAndType)
{
    gw::frmsetlist* w = openOnFiles();
    const QString library = filesFolder() + "/";
    EXPECT_EQ(gridRows(w), (QStringList{"Caravan.pdf | " + library + "charts/", "Caravan.mp3 | " + library,
                                        "Autumn Leaves.mp3 | " + library, "Autumn Leaves.pdf | " + library + "charts/"}));
    gw::Cursor* c = files(w);
    QStringList placed;
    for (int i = 0; i < c->visibleCount(); ++i)
        placed << QStringLiteral("%1 %2 %3")
                      .arg(c->visibleRow(i).value("fksongid").toInt())
                      .arg(c->visibleRow(i).value("norder").toInt())
                      .arg(c->visibleRow(i).value("myext").toString());
    // Each entry is song key, place and extension. Misty holds place 2 but has no files, so the
    // places go from 1 for Caravan to 3 for Autumn Leaves without closing the gap.
    EXPECT_EQ(placed, (QStringList{"3 1 pdf", "3 1 mp3", "1 3 mp3", "1 3 pdf"}));
    // Each extension is offered once although two files carry it, after the entry for all files.
    EXPECT_EQ(types(w), (QStringList{"*.* (All Files)", "*.mp3", "*.pdf"}));
    EXPECT_EQ(page(w)->typelist()->currentIndex(), 0);
    // The first file is current; the grid's headers are the page's.
    EXPECT_EQ(c->visiblePosition(), 0);
    auto* grid = page(w)->grid();
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "File Name");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "File Location");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(SetMediaPageTest, ASongPlacedTwiceShowsItsFilesTwice)
{
    // The order from SetUp is replaced before the window opens. Song 1 now stands at places 1 and
    // 3 with Misty between them, so its two files make 2 x 2 = 4 rows.
    sql("DELETE FROM tblSetSongs WHERE fksetid = 1");
    addOrder(1, {1, 4, 1}, 20);
    gw::frmsetlist* w = openOnFiles();
    EXPECT_EQ(gridRows(w).size(), 4);
    QStringList names;
    for (const QString& row : gridRows(w))
        names << row.section(" | ", 0, 0);
    EXPECT_EQ(names, (QStringList{"Autumn Leaves.mp3", "Autumn Leaves.pdf", "Autumn Leaves.mp3", "Autumn Leaves.pdf"}));
}

TEST_F(SetMediaPageTest, ExtensionsAreCutToFourLettersAndSortedByCharacterCode)
{
    attach(4, "Misty.aiff2");     // five letters: "aiff"
    attach(4, "Misty LIVE.MP3");  // upper case: an entry of its own, before the lower-case one
    attach(4, "README");          // no extension
    gw::frmsetlist* w = openOnFiles();
    // The capital M has a lower character code than the small a, so "*.MP3" comes before "*.aiff".
    // The file without an extension gives "*.", which sorts before every longer entry.
    EXPECT_EQ(types(w), (QStringList{"*.* (All Files)", "*.", "*.MP3", "*.aiff", "*.mp3", "*.pdf"}));
    chooseType(w, "*.aiff");
    // The filter compares the shortened extension, not the end of the file name: "*.aiff" finds a
    // file that ends in ".aiff2".
    EXPECT_EQ(gridRows(w), QStringList{"Misty.aiff2 | " + filesFolder() + "/"});
    chooseType(w, "*.MP3");
    // Letter case counts in the filter as well, so the two files ending in ".mp3" stay out.
    EXPECT_EQ(gridRows(w), QStringList{"Misty LIVE.MP3 | " + filesFolder() + "/"});
}

TEST_F(SetMediaPageTest, TheTypeFilterLimitsTheListTheCopyAndThePlaylist)
{
    gw::frmsetlist* w = openOnFiles();
    EXPECT_EQ(playlist(w), (QStringList{caravanPdf, caravanMp3, leavesMp3, leavesPdf}));
    chooseType(w, "*.mp3");
    EXPECT_EQ(gridRows(w), (QStringList{"Caravan.mp3 | " + filesFolder() + "/", "Autumn Leaves.mp3 | " + filesFolder() + "/"}));
    // The filter hides Caravan.pdf, which was the current row, so the first row still visible
    // becomes current.
    EXPECT_EQ(files(w)->visiblePosition(), 0);
    EXPECT_EQ(playlist(w), (QStringList{caravanMp3, leavesMp3}));

    // The folder is made first so that setmediafolder() takes it without asking the create
    // question.
    QDir().mkpath(mediaFolder());
    ASSERT_TRUE(page(w)->setmediafolder(mediaFolder()));
    button(w, "cmdCopy")->click();
    EXPECT_EQ(QDir(mediaFolder()).entryList(QDir::Files, QDir::Name), (QStringList{"Autumn Leaves.mp3", "Caravan.mp3"}));

    // Back on the browser the filter goes; page 4 starts again on every file.
    dialogs->answer(MsgResult::No);
    // Setting the media folder left a pending change in the set list, so leaving the page asks
    // whether to save; the No given above answers that.
    ASSERT_TRUE(goPage(w, 1));
    EXPECT_FALSE(files(w)->filtered());
    EXPECT_EQ(files(w)->visibleCount(), 4);
    ASSERT_TRUE(goPage(w, 4));
    EXPECT_EQ(page(w)->typelist()->currentText(), "*.* (All Files)");
    EXPECT_EQ(gridRows(w).size(), 4);
}

TEST_F(SetMediaPageTest, CopyStopsAtTheFirstFailingCopyWithItsErrorText)
{
    const QString gone = attach(1, "Autumn Leaves (live).mp3", false);  // linked, no longer on disk
    QDir().mkpath(mediaFolder());
    // A folder stands where the second file would go: its copy fails.
    QDir().mkpath(QDir(mediaFolder()).filePath("Caravan.mp3"));
    gw::frmsetlist* w = openOnFiles();
    ASSERT_TRUE(page(w)->setmediafolder(mediaFolder()));
    // The third row is made current so that the later comparison of record numbers shows that the
    // copy, which walks the list, puts the user back on the same row even when it fails.
    files(w)->goVisible(2);
    const qint64 current = files(w)->recno();
    dialogs->clear();
    button(w, "cmdCopy")->click();

    const QString wait = " - please wait a moment...";
    // The notice for a file comes before its copy is tried, so the failing file has one too, while
    // the files after it have none.
    EXPECT_EQ(dialogs->notices(), (QStringList{"Copying file " + caravanPdf + wait, "Copying file " + caravanMp3 + wait}));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const gw::MessageRequest m = dialogs->messages()[0];
    // The expected wording is taken from the standard library's own error code, because the text
    // differs between platforms.
    EXPECT_EQ(m.text, "Error: " + QString::fromLocal8Bit(std::make_error_code(std::errc::invalid_argument).message().c_str()));
    EXPECT_EQ(m.title, "Error");
    EXPECT_EQ(m.icon, MsgIcon::Stop);
    EXPECT_EQ(m.buttons, gw::MsgButtons::Ok);
    // The first file was copied, nothing after the failure.
    EXPECT_EQ(QDir(mediaFolder()).entryList(QDir::Files), QStringList{"Caravan.pdf"});
    EXPECT_EQ(files(w)->recno(), current);
    // The folder is remembered for the next folder dialog although the copy broke off.
    EXPECT_EQ(gw::oini()->GetValue("GIGWRIGHT", "LASTMEDIAPATH"), mediaFolder());
    Q_UNUSED(gone);
}

TEST_F(SetMediaPageTest, CopySkipsMissingFilesSilentlyAndReplacesCopiesMadeBefore)
{
    // The missing file belongs to Caravan and is listed ahead of the Autumn Leaves files, so the
    // copies expected below also show that the work goes on after it.
    attach(3, "Caravan (old take).mp3", false);
    QDir().mkpath(mediaFolder());
    QFile stale(QDir(mediaFolder()).filePath("Caravan.mp3"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an older copy");
    stale.close();
    gw::frmsetlist* w = openOnFiles();
    // The trailing blanks must be dropped from the path, or the copies would not land in the
    // folder checked below.
    ASSERT_TRUE(page(w)->setmediafolder(mediaFolder() + "  "));
    button(w, "cmdCopy")->click();
    EXPECT_TRUE(dialogs->messages().empty());
    // Five files are listed and one is missing from disk: a missing file gets no notice, which
    // leaves four.
    EXPECT_EQ(dialogs->notices().size(), 4);
    EXPECT_EQ(QDir(mediaFolder()).entryList(QDir::Files, QDir::Name),
              (QStringList{"Autumn Leaves.mp3", "Autumn Leaves.pdf", "Caravan.mp3", "Caravan.pdf"}));
    // The stale file held other bytes, so the content of the linked file proves it was
    // overwritten.
    EXPECT_EQ(gwtest::readAll(QDir(mediaFolder()).filePath("Caravan.mp3")), QByteArray("tone"));
}

TEST_F(SetMediaPageTest, CopyWithoutAnExistingMediaFolderSaysSo)
{
    for (const QString& stored : {QString(), mediaFolder("deleted")}) {
        SCOPED_TRACE(stored.toStdString());
        sql("UPDATE tblSetlists SET media_val = ? WHERE pksetid = 1", {stored});
        dialogs->clear();
        // Only a stored folder that is gone brings the create question on entering the page. It is
        // answered No so that the folder is still missing when Copy is pressed.
        if (!stored.isEmpty())
            dialogs->answer(MsgResult::No);
        gw::frmsetlist* w = openOnFiles();
        button(w, "cmdCopy")->click();
        const auto messages = dialogs->messages();
        ASSERT_FALSE(messages.empty());
        // The last message is the one from Copy. With the deleted folder the create question
        // stands before it, with an empty value nothing does.
        EXPECT_EQ(messages.back().text, "The specified Media Folder does not exist.");
        EXPECT_EQ(messages.back().title, "Directory Does Not Exist");
        EXPECT_EQ(messages.back().icon, MsgIcon::Exclamation);
        EXPECT_TRUE(dialogs->notices().isEmpty());
        // Drops the window so that the next round opens a new one and reads the changed media_val.
        windows.clear();
    }
}

TEST_F(SetMediaPageTest, TheStoredMediaFolderShownOnEnteringNeverCountsAsAChange)
{
    QDir().mkpath(mediaFolder("Gig Folder"));
    struct Case {
        const char* what;
        QString stored;
        std::optional<MsgResult> answer;  // to the create question
        bool existsAfter;
    };
    const Case cases[] = {
        {"an existing folder", mediaFolder("Gig Folder"), std::nullopt, true},
        {"an existing folder stored in other letter case", mediaFolder("GIG FOLDER"), std::nullopt, false},
        {"a deleted folder, not made again", mediaFolder("deleted"), MsgResult::No, false},
        {"a deleted folder, made again", mediaFolder("made again"), MsgResult::Yes, true},
        {"no folder", QString(), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("UPDATE tblSetlists SET media_val = ? WHERE pksetid = 1", {c.stored});
        dialogs->clear();
        // A case-insensitive file system holds the folder already; here the question comes.
        const bool asks = !c.stored.isEmpty() && !QFileInfo(c.stored).isDir();
        // The answer has to be ready before the window opens, since the question comes while the
        // page is being entered.
        if (asks)
            dialogs->answer(c.answer.value_or(MsgResult::No));
        gw::frmsetlist* w = openOnFiles();
        // The picker shows the stored path as it was written, even when the folder is gone and the
        // user declined to make it.
        EXPECT_EQ(page(w)->picker()->path_name(), c.stored);
        EXPECT_EQ(page(w)->picker()->txtFile_Name()->text(), c.stored);
        if (asks) {
            ASSERT_EQ(dialogs->messages().size(), 1u);
            EXPECT_EQ(dialogs->messages()[0].text, kAskCreate);
            EXPECT_EQ(dialogs->messages()[0].title, "Create Directory?");
            EXPECT_EQ(dialogs->messages()[0].icon, MsgIcon::Question);
            EXPECT_EQ(dialogs->messages()[0].buttons, gw::MsgButtons::YesNo);
        } else {
            EXPECT_TRUE(dialogs->messages().empty());
        }
        EXPECT_EQ(QFileInfo(c.stored).isDir(), c.existsAfter || QFileInfo(c.stored).isDir());
        gw::Cursor* sets = w->workspace().cursor("tblSetlists");
        // Filling the picker from the stored row must not write back to it; otherwise looking at
        // the page would be enough to bring the save question on leaving.
        EXPECT_FALSE(sets->hasPendingChanges());
        // Leaving asks nothing.
        const size_t before = dialogs->messages().size();
        ASSERT_TRUE(goPage(w, 1));
        EXPECT_EQ(dialogs->messages().size(), before);
        windows.clear();
    }
}

TEST_F(SetMediaPageTest, TheSameFolderInOtherLettersOrWithBlanksIsNoChange)
{
    QDir().mkpath(mediaFolder("gig"));
    QDir().mkpath(mediaFolder("GIG"));  // on a case-sensitive file system a folder of its own
    sql("UPDATE tblSetlists SET media_val = ? WHERE pksetid = 1", {mediaFolder("gig")});
    gw::frmsetlist* w = openOnFiles();
    // Both spellings pass as the stored folder: one differs only in letter case, the other only in
    // blanks at the ends. The picker takes over the trimmed text, yet the set list row gets no
    // pending change.
    for (const QString& typed : {mediaFolder("GIG"), "  " + mediaFolder("gig") + "  "}) {
        SCOPED_TRACE(typed.toStdString());
        ASSERT_TRUE(page(w)->setmediafolder(typed));
        EXPECT_EQ(page(w)->picker()->path_name(), typed.trimmed());
        EXPECT_FALSE(w->workspace().cursor("tblSetlists")->hasPendingChanges());
    }
    ASSERT_TRUE(goPage(w, 1));
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(SetMediaPageTest, AFolderThatDoesNotExistIsMadeOnYesAndNotTakenOnNo)
{
    QDir().mkpath(mediaFolder("first"));
    sql("UPDATE tblSetlists SET media_val = ? WHERE pksetid = 1", {mediaFolder("first")});
    gw::frmsetlist* w = openOnFiles();
    gw::SetMediaPage* p = page(w);

    dialogs->answer(MsgResult::No);
    EXPECT_FALSE(p->setmediafolder(mediaFolder("second")));
    // A refused folder leaves three things at the old value: the picker's path, the text in its
    // box and the buffered media_val.
    EXPECT_EQ(p->picker()->path_name(), mediaFolder("first"));
    EXPECT_EQ(p->picker()->txtFile_Name()->text(), mediaFolder("first"));
    EXPECT_EQ(buffered(w, "media_val").toString(), mediaFolder("first"));
    EXPECT_FALSE(QFileInfo::exists(mediaFolder("second")));

    // Typed into the box: the folder is set when the user leaves it.
    dialogs->answer(MsgResult::Yes);
    p->picker()->txtFile_Name()->setFocus();
    p->picker()->txtFile_Name()->selectAll();
    QTest::keyClicks(p->picker()->txtFile_Name(), mediaFolder("second/sub"));
    EXPECT_EQ(dialogs->messages().size(), 1u) << "no question while typing";
    // Moving the focus to another control is what commits the typed path, so the question comes
    // here and not during the key strokes.
    button(w, "cmdCopy")->setFocus();
    gwtest::settle();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[1].text, kAskCreate);
    // The parent "second" was refused earlier and does not exist, so both levels are made at once.
    EXPECT_TRUE(QFileInfo(mediaFolder("second/sub")).isDir());
    EXPECT_EQ(buffered(w, "media_val").toString(), mediaFolder("second/sub"));

    // A folder that cannot be made: the error, and the value is not taken.
    const QString blocked = QDir(filesFolder()).filePath("Caravan.mp3/inside");
    // Caravan.mp3 is a file, so no folder can be made below it. The Yes leads to an attempt that
    // fails with the not_a_directory error.
    dialogs->answer(MsgResult::Yes);
    EXPECT_FALSE(p->setmediafolder(blocked));
    // The four messages are the question answered No, the one for the typed folder, the one for
    // the blocked folder and then the error.
    ASSERT_EQ(dialogs->messages().size(), 4u);
    EXPECT_EQ(dialogs->messages()[3].text,
              "Error: " + QString::fromLocal8Bit(std::make_error_code(std::errc::not_a_directory).message().c_str()));
    EXPECT_EQ(dialogs->messages()[3].title, "Error");
    EXPECT_EQ(dialogs->messages()[3].icon, MsgIcon::Stop);
    EXPECT_EQ(buffered(w, "media_val").toString(), mediaFolder("second/sub"));

    // The change is pending: leaving asks, Yes stores it.
    dialogs->answer(MsgResult::Yes);
    ASSERT_TRUE(goPage(w, 1));
    EXPECT_EQ(dialogs->messages().back().text, "Do you want to save changes?");
    EXPECT_EQ(column("SELECT media_val FROM tblSetlists WHERE pksetid = 1"), QStringList{mediaFolder("second/sub")});
}

TEST_F(SetMediaPageTest, TheFolderDialogStartsInThePickersFolderElseTheLastMediaFolder)
{
    gw::oini()->SetValue("GIGWRIGHT", "LASTMEDIAPATH", mediaFolder("last"));
    gw::frmsetlist* w = openOnFiles();
    QDir().mkpath(mediaFolder("chosen"));
    dialogs->answerFile(mediaFolder("chosen"));
    page(w)->picker()->Command1()->click();
    // The second dialog is cancelled. It is opened only to see its starting folder, and the picker
    // must keep the folder chosen before.
    dialogs->answerFile("");  // cancelled
    page(w)->picker()->Command1()->click();
    const auto requests = dialogs->fileDialogs();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, gw::FileDialogKind::Folder);
    EXPECT_EQ(requests[0].title, "Please select a folder");
    EXPECT_EQ(requests[0].label, "Folder Name");
    // Set 1 has no media folder yet, so the first dialog starts at LASTMEDIAPATH; by the second
    // one the picker holds "chosen", which takes precedence.
    EXPECT_EQ(requests[0].directory, mediaFolder("last"));
    EXPECT_EQ(requests[1].directory, mediaFolder("chosen"));
    EXPECT_EQ(page(w)->picker()->path_name(), mediaFolder("chosen"));
    EXPECT_EQ(buffered(w, "media_val").toString(), mediaFolder("chosen"));

    // Without either, the program's current folder.
    windows.clear();
    gw::oini()->SetValue("GIGWRIGHT", "LASTMEDIAPATH", "");
    dialogs->clear();
    // Set 2 has no media folder of its own, and with LASTMEDIAPATH emptied above only the last
    // fallback remains.
    w = openOnFiles(2);
    dialogs->answerFile("");
    page(w)->picker()->Command1()->click();
    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs()[0].directory, QDir::currentPath());
}

TEST_F(SetMediaPageTest, OpenOpenFileLocationAndOpenFolder)
{
    gw::frmsetlist* w = openOnFiles();
    files(w)->goVisible(1);
    button(w, "Cmdopen1")->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(caravanMp3)});
    // A double click on a row opens it too.
    auto* grid = page(w)->grid();
    // The double click also makes row 3 current, and the Open File Location check below relies on
    // that.
    gwtest::doubleClick(grid->viewport(), grid->visualRect(grid->model()->index(3, 0)).center());
    EXPECT_EQ(opened.size(), 2);
    // value() gives an empty QUrl when the entry is missing, so the check fails without reading
    // past the end of the list.
    EXPECT_EQ(opened.value(1), QUrl::fromLocalFile(leavesPdf));

    button(w, "Cmdopen2")->click();
    EXPECT_EQ(shownInFileManager, QList<QUrl>{QUrl::fromLocalFile(leavesPdf)});

    // Open Folder does nothing without a media folder, even with files listed.
    button(w, "Cmdopen3")->click();
    EXPECT_EQ(shownInFileManager.size(), 1);
    QDir().mkpath(mediaFolder());
    ASSERT_TRUE(page(w)->setmediafolder(mediaFolder()));
    button(w, "Cmdopen3")->click();
    EXPECT_EQ(shownInFileManager.value(1), QUrl::fromLocalFile(mediaFolder()));
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(SetMediaPageTest, OpeningFindsNothingToOpenWithoutFiles)
{
    gw::frmsetlist* w = openOnFiles(2);
    sql("DELETE FROM tblAttach");
    // The links were deleted while the page was showing, so it is left and entered again to build
    // the list anew.
    ASSERT_TRUE(goPage(w, 1));
    ASSERT_TRUE(goPage(w, 4));
    EXPECT_TRUE(gridRows(w).isEmpty());
    EXPECT_EQ(types(w), QStringList{"*.* (All Files)"});
    for (const char* name : {"Cmdopen1", "Cmdopen2"})
        button(w, name)->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(shownInFileManager.isEmpty());
    // The player opens even with nothing to play: playlist() asserts that it is the active modal
    // window.
    EXPECT_TRUE(playlist(w).isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(SetMediaPageTest, UndoShowsTheStoredFolderAgainAndRebuildsTheList)
{
    QDir().mkpath(mediaFolder("stored"));
    QDir().mkpath(mediaFolder("other"));
    sql("UPDATE tblSetlists SET media_val = ? WHERE pksetid = 1", {mediaFolder("stored")});
    gw::frmsetlist* w = openOnFiles();
    // A filter is chosen first so that the index and the four rows checked after Undo show that
    // the filter was reset, not merely left alone.
    chooseType(w, "*.pdf");
    ASSERT_TRUE(page(w)->setmediafolder(mediaFolder("other")));
    EXPECT_TRUE(w->workspace().cursor("tblSetlists")->hasPendingChanges());
    button(w, "Cmdundo1")->click();
    EXPECT_FALSE(w->workspace().cursor("tblSetlists")->hasPendingChanges());
    EXPECT_EQ(page(w)->picker()->path_name(), mediaFolder("stored"));
    EXPECT_EQ(page(w)->typelist()->currentIndex(), 0);
    EXPECT_EQ(gridRows(w).size(), 4);
}

TEST_F(SetMediaPageTest, TheListShowsWhatIsStoredForTheSetListShown)
{
    // Another set list shows its own files; files linked meanwhile show on the next entry.
    gw::frmsetlist* w = openOnFiles(2);
    EXPECT_EQ(gridRows(w), QStringList{"Blue Bossa.mp3 | " + filesFolder() + "/"});
    // Linked while the page is showing; the second row appears only after the page has been left
    // and entered again.
    attach(2, "Blue Bossa chart.pdf");
    ASSERT_TRUE(goPage(w, 1));
    ASSERT_TRUE(goPage(w, 4));
    EXPECT_EQ(gridRows(w).size(), 2);
    // curSongIds holds the running order's song keys.
    gw::Cursor* ids = w->workspace().cursor("curSongIds");
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->visibleCount(), 1);
    EXPECT_EQ(ids->visibleRow(0).value("pksongid").toInt(), 2);
}

TEST_F(SetMediaPageTest, EveryControlHasANameAScreenReaderSpeaks)
{
    gw::frmsetlist* w = openOnFiles();
    EXPECT_EQ(w->pages()->tabText(3), "Linked Files");
    EXPECT_EQ(spoken(page(w)->picker()->txtFile_Name()), "Media Folder for this Setlist:");
    EXPECT_EQ(spoken(page(w)->picker()->Command1()), "Browse...");
    // Uses the label relation because the name of a combo box may be its current entry.
    EXPECT_EQ(labelledBy(page(w)->typelist()), "Display files of type:");
    EXPECT_EQ(spoken(page(w)->grid()), "Linked Files");
    const std::pair<const char*, const char*> buttons[] = {
        {"Cmdopen1", "Open File"},           {"Cmdopen2", "Open File Location"},
        {"Cmdopen3", "Open Folder"},         {"cmdCopy", "Copy to Media Folder"},
        {"cmdPlaylist", "Open Playlist in Media Player"}, {"Cmdsave1", "Save"}, {"Cmdundo1", "Undo"}};
    for (const auto& [name, text] : buttons) {
        gw::cmdbase* b = button(w, name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(spoken(b), QString::fromLatin1(text)) << name;
    }
    EXPECT_EQ(button(w, "Cmdsave1")->toolTip(), "Save the displayed Setlist");
    // The grid's rows are there for a screen reader: a table of 4 rows and 2 columns.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(page(w)->grid());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    EXPECT_EQ(grid->tableInterface()->rowCount(), 4);
    EXPECT_EQ(grid->tableInterface()->columnCount(), 2);
}

} // namespace
} // namespace setpagestest
