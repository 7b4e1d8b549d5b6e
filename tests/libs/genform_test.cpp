// The data form's record protocol on tblAct: new, revert, save, delete, and the buttons that run
// it, whose modes the window's refresh applies.

#include "core/scripteddialogs.h"
#include "datafixture.h"
#include "libs/genbuttons.h"
#include "libs/genform.h"
#include "libs/gigkit.h"
#include "messages.h"
#include "store/connection/database.h"
#include "widgettest.h"

#include <QSqlQuery>
#include <QVBoxLayout>

using namespace gw;

namespace {

// An acts form: the name is mandatory; Delete is disabled while there is no current row, and
// Save/New carries a mode the form never sets.
class ActsForm : public genform {
public:
    txtgkbase* name = new txtgkbase(this);
    cmdsave* save = new cmdsave(this);
    cmdsavenew* savenew = new cmdsavenew(this);
    cmddelete* remove = new cmddelete(this);
    Cursor* acts = nullptr;

    ActsForm()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(save);
        layout->addWidget(savenew);
        layout->addWidget(remove);
        setcalias("tblAct");
        acts = gwtest::openBuffered(dataworkspace(), "tblAct");
        name->setcontrolsource("tblAct.act_nme");
        name->setCObjMode("M");
        refreshform();
    }

    void refresh() override { remove->setCObjMode(acts->eof() ? "D" : "E"); }

    QString current() const { return acts->eof() ? QStringLiteral("<end>") : acts->value("act_nme").toString(); }
};

// Makes the database refuse every deletion from tblAct for this connection.
void refuseDeletes()
{
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("CREATE TEMP TRIGGER refuse_act_delete BEFORE DELETE ON tblAct "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
}

} // namespace

TEST(DataForm, NewRevertAndSave)
{
    gwtest::DataFolder data;
    ScopedScriptedDialogs d;
    gwtest::storeActs({"Trio"});
    ActsForm form;
    EXPECT_EQ(form.name->text(), "Trio");

    // Undo gives the stored value back and shows it.
    form.acts->setValue("act_nme", "Trio Plus");
    form.dorevert();
    EXPECT_EQ(form.name->text(), "Trio");
    EXPECT_FALSE(form.acts->hasPendingChanges());

    // A new row is blank and current; undoing it removes it.
    form.donew();
    EXPECT_TRUE(form.acts->isAdded());
    EXPECT_EQ(form.name->text(), "");
    form.dorevert();
    EXPECT_EQ(form.acts->visibleCount(), 1);
    EXPECT_FALSE(form.acts->hasPendingChanges());

    // Saving a new row without its mandatory name stores nothing.
    form.donew();
    EXPECT_FALSE(form.dosave());
    ASSERT_EQ(d->messages().size(), 1u);
    gwtest::expectRequiredFields(d->messages()[0]);
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), QStringList{"Trio"});
    EXPECT_TRUE(form.acts->isAdded());

    form.acts->setValue("act_nme", "Quartet");
    EXPECT_TRUE(form.dosave());
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Trio", "Quartet"}));
    EXPECT_EQ(form.current(), "Quartet");
    EXPECT_FALSE(form.acts->hasPendingChanges());
    EXPECT_EQ(d->messages().size(), 1u);
}

TEST(DataForm, DeleteAsksAndMovesOn)
{
    struct Case {
        const char* name;
        int start;              // row to stand on (0-based); -1: past the last row
        MsgResult answer;
        bool asked;
        QStringList stored;     // afterwards
        QString current;
    };
    const Case cases[] = {
        {"past the last row asks nothing", -1, MsgResult::Yes, false, {"A", "B", "C"}, "<end>"},
        {"No changes nothing", 1, MsgResult::No, true, {"A", "B", "C"}, "B"},
        {"a middle row: on to the next", 1, MsgResult::Yes, true, {"A", "C"}, "C"},
        {"the last row: on to the new last row", 2, MsgResult::Yes, true, {"A", "B"}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::DataFolder data;
        ScopedScriptedDialogs d;
        gwtest::storeActs({"A", "B", "C"});
        ActsForm form;
        if (c.start < 0)
            form.acts->goEnd();
        else
            form.acts->goVisible(c.start);
        d->answer(c.answer);
        form.dodelete();
        ASSERT_EQ(d->messages().size(), c.asked ? 1u : 0u);
        if (c.asked)
            gwtest::expectDeleteQuestion(d->messages()[0]);
        EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), c.stored);
        EXPECT_EQ(form.current(), c.current);
        if (c.answer == MsgResult::Yes && c.asked) {
            EXPECT_EQ(form.name->text(), c.current);  // the window was refreshed
        }
    }
}

TEST(DataForm, ARefusedDeleteBringsTheRowBack)
{
    gwtest::DataFolder data;
    ScopedScriptedDialogs d;
    gwtest::storeActs({"A", "B"});
    ActsForm form;
    form.acts->goVisible(1);
    refuseDeletes();
    d->answer(MsgResult::Yes);
    form.dodelete();
    ASSERT_EQ(d->messages().size(), 2u);
    gwtest::expectDeleteQuestion(d->messages()[0]);
    gwtest::expectMessage(d->messages()[1],
                          "This operation could not be completed due to Database Integrity constraints.", "Error",
                          MsgIcon::Stop, MsgButtons::Ok);
    EXPECT_EQ(form.current(), "B");
    EXPECT_EQ(form.acts->visibleCount(), 2);
    EXPECT_FALSE(form.acts->hasPendingChanges());
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"A", "B"}));
}

TEST(DataForm, ButtonsRunTheProtocolAndTheRefreshAppliesTheirModes)
{
    gwtest::DataFolder data;
    ScopedScriptedDialogs d;
    gwtest::storeActs({"Solo"});
    ActsForm form;
    form.savenew->setCObjMode("?");
    form.refreshform();
    EXPECT_TRUE(form.remove->isEnabled());
    EXPECT_EQ(form.savenew->cObjMode(), "E");

    // Save/New: a save that fails starts no new row.
    form.donew();
    form.savenew->click();
    EXPECT_EQ(form.acts->visibleCount(), 2);
    ASSERT_EQ(d->messages().size(), 1u);
    gwtest::expectRequiredFields(d->messages()[0]);
    // ... one that succeeds stores the row and starts the next.
    form.acts->setValue("act_nme", "Duo");
    form.savenew->click();
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), (QStringList{"Solo", "Duo"}));
    EXPECT_TRUE(form.acts->isAdded());
    EXPECT_EQ(form.acts->visibleCount(), 3);
    form.dorevert();

    // Deleting every row leaves Delete disabled by the refresh that follows.
    form.remove->setEnabled(true);
    form.acts->first();
    for (int i = 0; i < 2; ++i) {
        d->answer(MsgResult::Yes);
        form.remove->click();
    }
    EXPECT_EQ(gwtest::storedValues("tblAct", "act_nme"), QStringList{});
    EXPECT_FALSE(form.remove->isEnabled());
    EXPECT_EQ(form.remove->cObjMode(), "D");
    form.remove->setEnabled(true);  // lasts only until the next refresh
    form.save->click();             // nothing to save: true, and the window is not refreshed by it
    form.donew();
    EXPECT_TRUE(form.remove->isEnabled());
}
