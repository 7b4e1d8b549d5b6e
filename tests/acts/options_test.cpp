// The options dialog: what it shows on opening, what OK writes to the globals and the settings
// file, that Cancel writes nothing, and that layout names stored in any case or with any extension
// show their file in the lists and still find it on a file system where case matters.

#include "acts/frmoptions.h"
#include "acts/optionswindow.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "libs/genbuttons.h"
#include "libs/widgettest.h"
#include "reports/cntprint.h"
#include "reports/defaultlayouts.h"
#include "shell/inimgr.h"
#include "support/workfolder.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QTest>

#include <algorithm>

using namespace gw;

namespace {

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetGlobals();
        work.makeFolders();
        g().gcsec = "gigwright";
        setOini(std::make_unique<IniMgr>(QStringLiteral("GIGWRIGHT.ini")));
        // What start-up leaves: the defaults written and the layout names upper-cased in memory.
        store("SETLISTFORM", "rptSetlist");
        store("SONGFORM", "rptSongslist");
        store("SONGDISPLAY", "A");
        g().gcsetlistform = "RPTSETLIST";
        g().gcsongform = "RPTSONGSLIST";
        g().gcsongdisplay = "A";
        for (const char* name : {"rptSetlist.gwr", "rptSetlistLarge.gwr", "rptSongslist.gwr", "rptlyrics.gwr"})
            layout(name);
    }
    void TearDown() override { setOini(nullptr); }

    void layout(const QString& name) { gwtest::writeAll(work.file("Reports/" + name), "<layout/>"); }
    static void store(const char* key, const QString& value) { oini()->SetValue("GIGWRIGHT", key, value); }
    static QString stored(const char* key) { return oini()->GetValue("GIGWRIGHT", key); }
    QByteArray iniBytes() const { return gwtest::readAll(work.file("GIGWRIGHT.INI")); }
    static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    gwtest::WorkFolder work;
    ScopedScriptedDialogs dialogs;
};

QString accessibleName(QWidget* control)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

TEST_F(OptionsTest, OpensWithItsCaptionLabelsListsAndButtons)
{
    layout("README.txt");  // not a layout
    layout("Zydeco.GWR");  // a layout whatever the case of its extension
    frmoptions options;
    gwtest::showActive(options);
    EXPECT_EQ(options.windowTitle(), "Options");
    EXPECT_TRUE(options.isModal());
    EXPECT_EQ(options.lblSongDisplay->text(), "Songs to Display in Song List:");
    EXPECT_EQ(options.lblSetForm->text(), "Default Setlist Report Layout:");
    EXPECT_EQ(options.lblSongForm->text(), "Default Songs List Report Layout:");
    EXPECT_EQ(entries(options.cboSongDisplay),
              (QStringList{"Active Songs", "Inactive Songs", "Both Active & Inactive Songs"}));
    const QStringList files{"rptlyrics.gwr", "rptSetlist.gwr", "rptSetlistLarge.gwr", "rptSongslist.gwr", "Zydeco.GWR"};
    EXPECT_EQ(entries(options.cboSetForm), files);
    EXPECT_EQ(entries(options.cboSongForm), files);
    for (QComboBox* box : {static_cast<QComboBox*>(options.cboSongDisplay), static_cast<QComboBox*>(options.cboSetForm),
                           static_cast<QComboBox*>(options.cboSongForm)}) {
        EXPECT_TRUE(box->isVisible()) << box->objectName();
        EXPECT_FALSE(box->isEditable()) << "a drop-down list";
    }
    EXPECT_EQ(options.cboSongDisplay->currentText(), "Active Songs");
    EXPECT_EQ(options.cboSetForm->currentText(), "rptSetlist.gwr");
    EXPECT_EQ(options.cboSongForm->currentText(), "rptSongslist.gwr");
    EXPECT_EQ(options.Cmdok1->text(), "&OK");
    EXPECT_EQ(options.Cmdcancel1->text(), "&Cancel");
    EXPECT_TRUE(options.Cmdcancel1->escPresses());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(OptionsTest, EveryControlHasTheNameOfItsLabelForAScreenReader)
{
    frmoptions options;
    gwtest::showActive(options);
    // Each list is named after its label and labelled by it (on this platform a screen reader
    // reads a drop-down's label through that relation and its chosen entry as its value).
    const std::pair<QComboBox*, QLabel*> lists[] = {{options.cboSongDisplay, options.lblSongDisplay},
                                                    {options.cboSetForm, options.lblSetForm},
                                                    {options.cboSongForm, options.lblSongForm}};
    for (const auto& [list, label] : lists) {
        SCOPED_TRACE(label->text());
        EXPECT_EQ(list->accessibleName(), label->text());
        EXPECT_EQ(label->buddy(), list);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(a, nullptr);
        bool labelled = false;
        for (const auto& [other, relation] : a->relations(QAccessible::Label))
            labelled = labelled || other->object() == label;
        EXPECT_TRUE(labelled);
        EXPECT_EQ(a->text(QAccessible::Value), list->currentText());
    }
    EXPECT_EQ(accessibleName(options.Cmdok1), "OK");
    EXPECT_EQ(accessibleName(options.Cmdcancel1), "Cancel");
}

TEST_F(OptionsTest, TheStoredSongsToDisplayChoosesItsEntryAndOkStoresItsLetter)
{
    struct Case {
        const char* stored;
        const char* shown;
        const char* storedAfterOk;
        bool refresh;  // glrefreshsongs after OK without a change of the choice
    };
    const Case cases[] = {
        {"A", "Active Songs", "A", false},
        {"I", "Inactive Songs", "I", false},
        {"B", "Both Active & Inactive Songs", "B", false},
        {"X", "Active Songs", "A", true},  // anything else shows the first entry; OK stores "A"
        {"", "Active Songs", "A", true},
        {"a", "Active Songs", "A", true},  // the letters are upper case
        {"AB", "Active Songs", "A", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        g().gcsongdisplay = c.stored;
        g().glrefreshsongs = false;
        EXPECT_EQ(songdisplayentries().at(songdisplayentry(c.stored)), c.shown);
        frmoptions options;
        options.show();
        EXPECT_EQ(options.cboSongDisplay->currentText(), c.shown);
        options.Cmdok1->click();
        EXPECT_FALSE(options.isVisible());
        EXPECT_EQ(options.result(), QDialog::Accepted);
        EXPECT_EQ(g().gcsongdisplay, c.storedAfterOk);
        EXPECT_EQ(stored("SONGDISPLAY"), c.storedAfterOk);
        EXPECT_EQ(g().glrefreshsongs, c.refresh);
    }
}

TEST_F(OptionsTest, OkWithoutAChangeLeavesTheRefreshFlagAsItWasAndAChangeSetsIt)
{
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        g().gcsongdisplay = "A";
        g().glrefreshsongs = before;
        frmoptions same;
        same.show();
        same.Cmdok1->click();
        EXPECT_EQ(g().glrefreshsongs, before);
    }
    struct Case {
        int entry;
        const char* letter;
    };
    for (const Case& c : {Case{1, "I"}, Case{2, "B"}, Case{0, "A"}}) {
        SCOPED_TRACE(c.letter);
        g().glrefreshsongs = false;
        frmoptions options;
        gwtest::showActive(options);
        // Chosen as the user chooses: the list opened with the keyboard, then an entry.
        options.cboSongDisplay->setFocus();
        options.cboSongDisplay->setCurrentIndex(c.entry);
        options.Cmdok1->click();
        EXPECT_TRUE(g().glrefreshsongs);
        EXPECT_EQ(g().gcsongdisplay, c.letter);
        EXPECT_EQ(stored("SONGDISPLAY"), c.letter);
    }
}

TEST_F(OptionsTest, OkWritesTheChosenLayoutsToTheGlobalsAndTheSettingsFile)
{
    frmoptions options;
    gwtest::showActive(options);
    options.cboSetForm->setCurrentIndex(options.cboSetForm->findText("rptSetlistLarge.gwr"));
    options.Cmdok1->click();
    EXPECT_EQ(g().gcsetlistform, "rptSetlistLarge.gwr");
    EXPECT_EQ(stored("SETLISTFORM"), "rptSetlistLarge.gwr");
    // The one not changed is written as its list shows it.
    EXPECT_EQ(g().gcsongform, "rptSongslist.gwr");
    EXPECT_EQ(stored("SONGFORM"), "rptSongslist.gwr");
    // In the application's section, keys in upper case, nothing else touched.
    const QString ini = QString::fromLatin1(iniBytes());
    EXPECT_TRUE(ini.startsWith("[GIGWRIGHT]\r\n")) << ini;
    EXPECT_TRUE(ini.contains("\r\nSETLISTFORM=rptSetlistLarge.gwr\r\n")) << ini;
    EXPECT_TRUE(ini.contains("\r\nSONGFORM=rptSongslist.gwr\r\n")) << ini;
    EXPECT_TRUE(ini.contains("\r\nSONGDISPLAY=A\r\n")) << ini;
    EXPECT_EQ(ini.count("[GIGWRIGHT]"), 1);
    EXPECT_EQ(ini.count("SETLISTFORM="), 1);
    EXPECT_TRUE(dialogs->shown().empty()) << "OK asks nothing";
    // Opened again, the dialog shows what was stored.
    frmoptions again;
    EXPECT_EQ(again.cboSetForm->currentText(), "rptSetlistLarge.gwr");
}

TEST_F(OptionsTest, CancelAndEscWriteNothingEvenAfterTheUserChangedTheChoices)
{
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        const QByteArray before = iniBytes();
        g().glrefreshsongs = false;
        frmoptions options;
        gwtest::showActive(options);
        options.cboSongDisplay->setCurrentIndex(2);
        options.cboSetForm->setCurrentIndex(options.cboSetForm->findText("rptlyrics.gwr"));
        options.cboSongForm->setCurrentIndex(options.cboSongForm->findText("rptlyrics.gwr"));
        if (esc)
            QTest::keyClick(options.cboSongForm, Qt::Key_Escape);
        else
            options.Cmdcancel1->click();
        EXPECT_FALSE(options.isVisible());
        EXPECT_EQ(options.result(), QDialog::Rejected);
        EXPECT_EQ(iniBytes(), before);
        EXPECT_EQ(g().gcsongdisplay, "A");
        EXPECT_EQ(g().gcsetlistform, "RPTSETLIST");
        EXPECT_EQ(g().gcsongform, "RPTSONGSLIST");
        EXPECT_FALSE(g().glrefreshsongs);
    }
    EXPECT_TRUE(dialogs->shown().empty()) << "Cancel asks nothing";
}

TEST_F(OptionsTest, AnEmptyReportsFolderLeavesBothListsEmptyAndOkKeepsTheStoredNames)
{
    for (const QString& f : QDir(work.file("Reports")).entryList(QDir::Files))
        QFile::remove(work.file("Reports/" + f));
    frmoptions options;
    gwtest::showActive(options);
    EXPECT_EQ(options.cboSetForm->count(), 0);
    EXPECT_EQ(options.cboSongForm->count(), 0);
    EXPECT_EQ(options.cboSetForm->placeholderText(), "RPTSETLIST (not in the reports folder)");
    options.Cmdok1->click();
    EXPECT_EQ(g().gcsetlistform, "RPTSETLIST");
    EXPECT_EQ(stored("SETLISTFORM"), "RPTSETLIST");
    EXPECT_EQ(g().gcsongform, "RPTSONGSLIST");
    EXPECT_EQ(stored("SONGFORM"), "RPTSONGSLIST");
}

TEST_F(OptionsTest, AReportsFolderThatIsMissingListsNothing)
{
    g().reptpath = work.file("NoSuchFolder");
    frmoptions options;
    EXPECT_EQ(options.cboSetForm->count(), 0);
    g().reptpath.clear();
    frmoptions unset;
    EXPECT_EQ(unset.cboSetForm->count(), 0);
}

// Layout names come in upper case (start-up upper-cases them), with the layout extension (after an
// OK), or with another extension (settings brought from elsewhere). Each shows the file it names,
// and both the stored name and what OK then writes find that file, here where case matters.
TEST_F(OptionsTest, LayoutNamesInAnyCaseOrWithAnExtensionShowAndFindTheirFile)
{
    layout("MyBand.GWR");
    struct Case {
        const char* stored;
        const char* shown;  // "" when no entry is chosen
        const char* written;
    };
    const Case cases[] = {
        {"RPTSETLIST", "rptSetlist.gwr", "rptSetlist.gwr"},
        {"rptSetlist", "rptSetlist.gwr", "rptSetlist.gwr"},
        {"rptsetlist", "rptSetlist.gwr", "rptSetlist.gwr"},
        {"RPTSETLIST.GWR", "rptSetlist.gwr", "rptSetlist.gwr"},
        {"rptSetlist.gwr", "rptSetlist.gwr", "rptSetlist.gwr"},
        {"RPTSETLIST.FRX", "rptSetlist.gwr", "rptSetlist.gwr"},      // another extension
        {"  RPTSETLISTLARGE  ", "rptSetlistLarge.gwr", "rptSetlistLarge.gwr"},
        {"/old/Reports/RPTSETLISTLARGE.GWR", "rptSetlistLarge.gwr", "rptSetlistLarge.gwr"},  // a folder part
        {"MYBAND", "MyBand.GWR", "MyBand.GWR"},
        {"myband.gwr", "MyBand.GWR", "MyBand.GWR"},
        {"RPTMISSING", "", "RPTMISSING"},  // not in the folder: kept as it is
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        g().gcsetlistform = c.stored;
        g().gcsongform = c.stored;
        frmoptions options;
        options.show();
        EXPECT_EQ(options.cboSetForm->currentText(), c.shown);
        EXPECT_EQ(options.cboSongForm->currentText(), c.shown);
        options.Cmdok1->click();
        EXPECT_EQ(g().gcsetlistform, c.written);
        EXPECT_EQ(stored("SETLISTFORM"), c.written);
        EXPECT_EQ(g().gcsongform, c.written);
        if (*c.shown) {
            // What the output finds for the name before and after OK: the same file.
            const QString file = work.file(QStringLiteral("Reports/") + c.shown);
            EXPECT_EQ(rpt::findLayoutFile(g().reptpath, forceext(QString::fromLatin1(c.stored).trimmed(), "gwr")), file);
            EXPECT_EQ(rpt::findLayoutFile(g().reptpath, forceext(g().gcsetlistform, "gwr")), file);
            // And after the next start, which upper-cases it.
            EXPECT_EQ(rpt::findLayoutFile(g().reptpath, forceext(g().gcsetlistform.toUpper(), "gwr")), file);
        }
    }
}

TEST_F(OptionsTest, OfTwoFilesThatDifferOnlyInCaseTheExactNameWins)
{
    layout("RPTSETLIST.gwr");
    const QStringList files = layoutfiles(g().reptpath);
    ASSERT_TRUE(files.contains("RPTSETLIST.gwr") && files.contains("rptSetlist.gwr"));
    EXPECT_EQ(files.at(layoutentry(files, "RPTSETLIST")), "RPTSETLIST.gwr");
    EXPECT_EQ(files.at(layoutentry(files, "rptSetlist")), "rptSetlist.gwr");
    // Else the first of them in the list.
    EXPECT_EQ(layoutentry(files, "RptSetList"),
              std::min(files.indexOf("RPTSETLIST.gwr"), files.indexOf("rptSetlist.gwr")));
}

TEST_F(OptionsTest, IsOpenedByTheNameTheToolsMenuUses)
{
    clearWindowRegistry();
    registerOptionsWindow();
    for (const char* name : {"frmOptions", "frmoptions"}) {
        QWidget* w = createWindow(name);
        ASSERT_NE(qobject_cast<frmoptions*>(w), nullptr) << name;
        delete w;
    }
    clearWindowRegistry();
}
