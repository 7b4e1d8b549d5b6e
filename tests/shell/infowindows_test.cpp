// The About and Release Notes windows, the rights line by year, the version from the build, the
// hot link and the splash.

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "libs/genbuttons.h"
#include "libs/widgettest.h"
#include "shell/frmsplash.h"
#include "shell/gkmenucommands.h"
#include "shell/info/frmabout.h"
#include "shell/info/frmreleasenotes.h"
#include "shell/info/infowindows.h"
#include "shell/info/lblhotlink.h"
#include "shell/logo.h"
#include "shell/productinfo.h"
#include "store/shellexec.h"
#include "support/workfolder.h"

#include <QAccessible>
#include <QDate>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace gw;

namespace {

// Asks Qt's accessibility layer, the source a screen reader uses. A control without an interface
// gives an empty name, so comparing it with a caption fails instead of crashing.
QString accessibleName(QWidget* control)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    return a ? a->text(QAccessible::Name) : QString();
}

// The version line of the project's CMakeLists.txt: what the build says the program is.
QString projectVersion()
{
    const QString cmake = QString::fromUtf8(gwtest::readAll(gwtest::sourceDir() + "/CMakeLists.txt"));
    // Group 1 takes the run of digits and dots after VERSION: "project(Gigwright VERSION 3.0)"
    // gives "3.0". \s also matches line breaks, so the call may be spread over several lines.
    // Without a match captured(1) is an empty string.
    const QRegularExpression version(R"(project\s*\(\s*Gigwright\s+VERSION\s+([0-9.]+))");
    return version.match(cmake).captured(1);
}

// Keeps the application version for the test and restores it.
class ScopedVersion {
public:
    // The application version is global to the process. The old value is saved in the initialiser,
    // before the body overwrites it, and the destructor puts it back even when a failed ASSERT
    // leaves the test early.
    explicit ScopedVersion(const QString& v) : m_before(QCoreApplication::applicationVersion())
    {
        QCoreApplication::setApplicationVersion(v);
    }
    ~ScopedVersion() { QCoreApplication::setApplicationVersion(m_before); }

private:
    QString m_before;
};

// Records what ShellExec was asked to open instead of opening it.
class ShellRecorder {
public:
    // The backend holds this, so a recorder must stay where it was built and not be copied. It is
    // installed while m_previous is being initialised; opened is declared earlier and so already
    // exists by then.
    ShellRecorder()
        : m_previous(setShellBackend({[this](const QUrl& url) {
                                          opened << url.toString();
                                          // Reports success, so the caller takes the address as
                                          // opened.
                                          return true;
                                      },
                                      {}}))
    {
    }
    // Runs before the members are destroyed, so the lambda is replaced while opened is still
    // alive.
    ~ShellRecorder() { setShellBackend(m_previous); }
    // Must stay declared above m_previous, because members are built in declaration order.
    QStringList opened;

private:
    ShellBackend m_previous;
};

} // namespace

TEST(ProductInfo, TheVersionIsTheProjectVersionOfTheBuild)
{
    // Without this check a pattern that finds nothing would give an empty text, and an empty
    // programVersion() would then pass the comparison below.
    ASSERT_FALSE(projectVersion().isEmpty());
    EXPECT_EQ(programVersion(), projectVersion());
    EXPECT_EQ(versionline(programVersion()), "Version " + projectVersion());
    // A missing or blank version gives no line at all, rather than the word "Version" with nothing
    // after it.
    EXPECT_EQ(versionline(""), "");
    EXPECT_EQ(versionline("  "), "");
}

TEST(ProductInfo, TheRightsLineNamesTheFirstYearAloneThenTheRangeToTheCurrentYear)
{
    // The end year is appended only when it lies after 2026: 2027 gives a range, while 2025 and
    // 2026 both give 2026 alone, so a range cannot run backwards.
    struct Case {
        int year;
        const char* years;
    };
    const Case cases[] = {
        {2026, "2026"},           // the first release year
        {2025, "2026"},           // a clock set before the first release
        {2027, "2026\u20132027"},  // the year after
        {2040, "2026\u20132040"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(rightsyears(c.year), QString::fromUtf8(c.years));
        EXPECT_EQ(rightsline(c.year), QString::fromUtf8("Copyright \u00a9 ") + QString::fromUtf8(c.years)
                                          + " the Gigwright developers");
    }
    EXPECT_EQ(rightsline(), rightsline(QDate::currentDate().year()));
}

TEST(InfoWindows, AreRegisteredByTheNamesTheMenuOpens)
{
    // The registries outlive a single test. Emptying them first shows that the names found below
    // come from registerInfoWindows(), and emptying them again at the end leaves nothing for later
    // tests.
    clearWindowRegistry();
    clearMenuRoutines();
    registerInfoWindows();
    // Two spellings of the About window check that the lookup ignores case.
    for (const char* name : {"frmAbout", "frmabout", "frmreleasenotes"}) {
        SCOPED_TRACE(name);
        QWidget* w = createWindow(name);
        ASSERT_NE(w, nullptr);
        // The qobject_cast comes first, so the static_cast is reached only for a real QDialog.
        EXPECT_TRUE(qobject_cast<QDialog*>(w) && static_cast<QDialog*>(w)->isModal());
        delete w;
    }
    EXPECT_TRUE(hasMenuRoutine("runthehelp"));
    clearWindowRegistry();
    clearMenuRoutines();
}

TEST(About, ShowsNameRightsMakerLinkVersionAndIconCreditAndOkCloses)
{
    ScopedScriptedDialogs dialogs;
    // Has to come before the window, which fills its version label while it is being constructed.
    ScopedVersion version("3.0");
    frmAbout about;
    gwtest::showActive(about);
    EXPECT_EQ(about.windowTitle(), "About Gigwright");
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(about.lblappname->text(), "Gigwright");
    EXPECT_EQ(about.lblrights->text(), rightsline(QDate::currentDate().year()));
    EXPECT_EQ(about.lblmaker->text(), "Made by the Gigwright developers");
    EXPECT_EQ(about.lblwebsite->text(), "https://gigwright.example");
    EXPECT_EQ(about.lblversion->text(), "Version 3.0");
    EXPECT_EQ(about.lbliconcredit->text(), "Button pictures: Breeze icons by the KDE community (LGPL-3+)");
    EXPECT_EQ(about.lbliconlink->text(), "https://invent.kde.org/frameworks/breeze-icons");
    auto* logo = about.findChild<imglogo*>("imglogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->valid());
    EXPECT_EQ(about.Cmdok1->text(), "&OK");
    about.Cmdok1->click();
    EXPECT_FALSE(about.isVisible());
    // The button ends the dialog through the accepting path; hiding the window alone would leave
    // the result at Rejected.
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST(About, TheRightsLineNamesTheFirstYearAloneAndLaterTheRangeToTheCurrentYear)
{
    struct Case {
        int year;
        const char* line;
    };
    const Case cases[] = {
        {2026, "Copyright \u00a9 2026 the Gigwright developers"},
        {2027, "Copyright \u00a9 2026\u20132027 the Gigwright developers"},
        {2035, "Copyright \u00a9 2026\u20132035 the Gigwright developers"},
        {2024, "Copyright \u00a9 2026 the Gigwright developers"},  // a clock set back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // The year is passed in, so the expected line does not depend on the clock of the machine
        // running the test.
        frmAbout about(nullptr, c.year);
        EXPECT_EQ(about.lblrights->text(), QString::fromUtf8(c.line));
    }
}

TEST(About, TheVersionLineIsEmptyWhenThereIsNoVersion)
{
    ScopedVersion version("");
    frmAbout about;
    EXPECT_EQ(about.lblversion->text(), "");
}

TEST(About, EveryControlHasANameAScreenReaderSpeaks)
{
    frmAbout about;
    gwtest::showActive(about);
    EXPECT_EQ(accessibleName(about.lblwebsite), "https://gigwright.example");
    EXPECT_EQ(accessibleName(about.lbliconlink), "https://invent.kde.org/frameworks/breeze-icons");
    // The caption is "&OK", where the ampersand marks the shortcut letter; the spoken name must
    // not contain it.
    EXPECT_EQ(accessibleName(about.Cmdok1), "OK");
    EXPECT_EQ(accessibleName(about.findChild<imglogo*>("imglogo")), "Gigwright logo");
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // Labels without text are passed over, as they have no caption to compare the spoken name
        // with.
        if (!label->text().isEmpty()) {
            EXPECT_EQ(accessibleName(label), label->text()) << label->objectName();
        }
    }
}

TEST(HotLink, AClickOrEnterOpensTheCaptionInTheBrowserAndShowsTheHandPointer)
{
    ScopedScriptedDialogs dialogs;
    ShellRecorder shell;
    QWidget window;
    auto* link = new lblhotlink("https://gigwright.example", &window);
    // No layout sizes the link here, so it gets its preferred size, and the centre clicked below
    // falls on the caption.
    link->resize(link->sizeHint());
    gwtest::showActive(window);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->font().underline());
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // Compares the whole list, so a click that opened the address twice would fail too.
    ASSERT_EQ(shell.opened, QStringList{"https://gigwright.example"});
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(shell.opened.size(), 2);
    // A right click opens nothing.
    QTest::mouseClick(link, Qt::RightButton, {}, link->rect().center());
    EXPECT_EQ(shell.opened.size(), 2);
}

TEST(HotLink, AnAddressTheDesktopCannotOpenShowsTheShellsNotice)
{
    ScopedScriptedDialogs dialogs;
    // This backend refuses every address. It is put back right after follow(), before the check,
    // so later tests do not inherit it.
    const ShellBackend previous = setShellBackend({[](const QUrl&) { return false; }, {}});
    lblhotlink link("https://gigwright.example");
    link.follow();
    setShellBackend(previous);
    EXPECT_EQ(dialogs->notices().size(), 1u);
}

TEST(HotLink, StaysReadableOnADarkPalette)
{
    lblhotlink link("https://gigwright.example");
    QPalette dark = link.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    // Pure blue has lightness (255 + 0) / 2, about 127, which is below the 150 asked for. The test
    // therefore passes only if the link picks a lighter text colour of its own when its palette
    // changes.
    dark.setColor(QPalette::Link, QColor(0, 0, 255));
    link.setPalette(dark);
    EXPECT_GT(link.palette().color(QPalette::WindowText).lightness(), 150);
}

TEST(ReleaseNotes, ShowTheWholeFileUnchangedReadOnlyInAFixedPitchFont)
{
    gwtest::WorkFolder work;
    const QByteArray notes = "Gigwright 3.0\r\n\r\n  * first  column\r\n  * second \u00e9t\u00e9\r\n";
    // Written before the window is created, because the window reads the notes during
    // construction.
    gwtest::writeAll(work.file("Release_Notes.TXT"), notes);  // found whatever its case
    frmreleasenotes window;
    gwtest::showActive(window);
    EXPECT_EQ(window.windowTitle(), "Release Notes");
    EXPECT_TRUE(window.isModal());
    QString expected = QString::fromUtf8(notes);
    // The text box gives its lines back joined by a single LF, so the CRLF pairs of the file are
    // reduced to LF before comparing. Double blanks, the empty line and the accented letters must
    // survive as they are.
    EXPECT_EQ(window.edtnotes->toPlainText(), expected.replace("\r\n", "\n"));
    EXPECT_TRUE(window.edtnotes->isReadOnly());
    EXPECT_EQ(window.edtnotes->lineWrapMode(), QPlainTextEdit::NoWrap) << "the notes keep their lines";
    // QFontInfo describes the font actually in use, not the one requested, so a fallback to a
    // proportional font is caught.
    EXPECT_TRUE(QFontInfo(window.edtnotes->font()).fixedPitch()) << window.edtnotes->font().family();
    EXPECT_EQ(accessibleName(window.edtnotes), "Release Notes");
    EXPECT_EQ(window.Cmdok1->text(), "&OK");
    window.Cmdok1->click();
    EXPECT_FALSE(window.isVisible());
}

TEST(ReleaseNotes, AMissingFileIsSaidInOneSentence)
{
    gwtest::WorkFolder work;
    frmreleasenotes window;
    EXPECT_EQ(window.edtnotes->toPlainText(),
              "There are no release notes to show: the file release_notes.txt is missing from " + work.path() + ".");
    // The sentence is spelled out above and compared with the shared function here, so neither can
    // change unnoticed.
    EXPECT_EQ(window.edtnotes->toPlainText(), releasenotesmissingtext(work.path()));
    // Wrapped, so that the whole sentence shows in the box.
    EXPECT_EQ(window.edtnotes->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST(Splash, ShowsLogoVersionRightsAndLegalNoticeWithoutControls)
{
    ScopedVersion version("3.0");
    frmSplash splash;
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    // The splash's labels are found by object name, so renaming one makes findChild return null
    // here.
    EXPECT_EQ(splash.findChild<QLabel*>("lblversion")->text(), "Version 3.0");
    EXPECT_EQ(splash.findChild<QLabel*>("lblrights")->text(), rightsline());
    EXPECT_EQ(splash.findChild<QLabel*>("lbllegal")->text(), splashlegalnotice());
    EXPECT_EQ(splashlegalnotice().count('\n'), 2) << "three lines";
    EXPECT_TRUE(splashlegalnotice().contains("Unauthorised reproduction or redistribution"));
    auto* logo = splash.findChild<imglogo*>("imglogo");
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->valid());
    // QAbstractButton is the base of push buttons, check boxes and radio buttons, so one search
    // covers them all.
    EXPECT_TRUE(splash.findChildren<QAbstractButton*>().isEmpty());
}

TEST(Splash, TheVersionLineIsEmptyWhenThereIsNoVersion)
{
    ScopedVersion version("");
    frmSplash splash;
    EXPECT_EQ(splash.findChild<QLabel*>("lblversion")->text(), "");
}

TEST(Logo, IsDrawnAtAnySize)
{
    for (int side : {16, 64, 256}) {
        const QImage picture = logopixmap(side).toImage();
        // Stops at a wrong size, since the pixel read next must lie inside the picture: for side
        // 16 it is (8, 8). The alpha limit of 200 out of 255 asks for a nearly opaque middle.
        ASSERT_EQ(picture.size(), QSize(side, side));
        // The picture is there: its middle is not transparent.
        EXPECT_GT(qAlpha(picture.pixel(side / 2, side / 2)), 200) << side;
    }
}
