// Two acts windows, each in the workspace of its own caller, editing the same act: the second
// save merges what the first stored, or asks when both changed the same field differently.

#include "actstest.h"

#include "core/globals.h"
#include "libs/gengrid.h"
#include "store/engine/cursor.h"

using namespace actstest;
using gw::MsgButtons;
using gw::MsgIcon;
using gw::MsgResult;

namespace {

// What each window does to the act before it saves.
struct Edit {
    QString name;    // typed into the name box; unchanged when null
    QString layout;  // chosen with "..."; unchanged when null
};

void apply(ActsWindow& acts, const Edit& edit)
{
    acts.clickTab(1);
    if (!edit.name.isNull())
        acts.type(acts.name, edit.name);
    if (!edit.layout.isNull())
        acts.choose->click();
}

} // namespace

TEST_F(ActsTest, TwoWindowsSavingTheSameAct)
{
    struct Case {
        const char* name;
        Edit first;
        Edit second;
        bool asks;
        MsgResult answer;
        const char* storedName;
        const char* storedLayout;
    };
    const Case cases[] = {
        {"name, then layout: merged", {"First Name", {}}, {{}, "rptWide"}, false, MsgResult::Ok, "First Name", "rptWide"},
        {"layout, then name: merged", {{}, "rptWide"}, {"Second Name", {}}, false, MsgResult::Ok, "Second Name", "rptWide"},
        {"both names, OK", {"First Name", {}}, {"Second Name", {}}, true, MsgResult::Ok, "Second Name", "rptOld"},
        {"both names, Cancel", {"First Name", {}}, {"Second Name", "rptWide"}, true, MsgResult::Cancel, "First Name", "rptOld"},
        {"the same name", {"Same Name", {}}, {"Same Name", {}}, false, MsgResult::Ok, "Same Name", "rptOld"},
    };
    const QString wide = layoutFile(gw::g().reptpath, QStringLiteral("rptWide.gwr"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("DELETE FROM tblAct"));
        const int act = addAct(QStringLiteral("Original"), QStringLiteral("rptOld"));
        dialogs->clear();
        Caller callerA;
        Caller callerB;
        ActsWindow a(callerA);
        ActsWindow b(callerB);

        // Both edit the act; then the first saves, then the second.
        if (!c.first.layout.isNull())
            dialogs->answerFile(wide);
        apply(a, c.first);
        if (!c.second.layout.isNull())
            dialogs->answerFile(wide);
        apply(b, c.second);
        a.save->click();
        ASSERT_TRUE(dialogs->messages().empty());
        if (c.asks)
            dialogs->answer(c.answer);
        b.save->click();

        const auto shown = dialogs->messages();
        if (c.asks) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, "Another user also changed this record. Do you want to overwrite their changes (OK), "
                                     "or cancel your own changes (Cancel)?");
            EXPECT_EQ(shown[0].title, "Problem Saving Record!");
            EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(shown[0].buttons, MsgButtons::OkCancel);
        } else {
            EXPECT_TRUE(shown.empty()) << shown[0].text.toStdString();
        }
        EXPECT_EQ(storedName(act), c.storedName);
        EXPECT_EQ(storedLayout(act), c.storedLayout);
        // The second window shows what is stored now: the merged values, or after Cancel its own
        // changes undone.
        EXPECT_EQ(b.name->text(), c.storedName);
        // Either way the second window has nothing left to save, and leaving its details asks
        // nothing.
        EXPECT_FALSE(b.cursor()->hasPendingChanges());
        b.clickTab(0);
        EXPECT_EQ(dialogs->messages().size(), shown.size());
        EXPECT_EQ(b.page(), 0);
    }
}
