// The menu's exportsonglist and importsonglist through the scripted dialog facade: every box
// with its exact text, title, icon and buttons, in order, and what reaches the song table.

#include "songstest.h"

#include "shell/gkmenucommands.h"
#include "songs/frmimportpreview.h"
#include "songs/songlistpreviewmodel.h"
#include "songs/songlistprogress.h"
#include "songs/songlistroutines.h"
#include "songs/songlisttemplate.h"
#include "store/keys/newid.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTableView>

using namespace gw;
using namespace songstest;
using namespace gw::songlisttext;

namespace {

// The texts of the routines are plain character constants. They are read as UTF-8 here so that
// they compare with the QStrings in the recorded boxes.
QString L(const char* s)
{
    return QString::fromUtf8(s);
}

// The parts of a message box that a test compares with the request recorded by the scripted
// dialogs.
struct Box {
    QString text;
    QString title;
    MsgIcon icon;
    MsgButtons buttons;
};

// Compares the boxes one by one in the order they were shown, so a missing, extra or swapped box
// fails. The sizes are asserted first because the loop indexes shown by the length of expected. A
// failed assert leaves only this function, and the calling test goes on.
void expectBoxes(const std::vector<MessageRequest>& shown, const std::vector<Box>& expected)
{
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].text) << i;
        EXPECT_EQ(shown[i].title, expected[i].title) << i;
        EXPECT_EQ(shown[i].icon, expected[i].icon) << i;
        EXPECT_EQ(shown[i].buttons, expected[i].buttons) << i;
    }
}

// Runs the routines with scripted dialogs and takes the preview's rows into the fixture, where the
// tests can look at them.
class SongListRoutines : public SongsTest {
protected:
    void SetUp() override
    {
        SongsTest::SetUp();
        // Without a delay the progress shows at once, so the tests can count the waits and cancel
        // them however fast the machine is.
        setSongListProgressDelay(0);
        // Stands in for the preview: it keeps the rows and the path and returns at once, and the
        // routine goes on to its next question. The function holds a pointer to this fixture, so
        // it must not outlive the test.
        setSongListPreview([this](std::vector<SongListRow> rows, const QString& path) {
            previewRows = std::move(rows);
            previewPath = path;
            ++previews;
        });
    }
    void TearDown() override
    {
        // The preview function and the delay are set outside the fixture and would carry over into
        // the next test. The function goes first, while the fixture it points to is still whole.
        setSongListPreview({});
        setSongListProgressDelay(SongListProgress::kDefaultDelayMs);
        SongsTest::TearDown();
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.file(name);
        gwtest::writeAll(path, bytes);
        return path;
    }
    qint64 songs() { return column("SELECT COUNT(*) FROM tblSongs").value(0).toLongLong(); }
    // Songs stored by the helper keep keys from 1 up without moving the counter: move it on, as
    // the program's own saves would have.
    void stored(const QList<Song>& list)
    {
        addSongs(list);
        // An import draws its keys from the counter. Left where it was, the counter would hand out
        // keys that the songs just added already hold.
        ASSERT_GT(newids("tblsongs", 1000), 0);
    }

    std::vector<SongListRow> previewRows;
    QString previewPath;
    int previews = 0;
};

// The boxes that several tests expect. They are built from the same constants the routines use, so
// they check which box comes and when, but not its wording.
const Box kNoFile{L(kNoFileText), L(kNoFileTitle), MsgIcon::Exclamation, MsgButtons::Ok};
const Box kPreview{L(kPreviewText), L(kPreviewTitle), MsgIcon::Information, MsgButtons::Ok};
const Box kContinue{L(kContinueText), L(kContinueTitle), MsgIcon::Question, MsgButtons::YesNo};
const Box kImported{L(kImportDoneText), L(kImportDoneTitle), MsgIcon::Information, MsgButtons::Ok};

// Compares with the texts written out in full. The other tests take their expected texts from the
// same constants and functions as the routines, so a changed wording would go unnoticed there.
TEST_F(SongListRoutines, TheTextsAreTheOnesTheUserReads)
{
    EXPECT_EQ(L(kContinueText), "Do you want to continue with the import? If the preview looked correct, click "
                                "\"Yes\". If the preview did not look correct, click \"No\".");
    EXPECT_EQ(overwriteText("/x/a.csv"), "The file /x/a.csv already exists--do you want to overwrite it?");
    EXPECT_EQ(exportDoneText("/x/a.csv"), "The Song List has been exported to /x/a.csv.");
}

TEST_F(SongListRoutines, BothRoutinesAreOnTheMenu)
{
    // The list of menu routines is shared by the whole program, so it is cleared before the test
    // and again after it. Otherwise a routine registered elsewhere could make the checks pass.
    clearMenuRoutines();
    registerSongListRoutines();
    EXPECT_TRUE(hasMenuRoutine("exportsonglist"));
    EXPECT_TRUE(hasMenuRoutine("IMPORTSONGLIST"));
    // An empty answer means that no file was chosen. The box that follows proves that the menu
    // name leads to the import, without a file being needed.
    dialogs->answerFile("");
    EXPECT_TRUE(runmenuroutine("importsonglist", "Import Song List"));
    expectBoxes(dialogs->messages(), {kNoFile});
    clearMenuRoutines();
}

TEST_F(SongListRoutines, ExportAsksForAFileForcesCsvAndSaysWhereItWent)
{
    addSongs({{"Halo"}, {"Autumn Leaves"}});
    // The name is typed without an extension. The export must add .csv and use the full name both
    // for the file and for the closing message, and must leave nothing under the name as typed.
    const QString typed = folder.file("mysongs");
    dialogs->answerFile(typed);
    exportsonglist();
    const std::vector<FileRequest> files = dialogs->fileDialogs();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].title, L(kExportFileTitle));
    EXPECT_EQ(files[0].caption, "OK");
    EXPECT_EQ(files[0].label, "Filename:");
    EXPECT_EQ(files[0].filters, QStringList({"CSV files (*.csv)"}));
    // Our own overwrite question is the only one: the save dialog asks none.
    EXPECT_FALSE(files[0].confirmOverwrite);
    const QString written = typed + ".csv";
    expectBoxes(dialogs->messages(), {{exportDoneText(written), L(kExportDoneTitle), MsgIcon::Information, MsgButtons::Ok}});
    EXPECT_EQ(gwtest::readAll(written).count("\r\n"), 2);
    EXPECT_FALSE(QFile::exists(typed));
}

TEST_F(SongListRoutines, ExportWithoutANameStops)
{
    dialogs->answerFile("");
    exportsonglist();
    expectBoxes(dialogs->messages(), {kNoFile});
}

// The answer to the overwrite question, and whether the old file is then replaced.
struct OverwriteCase {
    MsgResult answer;
    bool replaced;
};

class ExportOverwrite : public SongListRoutines, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(ExportOverwrite, AsksAndOnNoStopsWithoutAWord)
{
    addSongs({{"Halo"}});
    const QString path = write("old.csv", "old");
    // The second answer is for the closing message, which comes only after a Yes. After a No it
    // stays unused.
    dialogs->answerFile(path).answer(GetParam().answer).answer(MsgResult::Ok);
    exportsonglist();
    std::vector<Box> expected{{overwriteText(path), L(kOverwriteTitle), MsgIcon::Question, MsgButtons::YesNo}};
    if (GetParam().replaced)
        expected.push_back({exportDoneText(path), L(kExportDoneTitle), MsgIcon::Information, MsgButtons::Ok});
    expectBoxes(dialogs->messages(), expected);
    // Compares two truth values: the file still holds "old" exactly when it was not to be
    // replaced.
    EXPECT_EQ(gwtest::readAll(path) == "old", !GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExportOverwrite,
                         ::testing::Values(OverwriteCase{MsgResult::Yes, true}, OverwriteCase{MsgResult::No, false}));

TEST_F(SongListRoutines, ImportWithoutANameStops)
{
    dialogs->answerFile("");
    importsonglist();
    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs->fileDialogs()[0].title, L(kImportFileTitle));
    EXPECT_EQ(dialogs->fileDialogs()[0].kind, FileDialogKind::Open);
    EXPECT_EQ(dialogs->fileDialogs()[0].label, "Filename:");
    expectBoxes(dialogs->messages(), {kNoFile});
    // The import ends before anything is read, so no preview may have been shown.
    EXPECT_EQ(previews, 0);
}

TEST_F(SongListRoutines, ImportShowsThePreviewAsksAndOnYesAddsEverySongWithNewKeys)
{
    stored({{"Already here"}});
    // The second line is in Windows-1252, and its ninth value is the active flag. The header line
    // has just three values, so it becomes an inactive song.
    const QString path = write("in.csv", "Song ID,Title,Artist\r\n"
                                         "77,\"Beyonc\xE9 \x96 Halo\",\"Beyonc\xE9\",\"04:21\",,,,,T\r\n");
    dialogs->answerFile(path).answer(MsgResult::Ok).answer(MsgResult::Yes).answer(MsgResult::Ok);
    importsonglist();
    expectBoxes(dialogs->messages(), {kPreview, kContinue, kImported});
    // Every box found an answer prepared for it, so the run did not depend on a default answer.
    EXPECT_EQ(dialogs->unscripted(), 0);
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(previewPath, path);
    ASSERT_EQ(previewRows.size(), 2u);
    EXPECT_EQ(previewRows[0].songtitle, "Title");  // the header line is a song like any other
    EXPECT_EQ(previewRows[1].songtitle, QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"));
    EXPECT_EQ(previewRows[1].pksongid, 77);
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs ORDER BY recno"),
              QStringList({"Already here", "Title", QString::fromUtf8("Beyonc\u00e9 \u2013 Halo")}));
    const QStringList keys = column("SELECT pksongid FROM tblSongs WHERE recno > 1 ORDER BY recno");
    // The two imported songs get keys that follow each other, and the 77 from the file is not used
    // although no song holds it.
    EXPECT_EQ(keys.value(1).toInt(), keys.value(0).toInt() + 1);
    EXPECT_NE(keys.value(1), "77");
    EXPECT_EQ(column("SELECT isactive FROM tblSongs ORDER BY recno"), QStringList({"1", "0", "1"}));
}

TEST_F(SongListRoutines, ImportAnsweredNoWritesNothing)
{
    // The rows are read and previewed as usual. The answer No comes after that and must keep them
    // out of the song table.
    const QString path = write("in.csv", "1,\"A\"\r\n2,\"B\"\r\n");
    dialogs->answerFile(path).answer(MsgResult::Ok).answer(MsgResult::No);
    importsonglist();
    expectBoxes(dialogs->messages(), {kPreview, kContinue});
    EXPECT_EQ(previewRows.size(), 2u);
    EXPECT_EQ(songs(), 0);
}

TEST_F(SongListRoutines, ABadLineIsNamedAndNothingIsPreviewedOrWritten)
{
    stored({{"Already here"}});
    const QString path = write("bad.csv", "1,\"A\"\r\n2,\"B\r\n");
    dialogs->answerFile(path);
    importsonglist();
    expectBoxes(dialogs->messages(),
                {{"Line 2 of the file " + path
                      + " cannot be imported: a value in double quotes that starts there is never closed. Nothing "
                        "has been imported.",
                  "Import Failed", MsgIcon::Stop, MsgButtons::Ok}});
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(songs(), 1);
}

// Lines of thirteen values with the keys 1 to n. The large numbers used below make the reading and
// the insert long enough to be cancelled on the way.
QByteArray manyLines(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += QByteArray::number(i) + ",\"Song " + QByteArray::number(i) + "\",\"A\",\"03:00\",,,,,T,,,,\r\n";
    return out;
}

TEST_F(SongListRoutines, CancelInTheProgressOfTheInsertLeavesTheSongTableAsItWas)
{
    stored({{"Already here"}});
    const QString path = write("big.csv", manyLines(30000));
    // The answers are for the preview notice, the question whether to continue and the message
    // about the cancelled import, in this order.
    dialogs->answerFile(path).answer(MsgResult::Ok).answer(MsgResult::Yes).answer(MsgResult::Ok);
    // The reading runs to its end; the progress of the insert, after the preview, is cancelled
    // once two chunks of rows are in.
    setSongListPreview([this](std::vector<SongListRow> rows, const QString&) {
        previewRows = std::move(rows);
        // The cancel is set here because the preview runs after the reading has ended and before
        // the insert begins. Set before importsonglist, it would stop the reading instead.
        dialogs->cancelWaitAfter(2);
    });
    importsonglist();
    EXPECT_EQ(previewRows.size(), 30000u);
    EXPECT_EQ(dialogs->waits(), 2);  // one for the reading, one for the insert
    expectBoxes(dialogs->messages(),
                {kPreview, kContinue, {L(kCancelledImportText), L(kCancelledTitle), MsgIcon::Information, MsgButtons::Ok}});
    // The chunks already inserted are taken back, which leaves the one song from before.
    EXPECT_EQ(songs(), 1);
}

TEST_F(SongListRoutines, CancelWhileReadingStopsBeforeThePreview)
{
    const QString path = write("big.csv", manyLines(30000));
    dialogs->answerFile(path).answer(MsgResult::Ok);
    // Set before the import starts, so it meets the first progress, the one of the reading. The
    // single prepared answer is for the message about the cancelled import.
    dialogs->cancelWaitAfter(1);
    importsonglist();
    EXPECT_EQ(previews, 0);
    expectBoxes(dialogs->messages(), {{L(kCancelledImportText), L(kCancelledTitle), MsgIcon::Information, MsgButtons::Ok}});
    EXPECT_EQ(songs(), 0);
}

TEST_F(SongListRoutines, ASmallImportEndsBeforeAnyProgressShows)
{
    // A delay of one minute is far longer than the import of one song takes, so any wait counted
    // here would mean that the delay is not kept.
    setSongListProgressDelay(60000);
    const QString path = write("in.csv", "1,\"A\"\r\n");
    dialogs->answerFile(path).answer(MsgResult::Ok).answer(MsgResult::Yes).answer(MsgResult::Ok);
    importsonglist();
    EXPECT_EQ(dialogs->waits(), 0);
    EXPECT_EQ(songs(), 1);
}

TEST_F(SongListRoutines, TheTemplateHasTheThirteenColumnsAndIsNeverReplaced)
{
    const QString path = folder.file("songslist.xlt");
    ASSERT_TRUE(installSongListTemplate(folder.path()));
    const QByteArray made = gwtest::readAll(path);
    EXPECT_TRUE(made.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));  // a compound file, as workbooks are
    const QStringList headers = songListTemplateHeaders();
    ASSERT_EQ(headers.size(), 13);
    EXPECT_EQ(headers.first(), "Song ID");
    EXPECT_EQ(headers.at(7), "Notes");
    EXPECT_EQ(headers.last(), "Lead Vocals");
    // An independent reader of workbooks finds one sheet headed by the thirteen columns in order.
    QProcess reader;
    // The test needs Python 3 at this path and the script in the source folder. A script that
    // cannot be started fails at the wait, and one that ends with an error has its own output
    // added to the failure.
    reader.start("/usr/bin/python3", {gwtest::sourceDir() + "/tests/reports/xlsread.py", path});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const QJsonArray sheets = book.value("sheets").toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonArray rows = sheets.at(0).toObject().value("cells").toArray();
    ASSERT_EQ(rows.size(), 1);
    QStringList read;
    // Each cell comes as an array of its own, and its second element is the text to compare with
    // the header.
    for (const QJsonValue& cell : rows.at(0).toArray())
        read << cell.toArray().at(1).toString();
    EXPECT_EQ(read, headers);
    // A user's own copy, whatever the case of its name, stays.
    QFile::remove(path);
    gwtest::writeAll(folder.file("SongsList.XLT"), "mine");
    ASSERT_TRUE(installSongListTemplate(folder.path()));
    // This holds only where the file system tells upper and lower case apart. Elsewhere the user's
    // copy would be found under this path too.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(gwtest::readAll(folder.file("SongsList.XLT")), "mine");
}

} // namespace
