// Help, Contents: the manual opened at its table of contents in the viewer without waiting, the
// messages when it is missing or no window has the focus, F1 from any window, and the shipped
// manual itself (every chapter there, every link and picture found).

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "libs/widgettest.h"
#include "shell/gkmenu.h"
#include "shell/gkmenucommands.h"
#include "shell/helpfile.h"
#include "shell/info/helpwindow.h"
#include "shell/info/infowindows.h"
#include "shell/info/runthehelp.h"
#include "shell/info/shippedfiles.h"
#include "shell/mainwindow.h"
#include "store/shellexec.h"
#include "support/workfolder.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

using namespace gw;

namespace {

// A small manual: a contents page with two chapters, one linking to the other and to a web site.
void writeManual(const QString& folder)
{
    // Creates missing parent folders as well, and does nothing if the folder is already there.
    QDir().mkpath(folder);
    // Two details are there for the tests: the &amp; must come out as a plain "&" in the chapter
    // title, and the link in the last paragraph, outside the contents list, must not become a
    // chapter.
    gwtest::writeAll(folder + "/index.html",
                     "<html><body><h1>Gigwright Help</h1><ol class=\"contents\">"
                     "<li><a href=\"one.html\">First &amp; foremost</a></li>"
                     "<li><a href=\"two.html\">Second</a></li></ol>"
                     "<p><a href=\"one.html\">not a chapter</a></p></body></html>");
    gwtest::writeAll(folder + "/one.html", "<html><body><h1>One</h1><a href=\"two.html\">to two</a> "
                                           "<a href=\"https://gigwright.example/\">site</a></body></html>");
    gwtest::writeAll(folder + "/two.html", "<html><body><h1>Two</h1></body></html>");
}

// Deletes the viewer at once instead of closing it, so that the next request for help has to make
// a new one with its own owner. In tests that open the viewer from a local window it is usually
// gone already, since that window is its parent and takes it along.
void closeViewer()
{
    if (helpwindow* v = openhelpwindow())
        delete v;
}

// TearDown runs before the members are destroyed, so a viewer still open goes while the work
// folder it reads from and the scripted dialogs are still there.
class HelpTest : public ::testing::Test {
protected:
    void TearDown() override { closeViewer(); }
    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
};

} // namespace

TEST_F(HelpTest, AMissingManualIsSaidWithOkNoIconAndNoTitleAndNoViewerOpens)
{
    QWidget window;
    // A window must have the focus here, or the message about the missing window handle could come
    // in place of the one under test.
    gwtest::showActive(window);
    runthehelp();
    // Asserted rather than expected, because the next line takes element 0.
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const MessageRequest m = dialogs->messages()[0];
    EXPECT_EQ(m.text, "The help file could not be found");
    EXPECT_EQ(m.title, "");
    EXPECT_EQ(m.icon, MsgIcon::None);
    EXPECT_EQ(m.buttons, MsgButtons::Ok);
    EXPECT_EQ(openhelpwindow(), nullptr);
    // A help folder without its contents page is no manual either.
    QDir(work.path()).mkdir("help");
    gwtest::writeAll(work.file("help/one.html"), "<html></html>");
    runthehelp();
    // The count goes from 1 to 2: the second request is answered with a message of its own,
    // although the folder now exists.
    EXPECT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(openhelpwindow(), nullptr);
}

TEST_F(HelpTest, WithoutAWindowThatHasTheFocusItSaysSoAndOpensNothing)
{
    // The manual is in place, so the missing window is the one thing that can stop the viewer from
    // opening.
    writeManual(work.file("help"));
    // A precondition rather than a result: a window left active by an earlier test would make the
    // rest meaningless.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    runthehelp();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Unable to get window handle.");
    EXPECT_EQ(dialogs->messages()[0].title, "");
    EXPECT_EQ(dialogs->messages()[0].icon, MsgIcon::None);
    EXPECT_EQ(dialogs->messages()[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(openhelpwindow(), nullptr);
}

TEST_F(HelpTest, OpensAtTheTableOfContentsOwnedByTheFocusedWindowAndReturnsAtOnce)
{
    writeManual(work.file("help"));
    QWidget window;
    gwtest::showActive(window);
    runthehelp();
    // Back here while the viewer is up: the program did not wait for it.
    helpwindow* viewer = openhelpwindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->isWindow());
    // The parent is the window that had the focus at the call. It owns the viewer, which is
    // deleted with it at the end of the test.
    EXPECT_EQ(viewer->parentWidget(), &window);
    EXPECT_EQ(viewer->windowTitle(), "Gigwright Help");
    EXPECT_EQ(viewer->browser()->source(), QUrl::fromLocalFile(work.file("help/index.html")));
    EXPECT_EQ(viewer->lstcontents()->currentRow(), 0);
    const auto entries = viewer->entries();
    // One entry for the contents page and one for each of the two chapters; the paragraph link to
    // one.html would make a fourth.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].first, "Contents");
    EXPECT_EQ(entries[1].first, "First & foremost");
    // The manual says just "one.html": the entry holds the address resolved against the folder of
    // the contents page.
    EXPECT_EQ(entries[1].second, QUrl::fromLocalFile(work.file("help/one.html")));
    EXPECT_EQ(entries[2].first, "Second");
    EXPECT_TRUE(dialogs->shown().empty());

    // Asked again from the same window: the one viewer goes back to its contents.
    viewer->showpage(QUrl::fromLocalFile(work.file("help/two.html")));
    runthehelp();
    // The same pointer shows that the open viewer was used again and not replaced.
    EXPECT_EQ(openhelpwindow(), viewer);
    EXPECT_EQ(viewer->browser()->source(), QUrl::fromLocalFile(work.file("help/index.html")));
}

TEST_F(HelpTest, TheManualIsFoundWhateverTheCaseOfItsNames)
{
    writeManual(work.file("HELP"));
    // Folder and file now both differ in case from the usual help/index.html. The path found must
    // have the spelling on disk, because a case-sensitive file system would not open any other.
    QFile::rename(work.file("HELP/index.html"), work.file("HELP/Index.HTML"));
    EXPECT_EQ(findhelpfile(), work.file("HELP/Index.HTML"));
    QWidget window;
    gwtest::showActive(window);
    runthehelp();
    ASSERT_NE(openhelpwindow(), nullptr);
    EXPECT_EQ(openhelpwindow()->browser()->source(), QUrl::fromLocalFile(work.file("HELP/Index.HTML")));
}

TEST_F(HelpTest, TheContentsListAndTheLinksOfAPageKeepEachOtherInStep)
{
    writeManual(work.file("help"));
    std::vector<QUrl> opened;
    // Stands in for the desktop: addresses are noted in opened and reported as handled, so no real
    // browser starts. The lambda holds opened by reference, so the previous backend has to be back
    // before this test ends.
    const ShellBackend previous = setShellBackend({[&](const QUrl& url) {
                                                       opened.push_back(url);
                                                       return true;
                                                   },
                                                   {}});
    QWidget window;
    gwtest::showActive(window);
    runthehelp();
    helpwindow* viewer = openhelpwindow();
    ASSERT_NE(viewer, nullptr);
    // Selecting a row is enough to change the page; row 0 is the contents, so row 1 is the first
    // chapter.
    viewer->lstcontents()->setCurrentRow(1);
    EXPECT_EQ(viewer->browser()->source(), QUrl::fromLocalFile(work.file("help/one.html")));
    // A link in the page shows its page and selects its entry.
    emit viewer->browser()->anchorClicked(QUrl("two.html"));
    // The link was relative, as it stands in the page, and has been resolved against the manual's
    // folder. Row 2 is the second chapter.
    EXPECT_EQ(viewer->browser()->source(), QUrl::fromLocalFile(work.file("help/two.html")));
    EXPECT_EQ(viewer->lstcontents()->currentRow(), 2);
    // A web address goes to the browser of the desktop; the page stays.
    viewer->showpage(QUrl::fromLocalFile(work.file("help/one.html")));
    emit viewer->browser()->anchorClicked(QUrl("https://gigwright.example/"));
    // Put back ahead of the assertions, since a failing ASSERT leaves the function at once.
    setShellBackend(previous);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://gigwright.example/"));
    // The page was set to one.html just before the web link, so finding it unchanged shows that
    // the viewer did not try to load the address itself.
    EXPECT_EQ(viewer->browser()->source(), QUrl::fromLocalFile(work.file("help/one.html")));
    // The list and the page are named for a screen reader, and the list's rows are read out.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer->lstcontents())->text(QAccessible::Name), "Contents");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer->browser())->text(QAccessible::Name), "Help page");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(viewer->lstcontents())->childCount(), 3);
}

TEST_F(HelpTest, F1InAnyWindowOpensTheHelpAndUnderAModalWindowTheViewerTakesInput)
{
    writeManual(work.file("help"));
    // This fixture sets up no menu, so globals, routines, main window and menu bar are prepared
    // here by hand. The main window is registered before gkmenu builds the bar on it, as in the
    // menu tests.
    resetGlobals();
    clearMenuRoutines();
    registerInfoWindows();
    MainWindow main;
    main.resize(800, 600);
    setMainWindow(&main);
    gkmenu(&main);
    gwtest::showActive(main);
    QTest::keyClick(&main, Qt::Key_F1);
    ASSERT_NE(openhelpwindow(), nullptr);
    EXPECT_EQ(openhelpwindow()->parentWidget(), &main);
    // Without this the viewer owned by the main window would still be open, and the second half
    // could not show that a new one belongs to the modal window.
    closeViewer();

    QDialog modal(&main);
    modal.setModal(true);
    // The results are carried out of the lambda in these two variables, because the viewer belongs
    // to the dialog and may not outlive the inner event loop's work. They start at values that
    // fail the checks if no viewer opens.
    QWidget* owner = nullptr;
    bool shown = false;
    // exec() does not return until the dialog is finished, so the key press is queued beforehand
    // and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(&modal);
        // On a busy machine the modal window may not be the active one yet when the loop starts.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&modal, 5000));
        modal.setFocus();
        QTest::keyClick(&modal, Qt::Key_F1);
        // Owned by the modal window, the viewer is not blocked by it (a window's own children
        // take input while it is modal).
        if (helpwindow* viewer = openhelpwindow()) {
            owner = viewer->parentWidget();
            shown = viewer->isVisible();
        }
        // Ends exec(); it stands outside the if so that the test goes on even when no viewer was
        // opened.
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(owner, &modal);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs->shown().empty());
    // The main window is a local of this test, so the global pointer to it must be cleared before
    // it goes out of scope.
    setMainWindow(nullptr);
    clearMenuRoutines();
}

TEST(HelpChapters, AreTheLinksOfTheContentsListInOrder)
{
    // The sample packs in the awkward forms: an upper-case tag, a second class beside "contents",
    // a tag inside a link and a line break in a title. The links before and after the list must be
    // left out.
    const auto chapters = helpchapters("<p><a href=\"x.html\">outside</a></p>"
                                       "<OL class=\"big contents\"><li><a class=\"c\" href=\"a.html\"><b>A</b> one</a></li>\n"
                                       "<li><a href=\"b.html#top\">B\n two</a></li></OL><a href=\"y.html\">after</a>");
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[0].first, "A one");
    EXPECT_EQ(chapters[0].second, "a.html");
    // "B\n two" becomes "B two": a run of white space counts as one blank, as in rendered HTML.
    EXPECT_EQ(chapters[1].first, "B two");
    // The part after '#' is kept, so a chapter may start in the middle of a page.
    EXPECT_EQ(chapters[1].second, "b.html#top");
    // A page without a contents list gives an empty result, not the links it may have elsewhere.
    EXPECT_TRUE(helpchapters("<p>no list</p>").isEmpty());
}

TEST(ShippedFiles, GoIntoAnEmptyWorkingFolderAsShipped)
{
    gwtest::WorkFolder work;
    QString error;
    ASSERT_TRUE(installshippedfiles(work.path(), &error)) << error;
    const QStringList names = shippedfilenames();
    EXPECT_TRUE(names.contains("release_notes.txt"));
    EXPECT_TRUE(names.contains("help/index.html"));
    for (const QString& name : names) {
        SCOPED_TRACE(name);
        // The reference is the copy built into the program as a Qt resource, compared byte for
        // byte with the file on disk.
        QFile shipped(":/shipped/" + name);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        EXPECT_EQ(gwtest::readAll(work.file(name)), shipped.readAll());
        // Qt resources are read-only and a plain copy of one takes that permission along, so the
        // installed files need to be made writable explicitly.
        EXPECT_TRUE(QFileInfo(work.file(name)).isWritable());
    }
    EXPECT_EQ(findhelpfile(work.path()), work.file("help/index.html"));
}

TEST(ShippedFiles, NeverOverwriteAUsersCopyWhateverTheCaseOfItsName)
{
    gwtest::WorkFolder work;
    // Folder and files are given a case other than the shipped one. The checks that the shipped
    // spellings do not exist need a file system that tells the two apart.
    QDir(work.path()).mkdir("Help");
    gwtest::writeAll(work.file("Help/INDEX.html"), "my own contents");
    gwtest::writeAll(work.file("RELEASE_NOTES.TXT"), "my notes");
    ASSERT_TRUE(installshippedfiles(work.path()));
    EXPECT_EQ(gwtest::readAll(work.file("Help/INDEX.html")), "my own contents");
    EXPECT_EQ(gwtest::readAll(work.file("RELEASE_NOTES.TXT")), "my notes");
    EXPECT_FALSE(QFileInfo::exists(work.file("help"))) << "no second help folder";
    EXPECT_FALSE(QFileInfo::exists(work.file("release_notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(work.file("Help/index.html")));
    // The pages the user did not have are added beside theirs.
    EXPECT_TRUE(QFileInfo::exists(work.file("Help/getting-started.html")));
}

TEST(ShippedFiles, AFolderThatTakesNoFilesIsSaid)
{
    gwtest::WorkFolder work;
    const QString locked = work.file("locked");
    QDir().mkdir(locked);
    // Read and execute alone let the folder be listed and entered, but no file can be created in
    // it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    QString error;
    const bool ok = installshippedfiles(locked, &error);
    // Write permission comes back before any check can leave the test, so the folder does not stay
    // locked behind it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (QFileInfo(locked).isWritable() && ok)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.startsWith("cannot write ")) << error;
}

// The shipped manual explains every part of the program a user meets, and nothing in it points
// nowhere: every link and picture of every page is a shipped file.
TEST(ShippedManual, HasEveryChapterAndNoBrokenLinkOrPicture)
{
    // Works on an installed copy, so a page or picture that exists in the source but is not
    // shipped shows up as a broken link.
    gwtest::WorkFolder work;
    ASSERT_TRUE(installshippedfiles(work.path()));
    const QString index = QString::fromUtf8(gwtest::readAll(work.file("help/index.html")));
    QStringList titles;
    for (const auto& [title, href] : helpchapters(index))
        titles << title;
    // Each title must be present, in whatever order; further chapters are allowed.
    for (const char* chapter : {"Getting started", "Composing and printing a set list", "Songs and linked files",
                                "Reports", "Importing and exporting the song list",
                                "Sharing a data folder between copies", "Backup and maintenance",
                                "Custom report layouts"})
        EXPECT_TRUE(titles.contains(chapter)) << chapter;
    const QRegularExpression ref(R"((?:href|src)="([^"#:]+)(?:#[^"]*)?")");
    const QDir help(work.file("help"));
    int pictures = 0;
    // Covers the HTML pages directly in the help folder; links are resolved against that same
    // folder.
    for (const QString& page : help.entryList({"*.html"})) {
        const QString html = QString::fromUtf8(gwtest::readAll(help.filePath(page)));
        EXPECT_GT(html.size(), 400) << page << " says something";
        for (auto it = ref.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(help.filePath(target)).isFile()) << page << " -> " << target;
            // Counts references, so a picture used on two pages counts twice.
            if (target.endsWith(".png"))
                ++pictures;
        }
    }
    EXPECT_GE(pictures, 5) << "the manual shows the windows it explains";
}

namespace {

// The colour the first link of the shown page is drawn in.
QColor linkColour(const QTextBrowser* browser)
{
    // Goes through the text block by block and fragment by fragment, and stops at the first one
    // that is a link. Without a link the result is an invalid colour, which the test on the dark
    // desktop checks for.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                return it.fragment().charFormat().foreground().color();
    return {};
}

} // namespace

TEST_F(HelpTest, LinksStayReadableOnADarkPage)
{
    writeManual(work.file("help"));
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    // Pure blue has a lightness of 127, the middle of 255 and 0, so it misses the limit of 150
    // used below: the viewer must pick a lighter colour itself.
    dark.setColor(QPalette::Link, QColor(0, 0, 255));
    // Differs from the dark palette in the page background alone, so a different link colour can
    // come from nothing else.
    QPalette light = dark;
    light.setColor(QPalette::Base, Qt::white);
    {
        // Made on a dark desktop.
        const QPalette before = QApplication::palette();
        // Set before the viewer is made, which therefore finds the dark colours from the start and
        // gets no change of palette to react to.
        QApplication::setPalette(dark);
        helpwindow viewer(work.file("help/index.html"));
        viewer.showcontents();
        const QColor onDark = linkColour(viewer.browser());
        // The application's palette is restored before the ASSERT, which on failure would leave
        // the test and pass the dark colours on to later ones.
        QApplication::setPalette(before);
        ASSERT_TRUE(onDark.isValid());
        EXPECT_GT(onDark.lightness(), 150) << onDark.name();
    }
    // The desktop's theme changed while the viewer is open: the page shown is drawn again.
    helpwindow viewer(work.file("help/index.html"));
    viewer.setPalette(light);
    viewer.showcontents();
    // On a light page the palette's link colour must be used exactly, without being lightened.
    EXPECT_EQ(linkColour(viewer.browser()), QColor(0, 0, 255)) << "the theme's own on a light page";
    // showcontents() is deliberately not called again: the change of palette alone has to recolour
    // the page already shown.
    viewer.setPalette(dark);
    EXPECT_GT(linkColour(viewer.browser()).lightness(), 150);
}

TEST_F(HelpTest, TheShippedManualOpensAndItsLayoutFormatPageIsShownAsText)
{
    ASSERT_TRUE(installshippedfiles(work.path()));
    QWidget window;
    gwtest::showActive(window);
    runthehelp();
    helpwindow* viewer = openhelpwindow();
    ASSERT_NE(viewer, nullptr);
    // The contents entry and the eight chapters that the test of the shipped manual asks for make
    // nine.
    EXPECT_GE(viewer->entries().size(), 9);
    EXPECT_TRUE(viewer->browser()->toPlainText().startsWith("Gigwright Help")) << viewer->browser()->toPlainText();
    // The format reference is written in Markdown: the viewer shows it formatted, not as marks.
    emit viewer->browser()->anchorClicked(QUrl("layout-format.md"));
    const QString text = viewer->browser()->toPlainText();
    EXPECT_TRUE(text.startsWith("Report layouts")) << text.left(80);
    // A heading mark left in the plain text would mean that the Markdown source was shown as it
    // is.
    EXPECT_FALSE(text.contains("## ")) << "headings are drawn, not shown as marks";
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST(ShippedFiles, AreEveryFileOfTheManualInTheSourceAndTheReleaseNotes)
{
    // These two are listed by hand because the walk below does not supply them. If either also lay
    // in the walked folder it would be listed twice and the comparison would fail.
    QStringList expected{"release_notes.txt", "help/layout-format.md"};
    const QDir source(gwtest::sourceDir() + "/resources/help");
    // A wrong source path would otherwise give an empty walk and a confusing difference between
    // the lists.
    ASSERT_TRUE(source.exists());
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        expected << "help/" + source.relativeFilePath(it.next());
    // The directory walk has no guaranteed order. Sorting this side alone means that
    // shippedfilenames() itself must return its names sorted.
    expected.sort();
    EXPECT_EQ(shippedfilenames(), expected);
}
