// The set list output: the Print, PDF and E-mail buttons of the editor page and the menu entries
// that press them, the layout choice and its messages, the rows handed to the layout (page-break
// groups, placeholders, vanished songs), the e-mail hand-off and what is left behind.

#include "printset_fixture.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "libs/messages.h"
#include "libs/widgettest.h"
#include "setlists/moverlist.h"
#include "setlists/printset.h"
#include "shell/gkmenu.h"
#include "shell/mainwindow.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

using namespace findsettest;
using gwtest::expectMessage;

namespace printsettest {
namespace {

// One text serves for a missing layout file of the act and of the default; kNoDefault is for the
// case where neither names a layout.
const char* const kNotFound = "The report layout was not found. Check your selection in the Tools>Options window.";
const char* const kNoDefault =
    "No default report layout has been selected. Check your selection in the Tools>Options window.";

// Gives the output tests one act, its songs and a set list through band, which a test calls before
// it opens a window. The running order is a parameter because most of what is checked depends on
// which songs are in it and where.
class PrintSet : public PrintSetTest {
protected:
    // The Harbour Cats (act 1) with six songs, and set list 1 "Friday at the Harbour Inn" holding
    // the songs given, running-order keys from 101 on.
    void band(const QList<qint64>& running = {1, 2, 3})
    {
        act = addAct("The Harbour Cats");
        const QStringList titles = {"Open Road Morning", "Harbour Lights", "Break - twenty minutes", "Salt and Cedar",
                                    "Lantern Waltz", "Last Ferry Home"};
        // Songs get keys 1 to 6 in this order, and lengths from 03:10 for the first to 08:45 for
        // the last.
        for (int i = 0; i < titles.size(); ++i)
            addSong(i + 1, titles[i], "The Lanterns", QStringLiteral("0%1:%2").arg(3 + i).arg(10 + i * 7), act);
        // Song 3, the break, is the placeholder, so a running order with a 3 in it has an entry
        // without a number.
        setFlag(3, "place_flg");
        addSet(1, "Friday at the Harbour Inn", QDate(2026, 3, 13), act);
        addOrder(1, running, 101);
        // The counter holds the last key handed out: three songs take 101 to 103, so it stands at
        // 103, and an empty running order leaves it at 100.
        setCounter("tblsetsongs", 100 + running.size());
        // Lies ready in the reports folder, but a test has to name it with setActLayout to print
        // with it.
        writeLayout("rptprobe.gwr", probeLayout("Probe layout"));
    }

    // The probe's row lines of the first preview (the header line left out).
    QStringList probeRows(int index = 0) const
    {
        // A row of the probe layout has seven fields and therefore six bars; the header line has
        // none. The pages are run together, so page breaks do not show here.
        QStringList rows;
        for (const QStringList& page : previewPages(index))
            for (const QString& line : page)
                if (line.count(QLatin1Char('|')) == 6)
                    rows << line;
        return rows;
    }

    int act = 0;
};

TEST_F(PrintSet, TheButtonsCarryTheirCaptionsTooltipsAndSpokenNames)
{
    band();
    gw::frmsetlist* w = openOn(1);
    struct Case {
        const char* name;
        const char* caption;
        const char* spoken;
        const char* tip;
    };
    // The ampersand marks the shortcut letter in a caption and must not reach the spoken name:
    // "E-&mail" is spoken as "E-mail".
    const Case cases[] = {{"Cmdprint1", "&Print", "Print", "Print the displayed Setlist"},
                          {"Cmdpdf1", "PDF", "PDF", "Print the selected Setlist to a PDF"},
                          {"Cmdpdf2", "E-&mail", "E-mail", "Attach a PDF of the Setlist and send via E-mail"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three buttons are looked up on page 2, the editor page, which openOn has brought up.
        auto* b = find<gw::cmdbase>(w, c.name, 2);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), c.caption);
        EXPECT_EQ(b->toolTip(), c.tip);
        EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(b->isEnabled());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(spoken, nullptr);
        EXPECT_EQ(spoken->text(QAccessible::Name), c.spoken);
    }
}

TEST_F(PrintSet, AnActsOwnLayoutWinsOverTheDefault)
{
    band();
    // Blanks around the stored name do not count; the default layout exists all the while.
    setActLayout(act, "  rptprobe  ");
    gw::frmsetlist* w = openOn(1);
    // press answers whether the button could be pressed, not whether anything was printed, so the
    // preview is checked on its own.
    ASSERT_TRUE(w->press(2, "Cmdprint1"));
    ASSERT_EQ(presenter->previews.size(), 1);
    EXPECT_EQ(previewPages().value(0).value(0), "Probe layout");
    // The last field is Yes for song 3 alone, the one with place_flg set. No song asks for a page
    // break, so the second field stays 0.
    EXPECT_EQ(probeRows(), (QStringList{"1|0|Open Road Morning|1|1|The Harbour Cats|No",
                                        "2|0|Harbour Lights|1|1|The Harbour Cats|No",
                                        "3|0|Break - twenty minutes|1|1|The Harbour Cats|Yes"}));
    EXPECT_TRUE(dialogs->shown().empty());

    // Without a layout of its own the act prints with the default one.
    setActLayout(act, "");
    // The window has stayed open while the table changed under it, so the layout name has to be
    // looked up at the press and not kept from before.
    ASSERT_TRUE(w->press(2, "Cmdprint1"));
    ASSERT_EQ(presenter->previews.size(), 2);
    // The probe layout prints neither the description nor a total, so these two lines show that
    // the other layout was used.
    const QStringList lines = previewPages(1).value(0);
    EXPECT_TRUE(lines.contains("Friday at the Harbour Inn")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Total length")) << lines.join('\n').toStdString();
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(PrintSet, TheLayoutChecksSayWhatIsMissingAfterTheSetListWasSaved)
{
    struct Case {
        const char* name;
        QString actLayout;
        QString defaultLayout;
        const char* text;
        const char* title;
    };
    // The act's name is tried first, and a name whose file is missing does not fall back to the
    // default, even where that one exists. Names made of blanks count as no name, so the last two
    // cases end in the same message.
    const Case cases[] = {
        {"the act's layout file is missing, the default exists", "rptgone", "RPTSETLIST", kNotFound,
         "Report Layout Not Found"},
        {"the act's layout is only in the custom folder", "rptcustomonly", "RPTSETLIST", kNotFound,
         "Report Layout Not Found"},
        {"the default layout file is missing", "", "RPTNOWHERE", kNotFound, "Report Layout Not Found"},
        {"no layout is named at all", "", "", kNoDefault, "No Default Layout Selected"},
        {"only blanks name the layouts", "   ", "  ", kNoDefault, "No Default Layout Selected"},
    };
    band();
    // The file exists under custom, yet its case expects the not-found message: a copy there does
    // not stand in for one in the reports folder.
    QDir(folder.path()).mkdir("custom");
    gwtest::writeAll(folder.file("custom/rptcustomonly.gwr"), probeLayout("Custom copy"));
    gw::frmsetlist* w = openOn(1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        setActLayout(act, c.actLayout);
        gw::g().gcsetlistform = c.defaultLayout;
        // An edit waiting to be saved: the output saves it before it looks for the layout.
        auto* desc = find<QLineEdit>(w, "txtSetdesc", 2);
        desc->setFocus();
        desc->selectAll();
        // The number makes the text new in each case, so the stored description below shows that
        // this round's edit was saved and not an earlier one.
        const QString description = QStringLiteral("Friday at the Harbour Inn, take %1").arg(++n);
        QTest::keyClicks(desc, description);
        // The first button finds the edit unsaved, the other two find nothing left to save, and
        // all three have to reach the same message.
        for (const char* button : {"Cmdprint1", "Cmdpdf1", "Cmdpdf2"}) {
            dialogs->clear();
            ASSERT_TRUE(w->press(2, button));
            const auto messages = dialogs->messages();
            ASSERT_EQ(messages.size(), 1u) << button;
            expectMessage(messages[0], c.text, c.title, gw::MsgIcon::Stop, gw::MsgButtons::Ok);
            // For the PDF button this means that the layout is checked before a file name is asked
            // for.
            EXPECT_TRUE(dialogs->fileDialogs().empty());
        }
        EXPECT_EQ(column("SELECT setdesc FROM tblSetlists WHERE pksetid = 1"), QStringList{description});
        // The output stops before its row cursor is built, or closes it again; either way none is
        // left open.
        EXPECT_FALSE(w->workspace().isOpen("tmpPrint"));
    }
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(QDir(gw::g().temppath).entryList(QDir::Files).isEmpty()) << "no PDF was written";
}

TEST_F(PrintSet, PageBreakGroupsGoUpAfterEachRowThatAsksForABreak)
{
    struct Case {
        const char* name;
        QList<qint64> running;
        QList<qint64> breakAfter;  // songs with the flag
        QStringList groups;        // pb_id of each row, in running order
    };
    // The number goes up after a flagged row, so that row still belongs to the group before the
    // break. With songs 1, 2, 4 and flags on 1 and 2 the rows get 0, 1, 2. A flag on the last row
    // changes nothing, as no row follows. A song that appears twice breaks twice: 1, 2, 1, 4 with
    // the flag on 1 gives 0, 1, 1, 2.
    const std::vector<Case> cases{
        {"the flag on the second of three", {1, 2, 4}, {2}, {"0", "0", "1"}},
        {"the flag on the last only", {1, 2, 4}, {4}, {"0", "0", "0"}},
        {"no flag", {1, 2, 4}, {}, {"0", "0", "0"}},
        {"the flag on the first and the second", {1, 2, 4}, {1, 2}, {"0", "1", "2"}},
        {"a placeholder carries the break", {1, 3, 4, 5}, {3}, {"0", "0", "1", "1"}},
        {"a song twice, both times with its break", {1, 2, 1, 4}, {1}, {"0", "1", "1", "2"}},
    };
    band();
    setActLayout(act, "rptprobe");
    // Raised before use, so the cases get set lists 11 to 16. Their running-order keys start at
    // 1100, 1200 and so on, clear of each other and of the 101 to 103 that band stored.
    qint64 set = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++set;
        addSet(set, QStringLiteral("Case %1").arg(set), QDate(2026, 4, 1), act);
        addOrder(set, c.running, set * 100);
        // The cases share the songs, so the flags of the case before have to be cleared first.
        sql("UPDATE tblSongs SET pagebr_flg = 0");
        for (qint64 song : c.breakAfter)
            setFlag(song, "pagebr_flg");
        gw::frmsetlist* w = openOn(set);
        // The recorder keeps the previews of the earlier cases, so the count before the press is
        // also the index of the new one.
        const int before = int(presenter->previews.size());
        ASSERT_TRUE(w->press(2, "Cmdprint1"));
        ASSERT_EQ(presenter->previews.size(), before + 1);
        QStringList groups;
        // Fields count from 0 here, so this takes the second one, pb_id.
        for (const QString& row : probeRows(before))
            groups << row.section('|', 1, 1);
        EXPECT_EQ(groups, c.groups);
    }
}

TEST_F(PrintSet, AnUnsavedNewOrderIsSavedAndPrintedAsShown)
{
    band({1, 2, 4});
    setActLayout(act, "rptprobe");
    gw::frmsetlist* w = openOn(1);
    // Rows count from 0, so this is the third entry, song 4, "Salt and Cedar", which the next
    // press moves to the top. Nothing is saved by the test itself.
    order(w)->selectrows({2});
    ASSERT_TRUE(w->press(2, "Cmdarrowtop1"));
    ASSERT_TRUE(w->press(2, "Cmdprint1"));
    // The places are numbered afresh from 1 in the new order, and do not keep the numbers they
    // were stored with.
    EXPECT_EQ(probeRows(), (QStringList{"1|0|Salt and Cedar|1|1|The Harbour Cats|No",
                                        "2|0|Open Road Morning|1|1|The Harbour Cats|No",
                                        "3|0|Harbour Lights|1|1|The Harbour Cats|No"}));
    // The table has the new order as well, so the print did not just show what was on the screen.
    EXPECT_EQ(column("SELECT fksongid FROM tblSetSongs WHERE fksetid = 1 ORDER BY norder"),
              (QStringList{"4", "1", "2"}));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(PrintSet, APlaceholderPrintsInItsPlaceWithoutANumber)
{
    // The placeholder stands between two songs, so a number wrongly given to it would push
    // "Harbour Lights" from 2 to 3.
    band({1, 3, 2});
    gw::frmsetlist* w = openOn(1);
    ASSERT_TRUE(w->press(2, "Cmdprint1"));
    ASSERT_EQ(presenter->previews.size(), 1);
    const QStringList lines = previewPages().value(0);
    // A text that is not there gives -1. Since "1." is required to be present and each later text
    // must come after the one before it, the comparisons also prove that all of them are on the
    // page.
    const auto at = [&](const QString& text) { return lines.indexOf(text); };
    ASSERT_GE(at("1."), 0) << lines.join('\n').toStdString();
    EXPECT_LT(at("1."), at("Open Road Morning"));
    EXPECT_LT(at("Open Road Morning"), at("Break - twenty minutes"));
    EXPECT_LT(at("Break - twenty minutes"), at("2."));
    EXPECT_LT(at("2."), at("Harbour Lights"));
    EXPECT_EQ(at("3."), -1) << "the placeholder takes no number";
}

TEST_F(PrintSet, EntriesWhoseSongNoLongerExistsAreLeftOut)
{
    band({1, 2});
    // A running-order entry of a song that is gone, between the two.
    sql("UPDATE tblSetSongs SET norder = 3 WHERE pksetsonid = 102");
    // Song 999 was never added. With entry 102 moved to place 3, this one takes place 2 between
    // the two real songs.
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (150, 1, 999, 2)");
    setActLayout(act, "rptprobe");
    gw::Workspace ws;
    // Built directly first, to count the rows without any layout in between; printset below then
    // makes its own from the same workspace.
    gw::Cursor* rows = gw::buildtmpprint(ws, 1);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->visibleCount(), 2);
    gw::printset(ws, 1, false);
    // The second row keeps place 3: leaving out an entry does not renumber those after it.
    EXPECT_EQ(probeRows(), (QStringList{"1|0|Open Road Morning|1|1|The Harbour Cats|No",
                                        "3|0|Harbour Lights|1|1|The Harbour Cats|No"}));
}

TEST_F(PrintSet, TheRowsCarryTheSetListAndSongFieldsUnderTheirNames)
{
    band();
    gw::Workspace ws;
    gw::Cursor* rows = gw::buildtmpprint(ws, 1);
    ASSERT_NE(rows, nullptr);
    QStringList names;
    for (const gw::CursorField& f : rows->fields())
        names << f.name;
    // Both tblSetlists and tblSongs have an act_fk, so the row carries it twice, with _a among the
    // set list's fields and _c among the song's. Layouts refer to these names, and the comparison
    // covers their order too.
    EXPECT_EQ(names, (QStringList{"pksetid",    "setdesc",   "dcreated",   "act_fk_a", "fave_flg_a", "set_txt",
                                  "media_val",  "norder",    "pksongid",   "songtitle", "artist",    "songlength",
                                  "keyof",      "style",     "tempo",      "notes",     "isactive",  "album",
                                  "releaseyr",  "soloist",   "leadvox",    "act_fk_c",  "fave_flg_c", "place_flg",
                                  "pagebr_flg", "lyrics_txt", "tab_txt",   "pb_id",     "act_nme"}));
    EXPECT_EQ(rows->visibleCount(), 3);
    // Positions count from 0. A caller can read the first row without moving the cursor.
    EXPECT_EQ(rows->visiblePosition(), 0) << "the first row is current";
    EXPECT_EQ(rows->value("dcreated").toDate(), QDate(2026, 3, 13));
    // Writable: the page-break numbers are written into it.
    EXPECT_TRUE(rows->setValue("pb_id", 7));
    EXPECT_EQ(rows->value("pb_id").toInt(), 7);
}

TEST_F(PrintSet, ASetListWithoutSongsPutsNothingOutAndSaysNothingMore)
{
    band({});
    gw::frmsetlist* w = openOn(1);
    for (const char* button : {"Cmdprint1", "Cmdpdf1", "Cmdpdf2"}) {
        SCOPED_TRACE(button);
        dialogs->clear();
        // Queued before the press, because the question comes up and is answered while press is
        // still running. The running order stays empty, so it is asked again for each button.
        dialogs->answer(gw::MsgResult::Yes);  // save it without songs
        ASSERT_TRUE(w->press(2, button));
        const auto messages = dialogs->messages();
        // The question is the one message: after Yes the output ends quietly, with no word about
        // there being nothing to print.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "No Songs in Setlist");
        EXPECT_TRUE(dialogs->fileDialogs().empty());
        // The set lists are selected again even though nothing was put out. The alias is compared
        // in lower case so that its spelling does not matter.
        EXPECT_EQ(w->workspace().selectedAlias().toLower(), "tblsetlists");
        EXPECT_FALSE(w->workspace().isOpen("tmpPrint"));
    }
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(QDir(gw::g().temppath).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintSet, NothingGoesOutWhenTheSaveDoesNotHappen)
{
    band({});
    gw::frmsetlist* w = openOn(1);
    // No to the empty-set-list question.
    dialogs->answer(gw::MsgResult::No);
    ASSERT_TRUE(w->press(2, "Cmdprint1"));
    // The question itself is the one message; declining it brings no second one.
    ASSERT_EQ(dialogs->messages().size(), 1u);

    // Validation fails: an empty description.
    addSet(2, "Saturday at the Pier", QDate(2026, 3, 14), act);
    // This set list has songs, so the question about an empty one cannot come up and the
    // validation message stands alone. Its keys 201 and 202 are free.
    addOrder(2, {1, 2}, 201);
    w = openOn(2);
    auto* desc = find<QLineEdit>(w, "txtSetdesc", 2);
    desc->setFocus();
    desc->selectAll();
    // With the whole text selected, one Delete empties the field.
    QTest::keyClick(desc, Qt::Key_Delete);
    // The failed save leaves the field empty, so each button runs into the same message again.
    for (const char* button : {"Cmdprint1", "Cmdpdf1", "Cmdpdf2"}) {
        SCOPED_TRACE(button);
        dialogs->clear();
        ASSERT_TRUE(w->press(2, button));
        const auto messages = dialogs->messages();
        ASSERT_EQ(messages.size(), 1u);
        expectMessage(messages[0], "Please enter an Act, Date, and Description for this Setlist.", "Required Fields",
                      gw::MsgIcon::Information, gw::MsgButtons::Ok);
        EXPECT_TRUE(dialogs->fileDialogs().empty());
    }
    EXPECT_TRUE(presenter->previews.isEmpty());
    // The stored description is still the old one, so the empty text was not written.
    EXPECT_EQ(column("SELECT setdesc FROM tblSetlists WHERE pksetid = 2"), QStringList{"Saturday at the Pier"});
}

TEST_F(PrintSet, WithoutADisplayedSetListPrintsetSaysSo)
{
    band();
    gw::Workspace ws;
    // Key 0 stands for no set list. The call uses a bare workspace with no window, so the message
    // has to come from printset itself.
    gw::printset(ws, 0, false);
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    expectMessage(messages[0], "Please select a Setlist.", "No Setlist Selected", gw::MsgIcon::Information,
                  gw::MsgButtons::Ok);
    EXPECT_TRUE(presenter->previews.isEmpty());
}

TEST_F(PrintSet, ThePdfButtonAsksForTheFileWritesItAndOpensIt)
{
    band({1, 3, 2, 4});
    gw::frmsetlist* w = openOn(1);
    QDir(folder.path()).mkdir("Gigs");
    // Given without an extension on purpose: the file is expected as friday.pdf.
    const QString chosen = folder.file("Gigs/friday");
    // The scripted answer has to be waiting before the press, which does not return until the file
    // has been asked for and written.
    dialogs->answerFile(chosen);
    ASSERT_TRUE(w->press(2, "Cmdpdf1"));
    const auto files = dialogs->fileDialogs();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, gw::FileDialogKind::Save);
    EXPECT_EQ(files[0].label, "File name:");
    const QString pdf = chosen + ".pdf";
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(opened, QStringList{pdf}) << "a saved PDF opens in the viewer";
    // The folder is remembered without the file name.
    EXPECT_EQ(gw::g().gclastpdfpath, folder.file("Gigs"));
    const QString text = pdfText(pdf);
    const QStringList order = {"Friday at the Harbour Inn", "Open Road Morning", "Break - twenty minutes",
                               "Harbour Lights", "Salt and Cedar", "Total length"};
    // Each text is searched for from the end of the one before, so finding them all also proves
    // their order in the PDF.
    qsizetype from = 0;
    for (const QString& expected : order) {
        const qsizetype at = text.indexOf(expected, from);
        EXPECT_GE(at, 0) << expected.toStdString() << " after position " << from << " in\n" << text.toStdString();
        // After a miss the position stays where it was, so the texts that follow are still checked
        // against the last one found.
        if (at >= 0)
            from = at + expected.size();
    }
    EXPECT_FALSE(w->workspace().isOpen("tmpPrint"));

    // Cancelling the dialog writes nothing.
    dialogs->clear();
    // Emptied so that the check below speaks of the cancelled run alone and not of the file opened
    // before.
    opened.clear();
    // An empty file name is how the scripted dialog plays a cancel.
    dialogs->answerFile("");
    ASSERT_TRUE(w->press(2, "Cmdpdf1"));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    expectMessage(messages[0], "You must specify a file name to continue.", "No File Name Specified",
                  gw::MsgIcon::Exclamation, gw::MsgButtons::Ok);
    EXPECT_TRUE(opened.isEmpty());
    // The file of the first run is still the only one in the folder.
    EXPECT_EQ(QDir(folder.file("Gigs")).entryList(QDir::Files), QStringList{"friday.pdf"});
}

TEST_F(PrintSet, TwoEmailRunsWriteTwoTemporaryPdfsAndMailThemWithTheTrimmedDescription)
{
    band();
    // Blanks at both ends, which must not show up in the subject.
    sql("UPDATE tblSetlists SET setdesc = ? WHERE pksetid = 1", {"   Friday at the Harbour Inn  "});
    installFakeSendmod();
    gw::frmsetlist* w = openOn(1);
    QStringList pdfs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The arguments of the first run are removed, so a second run that started nothing would
        // give an empty list and not pass on old ones.
        QFile::remove(folder.file("sendmod.args"));
        ASSERT_TRUE(w->press(2, "Cmdpdf2"));
        const QStringList args = sendmodArgs();
        // Four pairs: --run with its form, --attachment with the path, --subject with the text and
        // --address-book with true. The count is asserted because the lines below index into the
        // list.
        ASSERT_EQ(args.size(), 8) << args.join(' ').toStdString();
        EXPECT_EQ(args.mid(0, 2), (QStringList{"--run", "frmsendnew"}));
        EXPECT_EQ(args[2], "--attachment");
        EXPECT_EQ(args.mid(4), (QStringList{"--subject", "Setlist attached: Friday at the Harbour Inn",
                                            "--address-book", "true"}));
        const QString pdf = args[3];
        // Both sides are made absolute before they are compared, so a different way of writing the
        // same folder does not matter.
        EXPECT_EQ(QFileInfo(pdf).absolutePath(), QFileInfo(gw::g().temppath).absoluteFilePath());
        EXPECT_TRUE(pdf.endsWith(".pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(pdfText(pdf).contains("Harbour Lights"));
        pdfs << pdf;
    }
    // Both runs mail the same set list, so the file name cannot depend on the set list alone.
    EXPECT_NE(pdfs[0], pdfs[1]);
    EXPECT_TRUE(QFile::exists(pdfs[0])) << "the first PDF is not overwritten";
    EXPECT_TRUE(opened.isEmpty()) << "a PDF for e-mail is never shown";
    EXPECT_TRUE(dialogs->shown().empty());
    // Only the ends are trimmed; the two blanks inside the description stay.
    EXPECT_EQ(gw::setlistsubject("  Set  one "), "Setlist attached: Set  one");
}

TEST_F(PrintSet, WithoutTheEmailProgramTheTemporaryPdfStays)
{
    band();
    // installFakeSendmod is not called here, so there is no sendmod in the working folder to
    // start.
    gw::frmsetlist* w = openOn(1);
    ASSERT_TRUE(w->press(2, "Cmdpdf2"));
    const QStringList written = QDir(gw::g().temppath).entryList({"*.pdf"}, QDir::Files);
    // The PDF is written before the hand-off is tried and is not removed when that leads nowhere;
    // no message is shown either.
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].startsWith("_"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(PrintSet, TmpPrintIsClosedAndTheSetListsSelectedAfterEveryOutput)
{
    band();
    installFakeSendmod();
    gw::frmsetlist* w = openOn(1);
    gw::Workspace& ws = w->workspace();
    // Of the three buttons only the PDF one asks for a file, so this single answer is used up by
    // it.
    dialogs->answerFile(folder.file("out.pdf"));
    for (const char* button : {"Cmdprint1", "Cmdpdf1", "Cmdpdf2"}) {
        SCOPED_TRACE(button);
        // Another table is selected first, so that finding tblSetlists selected afterwards is the
        // work of the output and not what was there before.
        ws.select("tblSongs");
        ASSERT_TRUE(w->press(2, button));
        EXPECT_FALSE(ws.isOpen("tmpPrint"));
        EXPECT_EQ(ws.selectedAlias().toLower(), "tblsetlists");
    }
    // The PDF and the e-mail run do not go through the preview, so three presses leave one.
    EXPECT_EQ(presenter->previews.size(), 1);
    // A tmpPrint of other rows left open by something else is made afresh and closed as well.
    gw::CursorField junk;
    junk.name = "junk";
    // This cursor has one field called junk and none that a layout needs, so printing from it
    // could not give the song lines checked below.
    ws.createCursor("tmpPrint", {junk});
    ASSERT_TRUE(w->press(2, "Cmdprint1"));
    EXPECT_FALSE(ws.isOpen("tmpPrint"));
    ASSERT_EQ(presenter->previews.size(), 2);
    EXPECT_TRUE(previewPages(1).value(0).contains("Harbour Lights"));
}

TEST_F(PrintSet, TheMenuEntriesPressTheButtons)
{
    band();
    installFakeSendmod();
    gw::MainWindow main;
    // The main window is registered before the menu is built and the form opened, and is taken out
    // again at the end.
    gw::setMainWindow(&main);
    gw::gkmenu(&main);
    main.resize(1000, 700);
    QMdiSubWindow* sub = main.openSubWindow("frmsetlist");
    ASSERT_NE(sub, nullptr);
    auto* w = qobject_cast<gw::frmsetlist*>(sub->widget());
    ASSERT_NE(w, nullptr);
    gwtest::showActive(main);
    gwtest::settle();
    // The entries act on the set list window, so it needs a set list and the editor page showing
    // before any of them is triggered.
    selectSet(w, 1);
    ASSERT_TRUE(goPage(w, 2));
    QMenu* setList = main.menuBar()->findChild<QMenu*>("mnuSetList");
    ASSERT_NE(setList, nullptr);
    // Captions are compared without the ampersand of their shortcut letters. An unknown caption
    // gives a null pointer, so all three are checked before one is triggered.
    const auto entry = [&](const QString& caption) -> QAction* {
        for (QAction* a : setList->actions())
            if (a->text().remove('&') == caption)
                return a;
        return nullptr;
    };
    for (const char* caption : {"Print Setlist", "Save Setlist as PDF", "E-mail PDF of Setlist"})
        ASSERT_NE(entry(caption), nullptr) << caption;

    entry("Print Setlist")->trigger();
    EXPECT_EQ(presenter->previews.size(), 1);

    // Goes through the same scripted file dialog as the button, so the answer has to be queued
    // before the entry is triggered.
    dialogs->answerFile(folder.file("menu.pdf"));
    entry("Save Setlist as PDF")->trigger();
    EXPECT_EQ(dialogs->fileDialogs().size(), 1u);
    EXPECT_TRUE(QFile::exists(folder.file("menu.pdf")));

    entry("E-mail PDF of Setlist")->trigger();
    const QStringList args = sendmodArgs();
    ASSERT_EQ(args.size(), 8);
    // The sixth argument is the subject text, following --subject; the fourth, checked next, is
    // the path of the attached PDF.
    EXPECT_EQ(args[5], "Setlist attached: Friday at the Harbour Inn");
    EXPECT_TRUE(QFile::exists(args[3]));

    // This flag is global and outlives the test, so it is set just for the closing of the window
    // and put back at once.
    gw::g().plNoClear = true;
    sub->close();
    gw::g().plNoClear = false;
    // main is a local object; the registered pointer has to be cleared before it goes out of
    // scope.
    gw::setMainWindow(nullptr);
}

} // namespace
} // namespace printsettest
