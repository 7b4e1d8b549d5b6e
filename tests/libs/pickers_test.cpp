/*
 * Drives two families of file and folder pickers, filelib and zorv_file, through scripted dialogs:
 * a test queues the answers, triggers a check or a browse, then reads back the recorded messages
 * and dialog requests. The families differ on purpose in these expectations: filelib offers to
 * create a missing folder and reads a file name without outer blanks, while zorv_file just reports
 * the folder and keeps the name as stored. The error routine and the file opener are global hooks
 * that capture objects of a test, so each test or fixture that sets one clears it again.
 */
#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "libs/filelib.h"
#include "libs/pickchecks.h"
#include "libs/txtpickname.h"
#include "libs/zorv_file.h"
#include "support/workfolder.h"
#include "widgettest.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;
using gwtest::WorkFolder;

namespace {

// The default button is not compared here.
void expectMessage(const MessageRequest& m, const char* text, const char* title, MsgIcon icon, MsgButtons buttons)
{
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.title, title);
    EXPECT_EQ(m.icon, icon);
    EXPECT_EQ(m.buttons, buttons);
}

const char* kCreate = "The specified directory does not exist. Do you want to create?";

// A work folder holding songs/take1.mp3.
struct Files {
    // The work folder is declared first because both paths are built from it. mkdir makes a single
    // level, so the folder above has to exist by then, and the file can be written only after
    // songs is there.
    WorkFolder work;
    QString songs, take;
    Files()
    {
        work.makeFolders();
        QDir(work.path()).mkdir("songs");
        songs = work.file("songs");
        take = songs + "/take1.mp3";
        gwtest::writeAll(take, "ID3");
    }
};

} // namespace

TEST(PickerFilters, FromFileTypes)
{
    // Semicolons separate filters and commas separate the types within a captioned one.
    // "Text:txt,log;*.pdf" gives "Text (*.txt *.log)" and "*.pdf". Blanks, a leading dot and empty
    // entries are dropped, so " .mp3 ; " gives just "*.mp3", and a lone star stays a star.
    struct Case { const char* fileext; QStringList filters; };
    const Case cases[] = {
        {"", {}},
        {"txt", {"*.txt"}},
        {"txt;pdf", {"*.txt", "*.pdf"}},
        {"Text:txt,log;*.pdf", {"Text (*.txt *.log)", "*.pdf"}},
        {" .mp3 ; ", {"*.mp3"}},
        {"All:*", {"All (*)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pickchecks::filtersFor(c.fileext), c.filters) << c.fileext;
}

TEST(FilePicker, CheckdirOfAFileName)
{
    Files f;
    // The order of the rows matters: the answer Yes creates the folder on disk, so the row that
    // answers No must run while it is still missing.
    struct Case { QString name; QList<MsgResult> answers; bool result; QStringList shown; bool created; };
    // Two levels are missing, so a Yes has to create the parent as well as the folder itself.
    const QString missing = f.work.file("new/sub");
    const Case cases[] = {
        {"   ", {MsgResult::Ok}, false, {"You must specify a file name to continue."}, false},
        {f.take, {}, true, {}, false},                         // folder and file exist
        {f.songs + "/not yet.mp3", {}, true, {}, false},       // the file need not exist
        {"loose.txt", {}, true, {}, false},                    // no folder part: the current folder
        {missing + "/a.txt", {MsgResult::No}, false, {kCreate}, false},
        {missing + "/a.txt", {MsgResult::Yes}, true, {kCreate}, true},
    };
    for (const auto& c : cases) {
        // A new script for each row, so that the messages read below belong to this row alone.
        ScopedScriptedDialogs d;
        for (auto a : c.answers)
            d->answer(a);
        filelib::get_file picker;
        picker.setFile_name(c.name);
        EXPECT_EQ(picker.checkdir(), c.result) << c.name;
        QStringList shown;
        for (const auto& m : d->messages())
            shown << m.text;
        EXPECT_EQ(shown, c.shown) << c.name;
        // The disk is checked after each row, which also shows that the passing and the refused
        // cases create nothing.
        EXPECT_EQ(QDir(missing).exists(), c.created) << c.name;
        if (!c.shown.isEmpty() && c.shown[0] == kCreate)
            expectMessage(d->messages()[0], kCreate, "Directory Not Found", MsgIcon::Question, MsgButtons::YesNo);
        else if (!c.shown.isEmpty())
            expectMessage(d->messages()[0], "You must specify a file name to continue.", "File Name Missing",
                          MsgIcon::Information, MsgButtons::Ok);
        EXPECT_EQ(d->unscripted(), 0);
    }
}

TEST(FilePicker, AFolderThatCannotBeMadeGoesToTheErrorRoutine)
{
    Files f;
    ScopedScriptedDialogs d;
    std::vector<ErrorInfo> errors;
    // Continue lets checkdir carry on after the error and return false to its caller.
    setErrorRoutine([&](const ErrorInfo& e) {
        errors.push_back(e);
        return ErrorAction::Continue;
    });
    filelib::get_file picker;
    picker.setFile_name(f.take + "/inside/a.txt");  // below a file: no folder can be made there
    d->answer(MsgResult::Yes);
    EXPECT_FALSE(picker.checkdir());
    // The routine is cleared before the ASSERT, which would leave the function on failure and keep
    // a routine that refers to the dead vector.
    setErrorRoutine({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, err::ProgramError);
}

TEST(FilePicker, DoesFileExistAndCheckfile)
{
    Files f;
    const char* text = "The file could not be found. Check the path and filename";
    // An argument that is given but blank counts as nothing to check and passes; std::nullopt
    // makes the picker test its own file_name. Each missing file gives one message, and a passing
    // row gives none.
    struct Case { std::optional<QString> argument; QString fileName; bool exists; bool said; };
    const Case cases[] = {
        {QString(), "", true, false},          // an empty name is no missing file
        {QString("  "), "", true, false},
        {f.take, "", true, false},
        {f.songs, "", false, true},            // a folder is not a file
        {f.songs + "/gone.mp3", "", false, true},
        {std::nullopt, f.take, true, false},   // without an argument: file_name
        {std::nullopt, f.songs + "/gone.mp3", false, true},
        {std::nullopt, "", true, false},
    };
    for (const auto& c : cases) {
        ScopedScriptedDialogs d;
        filelib::get_file picker;
        picker.setFile_name(c.fileName);
        EXPECT_EQ(picker.doesfileexist(c.argument), c.exists) << c.argument.value_or("<none>") << c.fileName;
        ASSERT_EQ(d->messages().size(), c.said ? 1u : 0u);
        if (c.said)
            expectMessage(d->messages()[0], text, "File Not Found", MsgIcon::Exclamation, MsgButtons::Ok);
    }
    ScopedScriptedDialogs d;
    filelib::get_file picker;
    // With no name at all, doesfileexist passes but checkfile fails, so the two cannot stand in
    // for each other.
    EXPECT_FALSE(picker.checkfile());  // here an empty name counts as missing
    ASSERT_EQ(d->messages().size(), 1u);
    expectMessage(d->messages()[0], text, "File Not Found", MsgIcon::Exclamation, MsgButtons::Ok);
    // The blanks around the name do not hinder the check, since file_name is read without them.
    picker.setFile_name(" " + f.take + " ");
    EXPECT_TRUE(picker.checkfile());
}

TEST(FilePicker, BrowseTakesTheChosenFileAndCancelChangesNothing)
{
    Files f;
    ScopedScriptedDialogs d;
    filelib::get_file picker;
    EXPECT_EQ(picker.Command1()->text(), "&Browse...");
    EXPECT_EQ(picker.txtFile_Name()->maxLength(), 254);
    // These settings are made before the click, and the request recorded for it must carry them.
    picker.fileext = "mp3;wav";
    picker.cfilecaption = "Song:";
    picker.cbuttoncaption = "Attach";
    picker.cbrowsecaption = "Pick a Recording";
    // Answers are used in order: the first click gets the file, and the second gets an empty name,
    // which stands for Cancel.
    d->answerFile(f.take).answerFile("");
    picker.Command1()->click();
    EXPECT_EQ(picker.file_name(), f.take);
    EXPECT_EQ(picker.txtFile_Name()->text(), f.take);
    picker.Command1()->click();
    EXPECT_EQ(picker.file_name(), f.take);
    const auto requests = d->fileDialogs();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, FileDialogKind::Open);
    EXPECT_EQ(requests[0].title, "Pick a Recording");
    EXPECT_EQ(requests[0].caption, "Attach");
    EXPECT_EQ(requests[0].label, "Song:");
    EXPECT_EQ(requests[0].filters, (QStringList{"*.mp3", "*.wav"}));
    // The picker has no name at the first click, so browsing starts in the current folder.
    EXPECT_EQ(requests[0].directory, QDir::currentPath());
}

TEST(FilePicker, TypedNameIsTheValueReadWithoutOuterBlanks)
{
    QWidget window;
    auto* picker = new filelib::get_file(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(picker);
    // The window is shown and made active so that the box can take the focus and the typed keys.
    showActive(window);
    picker->txtFile_Name()->setFocus();
    QTest::keyClicks(picker->txtFile_Name(), "  /tmp/a.txt ");
    EXPECT_EQ(picker->file_name(), "/tmp/a.txt");
    // A value given by the program shows at the next refresh.
    picker->setFile_name("/srv/b.txt");
    // Setting the value leaves the box alone, so the typed text, blanks included, stays visible
    // until refresh() copies the value over it.
    EXPECT_EQ(picker->txtFile_Name()->text(), "  /tmp/a.txt ");
    picker->refresh();
    EXPECT_EQ(picker->txtFile_Name()->text(), "/srv/b.txt");
}

TEST(FolderPicker, TypedFolderAndTheCreationQuestion)
{
    Files f;
    ScopedScriptedDialogs d;
    QWidget window;
    auto* picker = new filelib::get_path(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(picker);
    showActive(window);
    const QString typed = f.work.file("gig media");
    picker->txtFile_Name()->setFocus();
    QTest::keyClicks(picker->txtFile_Name(), typed);
    // The No comes first and leaves the folder missing, so the second check asks the same question
    // again and the Yes can create it.
    d->answer(MsgResult::No);
    EXPECT_FALSE(picker->checkdir());
    // The typed path is already the picker's value although the box still has the focus.
    EXPECT_EQ(picker->path_name(), typed);
    EXPECT_FALSE(QDir(typed).exists());
    d->answer(MsgResult::Yes);
    EXPECT_TRUE(picker->checkdir());
    EXPECT_TRUE(QDir(typed).exists());
    ASSERT_EQ(d->messages().size(), 2u);
    expectMessage(d->messages()[1], kCreate, "Directory Not Found", MsgIcon::Question, MsgButtons::YesNo);
    // An existing folder and no folder at all pass without a question.
    EXPECT_TRUE(picker->checkdir());
    picker->setPath_name("");
    EXPECT_TRUE(picker->checkdir());
    // Still the two questions from before: neither of the last two checks added one.
    EXPECT_EQ(d->messages().size(), 2u);
}

TEST(FolderPicker, BrowseStartsAtTheFolderAndCancelKeepsIt)
{
    Files f;
    ScopedScriptedDialogs d;
    filelib::get_path picker;
    d->answerFile(f.songs).answerFile("").answerFile("");
    picker.Command1()->click();
    EXPECT_EQ(picker.path_name(), f.songs);
    EXPECT_EQ(picker.txtFile_Name()->text(), f.songs);
    const QString missing = f.work.file("gone");
    // The path is missing on disk, yet the dialog is asked to start there and Cancel leaves it in
    // place.
    picker.setPath_name(missing);
    picker.Command1()->click();  // cancelled: a missing folder stays too
    EXPECT_EQ(picker.path_name(), missing);
    const auto requests = d->fileDialogs();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, FileDialogKind::Folder);
    EXPECT_EQ(requests[0].title, "Please select a folder");
    EXPECT_EQ(requests[0].label, "Folder Name");
    EXPECT_EQ(requests[0].directory, QDir::currentPath());  // no folder yet: the current one
    EXPECT_EQ(requests[1].directory, missing);
}

TEST(FolderPicker, AWindowReplacesTheAssignStepAndTheBrowseClick)
{
    Files f;
    ScopedScriptedDialogs d;
    QWidget window;
    auto* picker = new filelib::get_path(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(picker);
    showActive(window);
    QStringList assigned;
    // The hook receives the raw value and decides what is kept by calling storePath, here in upper
    // case.
    picker->setPathAssign([&](filelib::get_path& p, const QString& value) {
        assigned << value;
        p.storePath(value.toUpper());
    });
    picker->txtFile_Name()->setFocus();
    QTest::keyClicks(picker->txtFile_Name(), "ab");
    d->answerFile("/media/x");
    picker->Command1()->click();
    // Typing runs the hook at each key with the whole text so far, "a" and then "ab". The second
    // value is not "Ab", so the box keeps what was typed while the stored path is in upper case.
    // Browsing passes its path in one call.
    EXPECT_EQ(assigned, (QStringList{"a", "ab", "/media/x"}));
    EXPECT_EQ(picker->path_name(), "/MEDIA/X");
    EXPECT_EQ(picker->txtFile_Name()->text(), "/MEDIA/X");

    int ownClicks = 0;
    // The window's own handler takes the place of browsing: the click is counted and no second
    // folder dialog is requested.
    picker->setbrowseclick([&] { ++ownClicks; });
    picker->Command1()->click();
    EXPECT_EQ(ownClicks, 1);
    EXPECT_EQ(d->fileDialogs().size(), 1u);
}

TEST(OtherFilePicker, ValuesAndChecks)
{
    Files f;
    ScopedScriptedDialogs d;
    zorv_file::get_file picker;
    EXPECT_EQ(picker.cmdBrowse()->objectName(), "cmdBrowse");
    EXPECT_EQ(picker.cmdBrowse()->text(), "&Browse...");
    picker.setFile_name(" " + f.take);
    EXPECT_EQ(picker.txtFile_Name()->text(), " " + f.take);  // shown at once
    EXPECT_EQ(picker.file_name(), " " + f.take);             // read as stored
    EXPECT_TRUE(picker.doesfileexist());                     // no name to check
    EXPECT_FALSE(picker.doesfileexist(f.songs + "/gone.mp3"));
    EXPECT_TRUE(picker.checkforfilename());
    picker.setFile_name("  ");
    EXPECT_FALSE(picker.checkforfilename());
    EXPECT_FALSE(picker.checkdir());
    // The three messages come, in order, from the missing file, the check for a blank name and the
    // folder check of that same blank name.
    const auto shown = d->messages();
    ASSERT_EQ(shown.size(), 3u);
    expectMessage(shown[0], "The file could not be found. Check the path and filename", "File Not Found",
                  MsgIcon::Exclamation, MsgButtons::Ok);
    expectMessage(shown[1], "Please enter a path and file name.", "Required Field", MsgIcon::Exclamation,
                  MsgButtons::Ok);
    expectMessage(shown[2], "You must specify a file name to continue.", "File Name Missing", MsgIcon::Information,
                  MsgButtons::Ok);
}

TEST(OtherFilePicker, BrowseIsFilteredOnlyWhenTypesAreGiven)
{
    ScopedScriptedDialogs d;
    zorv_file::get_file picker;
    d->answerFile("/a/b.pdf").answerFile("");
    picker.cmdBrowse()->click();
    EXPECT_EQ(picker.file_name(), "/a/b.pdf");
    // The type is set between the clicks, so one picker shows both cases: no filters before,
    // "*.pdf" after. The second answer is a Cancel and keeps the name from the first.
    picker.fileext = "pdf";
    picker.cmdBrowse()->click();
    EXPECT_EQ(picker.file_name(), "/a/b.pdf");
    const auto requests = d->fileDialogs();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].filters.isEmpty());
    EXPECT_EQ(requests[1].filters, QStringList{"*.pdf"});
    EXPECT_TRUE(requests[1].title.isEmpty());
}

TEST(OtherFilePicker, OpensAGivenNameWithTheSystemOpener)
{
    QStringList opened;
    // Recording the name here keeps the test from starting a real program. Calls with no name or a
    // blank one must not reach the opener.
    zorv_file::setFileOpener([&](const QString& file) { opened << file; });
    zorv_file::get_file picker;
    picker.openfile();
    picker.openfile("  ");
    picker.openfile("/songs/set.pdf");
    zorv_file::setFileOpener({});
    EXPECT_EQ(opened, QStringList{"/songs/set.pdf"});
}

TEST(OtherFolderPicker, BrowseStartsOnlyAtAnExistingFolderAndCancelStoresTheStart)
{
    Files f;
    ScopedScriptedDialogs d;
    zorv_file::get_path picker;
    picker.setPath_name(f.songs);
    // Cancel stores the folder the dialog started at. With an existing folder that is the same
    // path, so nothing seems to change; with a missing one the start is empty, and so is the
    // stored path afterwards.
    d->answerFile("");
    picker.cmdBrowse()->click();
    EXPECT_EQ(picker.path_name(), f.songs);
    const QString missing = f.work.file("gone");
    picker.setPath_name(missing);
    d->answerFile("");
    picker.cmdBrowse()->click();
    EXPECT_EQ(picker.path_name(), "");  // a missing folder is cleared
    EXPECT_EQ(picker.txtFile_Name()->text(), "");
    d->answerFile(f.songs);
    picker.cmdBrowse()->click();
    EXPECT_EQ(picker.path_name(), f.songs);
    const auto requests = d->fileDialogs();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].directory, f.songs);
    // Unlike the filelib picker, this one does not pass on a folder that is missing.
    EXPECT_EQ(requests[1].directory, "");
    EXPECT_EQ(requests[0].kind, FileDialogKind::Folder);
    EXPECT_EQ(requests[0].title, "Choose a Folder");
    EXPECT_EQ(requests[0].label, "Folder name:");
}

TEST(OtherFolderPicker, CheckdirOffersNoCreation)
{
    Files f;
    struct Case { QString path; bool ok; };
    // A blank path means that no folder was chosen and passes in silence; a missing folder gives
    // one message and stays missing.
    const Case cases[] = {{"", true}, {"   ", true}, {f.songs, true}, {f.work.file("gone"), false}};
    for (const auto& c : cases) {
        ScopedScriptedDialogs d;
        zorv_file::get_path picker;
        picker.setPath_name(c.path);
        EXPECT_EQ(picker.checkdir(), c.ok) << c.path;
        ASSERT_EQ(d->messages().size(), c.ok ? 0u : 1u);
        if (!c.ok)
            expectMessage(d->messages()[0], "The specified folder does not exist.", "Folder Not Found", MsgIcon::Stop,
                          MsgButtons::Ok);
        EXPECT_FALSE(QDir(f.work.file("gone")).exists());
    }
}

namespace {

// A shown window with the picker and a second box that can hold the focus. The opener writes into
// this object, so the destructor clears it before the members go.
struct OpenWindow {
    QWidget window;
    zorv_file::openfile* picker = new zorv_file::openfile(&window);
    QLineEdit* other = new QLineEdit(&window);
    QStringList opened;
    OpenWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(picker);
        layout->addWidget(other);
        zorv_file::setFileOpener([this](const QString& file) { opened << file; });
        showActive(window);
        // The focus starts in the name box, so that a later Tab really leaves it.
        picker->txtFile_Name()->setFocus();
        settle();
    }
    ~OpenWindow() { zorv_file::setFileOpener({}); }
    // Replaces the text as a user would: select all, Delete, type, then Tab. Leaving the box is
    // what makes the picker check the name. With an empty text the box is just cleared and left.
    void typeAndLeave(const QString& text)
    {
        picker->txtFile_Name()->selectAll();
        QTest::keyClick(picker->txtFile_Name(), Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(picker->txtFile_Name(), text);
        QTest::keyClick(picker->txtFile_Name(), Qt::Key_Tab);
        settle();
    }
};

} // namespace

TEST(OpenPicker, OpenIsUsableOnlyForAnExistingFile)
{
    Files f;
    ScopedScriptedDialogs d;
    OpenWindow w;
    QPushButton* open = w.picker->cmdOpenFile();
    EXPECT_EQ(open->text(), "Open");
    EXPECT_EQ(w.picker->cmdBrowse()->text(), "...");
    EXPECT_FALSE(open->isEnabled());

    w.typeAndLeave(f.take);
    EXPECT_TRUE(open->isEnabled());
    // A name that passes lets the focus go; further down, a missing file holds it in the box.
    EXPECT_FALSE(w.picker->txtFile_Name()->hasFocus());
    open->click();
    EXPECT_EQ(w.opened, QStringList{f.take});

    // A missing file: the message, Open unusable, and the focus stays in the box.
    w.picker->txtFile_Name()->setFocus();
    settle();
    w.typeAndLeave(f.songs + "/gone.mp3");
    ASSERT_EQ(d->messages().size(), 1u);
    expectMessage(d->messages()[0], "The file could not be found. Check the path and filename", "File Not Found",
                  MsgIcon::Exclamation, MsgButtons::Ok);
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(w.picker->txtFile_Name()->hasFocus());

    // Clearing the box: Open unusable, without a message.
    w.typeAndLeave("");
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(d->messages().size(), 1u);
    EXPECT_FALSE(w.picker->txtFile_Name()->hasFocus());
}

TEST(OpenPicker, OpenTestsTheFileAgain)
{
    Files f;
    ScopedScriptedDialogs d;
    OpenWindow w;
    w.typeAndLeave(f.take);
    ASSERT_TRUE(w.picker->cmdOpenFile()->isEnabled());
    // The file goes after Open was enabled, so the button's state is out of date. The click must
    // check the disk again, show the message and not call the opener.
    QFile::remove(f.take);
    w.picker->cmdOpenFile()->click();
    EXPECT_TRUE(w.opened.isEmpty());
    ASSERT_EQ(d->messages().size(), 1u);
    EXPECT_EQ(d->messages()[0].title, "File Not Found");
}

TEST(OpenPicker, DotsPickFromTheAttachmentsFolder)
{
    Files f;
    ScopedScriptedDialogs d;
    OpenWindow w;
    // The focus is moved away first; otherwise finding it in the name box after the browse would
    // prove nothing.
    w.other->setFocus();
    settle();
    d->answerFile(f.take);
    w.picker->cmdBrowse()->click();
    settle();
    ASSERT_EQ(d->fileDialogs().size(), 1u);
    // The dialog starts in the global attachments path and not in the current folder.
    EXPECT_EQ(d->fileDialogs()[0].directory, g().attachpath);
    EXPECT_TRUE(d->fileDialogs()[0].filters.isEmpty());
    EXPECT_EQ(w.picker->txtFile_Name()->text(), f.take);
    EXPECT_TRUE(w.picker->txtFile_Name()->hasFocus());
    // Picking a file enables Open at once, without the box having to be left.
    EXPECT_TRUE(w.picker->cmdOpenFile()->isEnabled());
    // Cancelling changes nothing.
    d->answerFile("");
    w.picker->cmdBrowse()->click();
    EXPECT_EQ(w.picker->txtFile_Name()->text(), f.take);
}
