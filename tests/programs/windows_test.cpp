// The windows of the backup and repair programs driven as a user would: a backup and a repair
// run from their buttons, every control named for a screen reader, and pictures to look at.

#include "programs/damagedlibrary.h"
#include "programs/safecopy/safecopywindow.h"
#include "programs/tablemend/tablemendwindow.h"
#include "core/scripteddialogs.h"
#include "store/schema/dbfiles.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using programstest::Library;

namespace {

// Fails for each child widget that can take the focus and has no name for a screen reader to
// speak. The window needs its controls in place before the call.
void expectAccessible(QWidget& window)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Hidden widgets and those that never take the focus, such as plain labels, are not
        // reached with the keyboard and need no name here.
        if (!w->isVisibleTo(&window) || w->focusPolicy() == Qt::NoFocus)
            continue;
        QString name = w->accessibleName();
        // A button without an accessible name of its own is judged by its caption.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty())
            name = b->text();
        // The ampersand only marks the shortcut letter, so "&Repair" counts as "Repair", while a
        // caption of nothing but "&" or blanks counts as no name.
        EXPECT_FALSE(name.remove('&').trimmed().isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

// Takes four pictures of a window, light and dark at pixel ratios 1 and 2, then checks that no
// text is cut off. It is a template so that each window is passed on under its own type.
template <typename Window>
void pictures(Window& window, const QString& name)
{
    // The window as it is shown once its layout has followed the last texts set.
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    // Kept so that the dark variant is derived from the window's own colours and the palette can
    // be put back afterwards.
    const QPalette light = window.palette();
    for (bool dark : {false, true}) {
        window.setPalette(dark ? gwtest::darkVariant(light) : light);
        for (int ratio : {1, 2})
            gwtest::shoot(window, name + (dark ? "-dark" : ""), ratio);
    }
    // The loop ends with the dark palette, so the light one is restored before the last check and
    // for the caller.
    window.setPalette(light);
    gwtest::expectNothingClipped(window);
}

} // namespace

TEST(SafecopyWindow, BackUpNowWritesTheArchiveAndRemembersTheFolder)
{
    // Takes the place of the real dialogs while the test runs, so that none waits for a user.
    gw::ScopedScriptedDialogs dialogs;
    Library library(300);
    gwtest::writeAll(library.folder().file("GIGWRIGHT.INI"), "[GIGWRIGHT]\r\n");
    const auto places = gw::safecopy::placesOf(library.folder().path());
    QTemporaryDir backups;
    gw::safecopy::SafecopyWindow window(places);
    window.show();
    expectAccessible(window);
    window.setBackupFolder(backups.path());
    // Connected before the backup starts, so that no signal is missed. wait() runs the event loop
    // until the signal comes or 30 seconds have passed.
    QSignalSpy finished(&window, &gw::safecopy::SafecopyWindow::finished);
    window.startBackup();
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(window.lastResult().ok) << window.lastResult().error.toStdString();
    EXPECT_TRUE(window.statusText().startsWith("The backup ")) << window.statusText().toStdString();
    EXPECT_TRUE(window.statusText().contains("was written and checked"));
    // The folder may be stored with the separators of the platform, while QTemporaryDir gives
    // forward slashes; both sides have to be in one form to be compared.
    EXPECT_EQ(QDir::fromNativeSeparators(gw::safecopy::lastBackupFolder(places)), backups.path());
    pictures(window, "safecopy");
}

TEST(SafecopyWindow, RestoreAsksFirstAndNoRestoresNothing)
{
    gw::ScopedScriptedDialogs dialogs;
    Library library(100);
    gwtest::writeAll(library.folder().file("GIGWRIGHT.INI"), "[GIGWRIGHT]\r\n");
    const auto places = gw::safecopy::placesOf(library.folder().path());
    QTemporaryDir backups;
    // Made directly and not through the window, so that only the restore is under test.
    const auto backup = gw::safecopy::makeBackup(places, backups.path(), false);
    ASSERT_TRUE(backup.ok);
    gw::safecopy::SafecopyWindow window(places);
    window.setArchive(backup.archive);
    // The answer is laid ready first, because the question is asked while startRestore() runs.
    dialogs->answer(gw::MsgResult::No);
    window.startRestore();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    const gw::MessageRequest asked = dialogs->messages()[0];
    EXPECT_EQ(asked.title, "Gigwright Backup");
    EXPECT_EQ(asked.icon, gw::MsgIcon::Question);
    EXPECT_EQ(asked.buttons, gw::MsgButtons::YesNo);
    // The second of Yes and No: pressing Enter without reading must not restore anything.
    EXPECT_EQ(asked.defaultButton, 2);
    EXPECT_TRUE(asked.text.endsWith("Do you want to restore this backup?"));
    EXPECT_FALSE(window.running());
    // The question was answered with No, so no "Before restore" folder may appear in the working
    // folder.
    EXPECT_TRUE(QDir(library.folder().path()).entryList({"Before restore*"}, QDir::Dirs).isEmpty());
}

TEST(TablemendWindow, RepairShowsWhatWasSaved)
{
    gw::ScopedScriptedDialogs dialogs;
    Library library(1500);
    // Without damage the report would say that nothing needed repair.
    library.overwritePages(library.pageCount() / 2, 2);
    gw::tablemend::TablemendWindow window;
    window.setFile(library.database());
    window.show();
    expectAccessible(window);
    QSignalSpy finished(&window, &gw::tablemend::TablemendWindow::finished);
    window.startRepair();
    ASSERT_TRUE(finished.wait(30000));
    // The same value as the exit code of a successful batch run.
    EXPECT_EQ(window.exitStatus(), 0);
    EXPECT_TRUE(window.reportText().startsWith("The database was repaired.")) << window.reportText().toStdString();
    EXPECT_TRUE(gw::checkIntegrity(library.database()).ok);
    pictures(window, "tablemend");
}
