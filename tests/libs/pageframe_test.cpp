// The edit-mode page frame: the save question when an edit page is left (one question for
// several tables, a failed save keeps the page, No removes a new row), and the record protocol of
// its pages.

#include "core/scripteddialogs.h"
#include "datafixture.h"
#include "libs/genbuttons.h"
#include "libs/genform.h"
#include "libs/gengrid.h"
#include "libs/genpageframe.h"
#include "libs/gigkit.h"
#include "libs/highlight.h"
#include "libs/txttimewc.h"
#include "messages.h"
#include "store/connection/database.h"
#include "widgettest.h"

#include <QSqlQuery>
#include <QTabBar>
#include <QVBoxLayout>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

// A list of acts on the first page and the act (with a song's length) on the second.
struct Pages {
    pgfgen* frame = nullptr;
    pggen* list = nullptr;
    pggen* edit = nullptr;
    gengrid* grid = nullptr;
    cmdadd* add = nullptr;
    cmdedit* editButton = nullptr;
    cmddelete* remove = nullptr;
    txtgkbase* name = nullptr;
    txttimewc* length = nullptr;
    cmdsave* save = nullptr;
    cmdsavenew* savenew = nullptr;
    Cursor* acts = nullptr;
    Cursor* songs = nullptr;

    void build(QWidget* window, Workspace& ws)
    {
        acts = gwtest::openBuffered(ws, "tblAct");
        songs = gwtest::openBuffered(ws, "tblSongs");
        auto* layout = new QVBoxLayout(window);
        frame = new pgfgen(window);
        layout->addWidget(frame);

        list = frame->addpage("List");
        list->setcalias("tblAct");
        auto* listLayout = new QVBoxLayout(list);
        grid = new gengrid(list);
        grid->setrecordsource("tblAct");
        grid->setcctrlsourcestr("act_nme");
        add = new cmdadd(list);
        editButton = new cmdedit(list);
        editButton->setObjectName("cmdEdit");
        remove = new cmddelete(list);
        for (QWidget* w : std::initializer_list<QWidget*>{grid, add, editButton, remove})
            listLayout->addWidget(w);

        edit = frame->addpage("Act");
        edit->setledittab(true);
        edit->setcalias("tblAct, tblSongs");
        auto* editLayout = new QVBoxLayout(edit);
        name = new txtgkbase(edit);
        name->setcontrolsource("tblAct.act_nme");
        name->setCObjMode("M");
        length = new txttimewc(edit);
        bind(length, "tblSongs.songlength");
        save = new cmdsave(edit);
        savenew = new cmdsavenew(edit);
        for (QWidget* w : std::initializer_list<QWidget*>{name, length, save, savenew})
            editLayout->addWidget(w);
    }

    void clickTab(int index) const
    {
        QTest::mouseClick(frame->tabBar(), Qt::LeftButton, {}, frame->tabBar()->tabRect(index).center());
        settle();
    }
    void typeName(const QString& text) const
    {
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, text);
    }
    QString current() const { return acts->eof() ? QStringLiteral("<end>") : acts->value("act_nme").toString(); }
};

// A window without a mandatory-field check of its own (its pages' validation always passes).
struct ActsWindow {
    gwtest::DataFolder data;
    frmgkbase window{nullptr, WorkspaceChoice::Private};
    Pages p;
    ActsWindow()
    {
        gwtest::storeActs({"Alpha", "Bravo"});
        gwtest::storeRows("tblSongs", {{{"pksongid", 1}, {"songtitle", "Song"}, {"songlength", "03:00"}}});
        p.build(&window, window.dataworkspace());
        showActive(window);
    }
};

// The same pages in a data form, whose check of mandatory fields the pages run before saving.
struct ActsForm {
    gwtest::DataFolder data;
    genform window;
    Pages p;
    ActsForm()
    {
        gwtest::storeActs({"Alpha", "Bravo"});
        p.build(&window, window.dataworkspace());
        showActive(window);
    }
};

void refuseActDeletes()
{
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("CREATE TEMP TRIGGER refuse_act_delete BEFORE DELETE ON tblAct "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
}

} // namespace

TEST(PageFrame, LeavingAnEditPageWithoutChangesAsksNothing)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    EXPECT_EQ(w.p.frame->currentIndex(), 0);
    w.p.editButton->click();
    EXPECT_EQ(w.p.frame->currentIndex(), 1);
    EXPECT_EQ(w.p.name->text(), "Alpha");  // the window was refreshed for the edit page
    w.p.clickTab(0);
    EXPECT_EQ(w.p.frame->currentIndex(), 0);
    EXPECT_TRUE(d->messages().empty());
}

TEST(PageFrame, YesSavesEveryListedTableAfterOneQuestion)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    w.p.acts->goVisible(1);
    w.p.editButton->click();
    w.p.typeName("Bravo Brass");
    // The length was typed but its box was never left: the page change still takes it.
    w.p.length->setFocus();
    settle();
    QTest::keyClicks(w.p.length, "445");
    d->answer(MsgResult::Yes);
    w.p.clickTab(0);
    ASSERT_EQ(d->messages().size(), 1u);
    gwtest::expectSaveQuestion(d->messages()[0]);
    EXPECT_EQ(w.p.frame->currentIndex(), 0);
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha", "Bravo Brass"}));
    EXPECT_EQ(gwtest::storedValues("tblSongs", "songlength"), QStringList{"04:45"});
    EXPECT_EQ(w.p.current(), "Bravo Brass");
    EXPECT_EQ(w.p.grid->model()->index(1, 0).data().toString(), "Bravo Brass");
    EXPECT_EQ(w.p.grid->currentIndex().row(), 1);
}

TEST(PageFrame, TheQuestionIsAskedOnceEvenWhenATableKeepsPendingChanges)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    w.p.editButton->click();
    w.p.typeName("Alpha Two");
    // The song's change is in a row that is not current: saving the current rows leaves it.
    w.p.songs->setValue("songlength", "05:05");
    w.p.songs->goEnd();
    d->answer(MsgResult::Yes);
    w.p.clickTab(0);
    ASSERT_EQ(d->messages().size(), 1u);
    EXPECT_EQ(w.p.frame->currentIndex(), 0);
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha Two", "Bravo"}));
    EXPECT_TRUE(w.p.songs->hasPendingChanges());
    EXPECT_EQ(gwtest::storedValues("tblSongs", "songlength"), QStringList{"03:00"});
}

TEST(PageFrame, NoDiscardsTheChangesOfEveryListedTableAndRemovesANewRow)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    w.p.add->click();
    EXPECT_TRUE(w.p.acts->isAdded());
    ASSERT_TRUE(w.p.frame->activatepage(1));
    w.p.typeName("Charlie");
    w.p.songs->setValue("songlength", "09:09");
    d->answer(MsgResult::No);
    w.p.clickTab(0);
    ASSERT_EQ(d->messages().size(), 1u);
    gwtest::expectSaveQuestion(d->messages()[0]);
    EXPECT_EQ(w.p.frame->currentIndex(), 0);
    EXPECT_FALSE(w.p.acts->hasPendingChanges());
    EXPECT_FALSE(w.p.songs->hasPendingChanges());
    EXPECT_EQ(w.p.acts->visibleCount(), 2);
    EXPECT_EQ(w.p.songs->value("songlength").toString(), "03:00");
    // The list is back on a row of its own.
    EXPECT_EQ(w.p.current(), "Bravo");
    EXPECT_EQ(w.p.grid->model()->rowCount(), 2);
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha", "Bravo"}));
}

TEST(PageFrame, AFailedSaveKeepsTheEditPageWithTheEditsInPlace)
{
    ScopedScriptedDialogs d;
    ActsForm w;
    w.p.editButton->click();
    w.p.typeName("");
    QTest::keyClick(w.p.name, Qt::Key_Backspace);
    w.p.acts->setValue("rpt_nme", "custom.gwl");
    ASSERT_TRUE(w.p.name->hasFocus());
    d->answer(MsgResult::Yes);
    w.p.clickTab(0);
    ASSERT_EQ(d->messages().size(), 2u);
    gwtest::expectSaveQuestion(d->messages()[0]);
    gwtest::expectRequiredFields(d->messages()[1]);
    EXPECT_EQ(w.p.frame->currentIndex(), 1);
    EXPECT_TRUE(w.p.edit->isVisible());
    EXPECT_TRUE(w.p.name->hasFocus());
    EXPECT_TRUE(mandatorypainted(w.p.name));
    EXPECT_EQ(w.window.aemptyflds(), (QList<EmptyField>{{"tblAct.act_nme", ""}}));
    EXPECT_EQ(w.p.acts->value("rpt_nme").toString(), "custom.gwl");
    EXPECT_TRUE(w.p.acts->currentRowChanged());
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha", "Bravo"}));

    // A change made past the tabs is refused the same way.
    d->answer(MsgResult::Yes);
    w.p.frame->setCurrentIndex(0);
    EXPECT_EQ(w.p.frame->currentIndex(), 1);
    EXPECT_EQ(d->messages().size(), 4u);

    // Once the name is given, the same change goes through.
    w.p.typeName("Alpha Duo");
    d->answer(MsgResult::Yes);
    QTest::keyClick(w.p.frame, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w.p.frame->currentIndex(), 0);
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha Duo", "Bravo"}));
    EXPECT_EQ(gwtest::storedValues("tblAct", "rpt_nme"), (QStringList{"custom.gwl", ""}));
    EXPECT_FALSE(mandatorypainted(w.p.name));
}

TEST(PageFrame, ARowAddedAndSavedShowsInTheList)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    w.p.add->click();
    ASSERT_TRUE(w.p.frame->activatepage(1));
    w.p.typeName("Zulu");
    w.p.save->click();
    EXPECT_FALSE(w.p.acts->hasPendingChanges());
    w.p.clickTab(0);
    EXPECT_TRUE(d->messages().empty());
    EXPECT_EQ(w.p.grid->model()->rowCount(), 3);
    EXPECT_EQ(w.p.grid->model()->index(2, 0).data().toString(), "Zulu");
    EXPECT_EQ(w.p.grid->currentIndex().row(), 2);
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha", "Bravo", "Zulu"}));
}

TEST(PageFrame, SaveNewOnAnEditPage)
{
    ScopedScriptedDialogs d;
    ActsForm w;
    w.p.edit->setcalias("tblAct");  // a new row needs a page of one table
    w.p.editButton->click();
    w.p.typeName("");
    QTest::keyClick(w.p.name, Qt::Key_Backspace);
    w.p.savenew->click();
    EXPECT_EQ(w.p.acts->visibleCount(), 2);  // the failed save started no new row
    ASSERT_EQ(d->messages().size(), 1u);
    gwtest::expectRequiredFields(d->messages()[0]);
    w.p.typeName("Alpha Trio");
    w.p.savenew->click();
    EXPECT_TRUE(w.p.acts->isAdded());
    EXPECT_EQ(w.p.name->text(), "");
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha Trio", "Bravo"}));

    // A page of several tables saves them all but starts no new row.
    w.p.edit->setcalias("tblAct,tblSongs");
    w.p.edit->dorevert();
    w.p.acts->first();
    w.p.typeName("Alpha Four");
    w.p.savenew->click();
    EXPECT_FALSE(w.p.acts->isAdded());
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha Four", "Bravo"}));
}

TEST(PageFrame, DeleteAndEditDoNothingWithoutACurrentRow)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    // Edit on an edit page does nothing.
    w.p.editButton->click();
    w.p.edit->doedit();
    EXPECT_EQ(w.p.frame->currentIndex(), 1);
    w.p.clickTab(0);

    w.p.acts->goEnd();
    EXPECT_FALSE(w.p.list->dodelete());
    w.p.editButton->click();
    EXPECT_EQ(w.p.frame->currentIndex(), 0);
    EXPECT_TRUE(d->messages().empty());
    EXPECT_EQ(w.p.acts->visibleCount(), 2);
}

TEST(PageFrame, DeleteFromTheList)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    w.p.acts->goVisible(1);
    d->answer(MsgResult::No);
    w.p.remove->click();
    EXPECT_EQ(w.p.current(), "Bravo");
    d->answer(MsgResult::Yes);
    w.p.remove->click();
    ASSERT_EQ(d->messages().size(), 2u);
    gwtest::expectDeleteQuestion(d->messages()[0]);
    gwtest::expectDeleteQuestion(d->messages()[1]);
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), QStringList{"Alpha"});
    EXPECT_EQ(w.p.current(), "Alpha");  // the deleted row was the last: on to the new last row
    EXPECT_EQ(w.p.grid->currentIndex().row(), 0);

    // A refused commit leaves the row and the selection as they were.
    refuseActDeletes();
    d->clear();
    d->answer(MsgResult::Yes);
    EXPECT_FALSE(w.p.list->dodelete());
    ASSERT_EQ(d->messages().size(), 2u);
    EXPECT_EQ(d->messages()[1].text, "This operation could not be completed due to Database Integrity constraints.");
    EXPECT_EQ(w.p.current(), "Alpha");
    EXPECT_EQ(w.p.grid->model()->rowCount(), 1);
    EXPECT_EQ(w.p.grid->currentIndex().row(), 0);
    EXPECT_FALSE(w.p.acts->hasPendingChanges());
}

TEST(PageFrame, TabsAreAsWideAsTheirCaptionsAndLeavingABrowsePageAsksNothing)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    EXPECT_FALSE(w.p.frame->tabBar()->expanding());
    w.p.acts->setValue("act_nme", "changed on the list");  // a list page never asks
    w.p.clickTab(1);
    EXPECT_EQ(w.p.frame->currentIndex(), 1);
    EXPECT_TRUE(d->messages().empty());
    // The pages' buttons call their own page.
    EXPECT_EQ(recordcontainer(w.p.save), w.p.edit);
    EXPECT_EQ(recordcontainer(w.p.add), w.p.list);
}

TEST(PageFrame, AnUnbufferedWorkingCursorInTheListDoesNotFailTheSave)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    CursorField note;
    note.name = "note";
    note.width = 40;
    Cursor* notes = w.window.dataworkspace().createCursor("tmpNotes", {note});
    notes->append({{"note", "written as it changes"}});
    w.p.edit->setcalias("tblAct,tmpNotes");
    w.p.editButton->click();
    w.p.typeName("Alpha Brass");
    EXPECT_TRUE(w.p.edit->dosave());
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Alpha Brass", "Bravo"}));
    EXPECT_EQ(notes->bufferMode(), 1);
    EXPECT_TRUE(d->messages().empty());
}

// A page saving several tables fails when one of them is refused, even when a later one is
// stored.
TEST(PageFrame, ASaveWithOneTableRefusedIsNoSuccess)
{
    ScopedScriptedDialogs d;
    ActsWindow w;
    w.p.editButton->click();
    {
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec("CREATE TEMP TRIGGER refuse_act_update BEFORE UPDATE ON tblAct "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    w.p.typeName("Renamed");
    ASSERT_TRUE(w.p.songs->setValue("songlength", "04:00"));
    EXPECT_FALSE(w.p.edit->dosave());
    ASSERT_EQ(d->messages().size(), 1u);
    EXPECT_EQ(d->messages()[0].title, "Error");
    EXPECT_TRUE(w.p.acts->hasPendingChanges()) << "the refused change stays in the buffer";
}
