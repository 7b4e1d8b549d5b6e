// What the menu's other entries do: windows and routines opened by name (and said to be not
// there yet while they are not), the separate programs, the song list template, another set
// list window, Exit and F1.

#include "gkmenufixture.h"
#include "store/shellexec.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <vector>

using namespace menutest;

namespace {

// The caption finds the menu entry and is also the title expected on its message box.
struct Named {
    QString caption;  // the entry
    QString name;     // the window or routine it opens by name
};

// The names are spelled exactly as the menu asks for them: one test compares them, case included,
// with what the window opener receives.
const std::vector<Named> kWindows{
    {"Options", "frmOptions"},         {"Setlists", "frmSetsRpt"},
    {"Songs List", "frmSongsRpt"},     {"Performance Count", "frmPerfCount"},
    {"Songs Not Performed", "frmNoPerf"}, {"Release Notes", "frmreleasenotes"},
    {"About", "frmAbout"},
    {"Database Server...", "frmdbserver"},
};

// These run as plain routines and have no window. The spelling here is not checked by case,
// because the test's routines record the name from this table and not the one the menu passed.
const std::vector<Named> kRoutines{
    {"Backup Database", "makedbbackup"},           {"Database File Maintenance", "runmaint"},
    {"Export Song List to CSV file", "exportsonglist"}, {"Import Song List", "importsonglist"},
    {"Contents", "runthehelp"},
};

// Makes a file that can be started as a program: the first line hands the body to the shell, and
// the execute bits are added to whatever permissions the file already has.
void writeScript(const QString& path, const QByteArray& body)
{
    gwtest::writeAll(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace

// Needs none of these names to be registered when it starts, since a registered window or routine
// would run in place of the message.
TEST_F(MenuTest, AnEntryWhosePartIsNotThereYetSaysSoTitledWithItsCaption)
{
    std::vector<Named> all = kWindows;
    all.insert(all.end(), kRoutines.begin(), kRoutines.end());
    // Kept out of the two tables because the next test walks them and expects a recorded call for
    // each row; this entry has its own test further down.
    all.push_back({"Open Another Gigwright Window", "frmsetlist"});
    for (const Named& n : all) {
        SCOPED_TRACE(n.caption.toStdString());
        // Emptied for each entry, so that the count of one below belongs to this entry alone.
        dialogs->clear();
        entry(n.caption)->trigger();
        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "This part of Gigwright is not available yet.");
        EXPECT_EQ(shown[0].title, n.caption);
        EXPECT_EQ(shown[0].icon, gw::MsgIcon::Information);
        EXPECT_EQ(shown[0].buttons, gw::MsgButtons::Ok);
    }
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}

TEST_F(MenuTest, EntriesOpenTheirWindowsAndRunTheirRoutinesByName)
{
    QStringList opened;
    // The opener takes over from the default way of opening. Returning true reports the window as
    // opened, so no message is expected, and the factories registered below can return null.
    gw::setMenuWindowOpener([&](const QString& name, QWidget* parent) {
        opened << name;
        EXPECT_EQ(parent, &main);
        return true;
    });
    QStringList run;
    for (const Named& n : kWindows)
        // Registered in another case than the menu asks for: names match regardless of case.
        gw::registerWindow(n.name.toLower(), [](QWidget*, const QVariantList&) -> QWidget* { return nullptr; });
    // Registered in upper case but recorded in the table's spelling, so the final comparison holds
    // only if the lookup ignores case. The row is copied into the routine, while the list is
    // shared with the test.
    for (const Named& n : kRoutines)
        gw::registerMenuRoutine(n.name.toUpper(), [&run, n] { run << n.name; });

    QStringList wantOpened, wantRun;
    for (const Named& n : kWindows) {
        entry(n.caption)->trigger();
        wantOpened << n.name;
    }
    for (const Named& n : kRoutines) {
        entry(n.caption)->trigger();
        wantRun << n.name;
    }
    // Comparing whole lists in order shows that each entry asked for its own window once, not
    // merely that the totals agree.
    EXPECT_EQ(opened, wantOpened);
    EXPECT_EQ(run, wantRun);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MenuTest, WithoutTheFrameworksOpenerAModalWindowRunsUntilClosedAndIsDestroyed)
{
    // Turns null by itself when the dialog is destroyed, which is how the last check sees that the
    // window is gone.
    QPointer<QDialog> made;
    gw::registerWindow("frmAbout", [&](QWidget* parent, const QVariantList&) -> QWidget* {
        made = new QDialog(parent);
        made->setModal(true);
        return made;
    });
    bool ranModally = false;
    // The timer can fire only while events are being processed, so it goes off inside the modal
    // run that the trigger starts. Without such a run, ranModally would still be false at the
    // check. Accepting the dialog lets the trigger return.
    QTimer::singleShot(0, [&] {
        ranModally = made && QApplication::activeModalWidget() == made;
        if (made)
            made->accept();
    });
    entry("About")->trigger();
    EXPECT_TRUE(ranModally);
    EXPECT_TRUE(made.isNull());
}

TEST_F(MenuTest, OpenAnotherGigwrightWindowAddsASetListWindowToTheFrame)
{
    gwtest::showActive(main);
    // Counts factory calls: two triggers must build two separate windows, not bring the first one
    // forward again.
    int made = 0;
    gw::registerWindow("frmsetlist", [&](QWidget*, const QVariantList&) -> QWidget* {
        ++made;
        return new FakeSetList(1);
    });
    QAction* another = entry("Open Another Gigwright Window");
    another->trigger();
    another->trigger();
    gwtest::settle();
    ASSERT_EQ(main.mdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(made, 2);
    // The newest is the active window, and the menu works on it.
    EXPECT_EQ(main.mdiArea()->currentSubWindow(), main.mdiArea()->subWindowList().last());
    EXPECT_NE(gw::activesetlist(main.mdiArea()), nullptr);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MenuTest, AMissingSeparateProgramIsNamedAndNothingElseHappens)
{
    struct Case {
        QString caption, text;
    };
    // The message shows the folder with the platform's own separators, so the expected text is
    // built the same way.
    const QString folder = QDir::toNativeSeparators(work.path());
    // The first program has nothing at its path; the second meets a folder of that name, and both
    // must give the same kind of message.
    const std::vector<Case> cases{
        {"Configure E-mail Settings", "The e-mail program sendmod was not found in the program folder " + folder + "."},
        {"Report Designer", "The report designer layoutdraw was not found in the program folder " + folder + "."},
    };
    // A folder of the same name is not the program.
    ASSERT_TRUE(QDir().mkpath(work.file("layoutdraw")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        dialogs->clear();
        entry(c.caption)->trigger();
        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].title, c.caption);
        EXPECT_EQ(shown[0].icon, gw::MsgIcon::Exclamation);
        EXPECT_EQ(shown[0].buttons, gw::MsgButtons::Ok);
    }
    // Counts files only, so the layoutdraw folder made above does not disturb the zero.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(MenuTest, TheEmailSettingsRunUntilTheirProgramEndsAndTheDesignerStartsWithoutWaiting)
{
    // Each program writes its folder and arguments; the e-mail program takes a moment to close.
    writeScript(work.file("SendMod"), "sleep 0.3\nprintf '%s\\n' \"$PWD\" \"$@\" > sendmod.out");
    // Written under a temporary name and then renamed, so that the waiting loop below cannot find
    // the output file while it is still half written.
    writeScript(work.file("layoutdraw"), "printf '%s\\n' \"$PWD\" \"$@\" > layoutdraw.tmp && mv layoutdraw.tmp layoutdraw.out");
    // Links in the path are resolved because the script may report its folder that way.
    const QString here = QFileInfo(work.path()).canonicalFilePath();
    // The run starts in another current folder: the program folder is what counts.
    QDir::setCurrent(QDir::tempPath());

    // The script sleeps 0.3 seconds before writing, so a trigger that did not wait would leave no
    // output to read. The expected lines are the folder followed by the two arguments, one per
    // line.
    entry("Configure E-mail Settings")->trigger();
    // Returned only once the program had ended.
    EXPECT_EQ(QString::fromUtf8(gwtest::readAll(work.file("sendmod.out"))), here + "\n--run\nfrmsendsetup\n");

    entry("Report Designer")->trigger();
    const QString out = work.file("layoutdraw.out");
    // Waits at most 100 times 50 ms, about five seconds, and stops as soon as the file appears.
    for (int i = 0; i < 100 && !QFileInfo::exists(out); ++i)
        QTest::qWait(50);
    // Only the folder is expected, which shows that the designer is started without arguments.
    EXPECT_EQ(QString::fromUtf8(gwtest::readAll(out)), here + "\n");
    QDir::setCurrent(work.path());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MenuTest, AProgramThatCannotStartIsNamedWithTheReason)
{
    // Present but not a program one can run.
    gwtest::writeAll(work.file("layoutdraw"), "not a program");
    // Sets the permissions outright, leaving no execute bit, so the file is found but cannot be
    // started.
    QFile::setPermissions(work.file("layoutdraw"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    entry("Report Designer")->trigger();
    const auto shown = dialogs->messages();
    ASSERT_EQ(shown.size(), 1u);
    // Only the start of the text is compared; the reason after the colon is left open.
    EXPECT_TRUE(shown[0].text.startsWith("The report designer " + QDir::toNativeSeparators(work.file("layoutdraw"))
                                         + " could not be started: "))
        << shown[0].text;
    EXPECT_EQ(shown[0].title, "Report Designer");
    EXPECT_EQ(shown[0].icon, gw::MsgIcon::Exclamation);
}

TEST_F(MenuTest, TheSongListTemplateOpensWithItsProgramAndAMissingOneIsANotice)
{
    QList<QUrl> opened;
    // Records the address in place of opening it, and keeps the earlier backend to be put back.
    const gw::ShellBackend previous = gw::setShellBackend({[&](const QUrl& url) {
                                                               opened << url;
                                                               return true;
                                                           },
                                                           {}});
    QAction* templ = entry("Open Song List template for Excel");
    templ->trigger();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(dialogs->notices(), QStringList{"Invalid path or file name..."});

    gwtest::writeAll(work.file("songslist.xlt"), "template");
    templ->trigger();
    // Restored before the next ASSERT, which would leave the test early and keep a backend that
    // refers to the local list.
    gw::setShellBackend(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(work.file("songslist.xlt")));
    // Still the one notice from the first try, so the successful opening added none.
    EXPECT_EQ(dialogs->notices().size(), 1);
}

TEST_F(MenuTest, F1RunsHelpContentsInTheMainWindowAndUnderAModalWindow)
{
    int help = 0;
    gw::registerMenuRoutine("runthehelp", [&] { ++help; });
    gwtest::showActive(main);
    place(new FakeSetList(2));
    // The key goes to the set list inside the frame, not to the main window, so F1 has to work
    // from a child window too.
    QTest::keyClick(main.mdiArea()->currentSubWindow()->widget(), Qt::Key_F1);
    EXPECT_EQ(help, 1);

    QDialog modal(&main);
    modal.setModal(true);
    // Runs once exec has started its loop; accepting the dialog is what lets exec return.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(&modal, Qt::Key_F1);
        // Other keys still reach the window.
        QTest::keyClick(&modal, Qt::Key_F2);
        modal.accept();
    });
    modal.exec();
    // One from the set list and one from the modal window; F2 must not add a third.
    EXPECT_EQ(help, 2);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(MenuTest, ExitClosesEveryWindowAndEndsTheLoop)
{
    gwtest::showActive(main);
    place(new FakeSetList(1));
    place(new FakeSetList(2));
    QEventLoop loop;
    // Delayed until the loop is running, because a request to end a loop that has not started
    // would be lost.
    QTimer::singleShot(0, [this] { entry("Exit")->trigger(); });
    // Should Exit not end the loop, the test ends it with another code and fails.
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(7); });
    // Zero comes from Exit ending the loop; the fallback timer would give 7.
    EXPECT_EQ(loop.exec(), 0);
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty());
}
