// Controls bound to alias.field: a refresh shows the current row's buffered value, an edit writes
// into the buffer.

#include "datafixture.h"
#include "libs/gigkit.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "widgettest.h"

#include <QVBoxLayout>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

// A song form over tblSongs with one control of each bound kind, working in the test's workspace.
struct SongWindow {
    // Members are destroyed in reverse order: the window with its controls goes first, then the
    // workspace, and the data folder last. The control pointers need no delete, since the window
    // is their parent.
    gwtest::DataFolder data;
    Workspace ws{QStringLiteral("songs")};
    frmgkbase window;
    txtgkbase* title = new txtgkbase(&window);
    txttimewc* length = new txttimewc(&window);
    chkgkbase* active = new chkgkbase(&window);
    edtgkbase* notes = new edtgkbase(&window);
    cbogkbase* act = new cbogkbase(&window);
    Cursor* songs = nullptr;

    SongWindow()
    {
        // The acts are keyed by position from 1, so act_fk 2 means "Duo" and act_fk 1 means "The
        // Quartet".
        gwtest::storeActs({"The Quartet", "Duo"});
        gwtest::storeRows("tblSongs", {{{"pksongid", 1}, {"songtitle", "Alpha"}, {"songlength", "03:45"},
                                        {"isactive", true}, {"notes", "slow"}, {"act_fk", 2}},
                                       {{"pksongid", 2}, {"songtitle", "Beta"}, {"songlength", "10:00"},
                                        {"isactive", false}, {"notes", ""}, {"act_fk", 1}}});
        // The workspace is handed over and both tables are opened before the first refresh, which
        // looks up the aliases there.
        window.setdataworkspace(ws);
        gwtest::openBuffered(ws, "tblAct");
        songs = gwtest::openBuffered(ws, "tblSongs");
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{title, length, active, notes, act})
            layout->addWidget(w);
        // The second argument is the field shown in the list, the third the value stored in
        // act_fk.
        act->setrowsource("tblAct", "act_nme", "act_pk");
        // The alias is written here as tblSongs and below as tblsongs; both reach the same cursor,
        // so case does not matter.
        title->setcontrolsource("tblSongs.songtitle");
        bind(length, "tblsongs.songlength");
        active->setcontrolsource("tblsongs.isactive");
        notes->setcontrolsource("tblsongs.notes");
        act->setcontrolsource("tblsongs.act_fk");
        window.refreshform();
    }
};

} // namespace

TEST(Binding, RefreshShowsTheBufferedValueOfTheCurrentRow)
{
    SongWindow w;
    EXPECT_EQ(w.title->text(), "Alpha");
    EXPECT_EQ(w.length->value(), "03:45");
    EXPECT_TRUE(w.active->isChecked());
    EXPECT_EQ(w.notes->toPlainText(), "slow");
    EXPECT_EQ(w.act->currentText(), "Duo");

    // A value changed in the buffer shows at the next refresh, not before.
    w.songs->setValue("songtitle", "Alpha Mix");
    // The buffer already holds "Alpha Mix", but the control keeps its old text until refreshform
    // runs.
    EXPECT_EQ(w.title->text(), "Alpha");
    w.window.refreshform();
    EXPECT_EQ(w.title->text(), "Alpha Mix");

    // Moving the cursor does not update the controls either; the refresh after it does.
    w.songs->skip(1);
    w.window.refreshform();
    EXPECT_EQ(w.title->text(), "Beta");
    EXPECT_EQ(w.length->value(), "10:00");
    EXPECT_FALSE(w.active->isChecked());
    EXPECT_EQ(w.notes->toPlainText(), "");
    EXPECT_EQ(w.act->currentText(), "The Quartet");

    // Past the last row every bound control shows an empty value.
    w.songs->goEnd();
    w.window.refreshform();
    EXPECT_EQ(w.title->text(), "");
    EXPECT_FALSE(w.active->isChecked());
    // An index of -1 means no entry is chosen, rather than falling back to the first act.
    EXPECT_EQ(w.act->currentIndex(), -1);
}

TEST(Binding, UserEditsWriteIntoTheBufferAtOnce)
{
    SongWindow w;
    // Key presses and focus changes need an active window, so it is shown before any typing.
    showActive(w.window);
    w.title->setFocus();
    // With the old text selected, the typing replaces "Alpha" instead of adding to it.
    w.title->selectAll();
    QTest::keyClicks(w.title, "Gamma");
    EXPECT_EQ(w.songs->value("songtitle").toString(), "Gamma");
    EXPECT_EQ(w.songs->fieldState("songtitle"), FieldState::Changed);

    // The length box writes the value it was left with.
    w.length->setFocus();
    settle();
    QTest::keyClicks(w.length, "345");
    EXPECT_EQ(w.songs->value("songlength").toString(), "03:45");  // the same digits, not yet left
    // A single "7" is completed to seven minutes, "07:00", and reaches the buffer once Tab moves
    // the focus away.
    w.length->setFocus();
    w.length->selectAll();
    QTest::keyClicks(w.length, "7");
    QTest::keyClick(w.length, Qt::Key_Tab);
    settle();
    EXPECT_EQ(w.songs->value("songlength").toString(), "07:00");

    // The click lands near the left edge, on the box itself, because the layout may make the
    // control much wider than its caption.
    QTest::mouseClick(w.active, Qt::LeftButton, {}, QPoint(5, w.active->height() / 2));
    EXPECT_EQ(w.songs->value("isactive").toBool(), false);

    w.notes->setFocus();
    // Nothing is selected and the text cursor stands at the start, so "!" goes in front of "slow".
    QTest::keyClicks(w.notes, "!");
    EXPECT_EQ(w.songs->value("notes").toString(), "!slow");

    // Choosing an entry stores its value, not its text.
    w.act->setFocus();
    // The row starts on "Duo"; one step up chooses "The Quartet", whose act_pk is 1.
    QTest::keyClick(w.act, Qt::Key_Up);
    EXPECT_EQ(w.act->currentText(), "The Quartet");
    EXPECT_EQ(w.songs->value("act_fk").toInt(), 1);

    // Nothing reached the file: the table is buffered.
    EXPECT_EQ(gwtest::storedValues("tblSongs", "songtitle"), (QStringList{"Alpha", "Beta"}));
}

TEST(Binding, ARefreshIsNoEditAndAPlainSourceHoldsItsOwnValue)
{
    SongWindow w;
    w.window.refreshform();
    w.window.refreshform();
    // Refreshing sets the controls from code, and that must not mark the row as changed.
    EXPECT_FALSE(w.songs->hasPendingChanges());

    auto* plain = new txtgkbase(&w.window);
    // A source without an alias, such as "lcfilter", is not looked up in the workspace, so a
    // refresh leaves the text alone.
    plain->setcontrolsource("lcfilter");
    plain->setText("kept");
    w.window.refreshform();
    EXPECT_EQ(plain->text(), "kept");
    EXPECT_EQ(plain->controlsource(), "lcfilter");

    // A bound alias that is not open shows nothing and writes nothing.
    auto* closed = new txtgkbase(&w.window);
    closed->setcontrolsource("tblSetlists.setdesc");
    closed->setText("typed");
    w.window.refreshform();
    // The typed text is cleared, because the alias is bound but no such table is open; write
    // reports the same case with false.
    EXPECT_EQ(closed->text(), "");
    EXPECT_FALSE(FieldBinding::of(closed)->write("x"));
}

TEST(Binding, DateBoxShowsAndStoresTheDateField)
{
    gwtest::DataFolder data;
    gwtest::storeRows("tblSetlists", {{{"pksetid", 7}, {"setdesc", "Fair"}, {"dcreated", QDate(2024, 3, 15)}}});
    Workspace ws("sets");
    frmgkbase window;
    window.setdataworkspace(ws);
    Cursor* sets = gwtest::openBuffered(ws, "tblSetlists");
    auto* date = new txtdate(&window);
    // A second control gives Tab somewhere to go, so the date box really loses the focus.
    auto* other = new txtgkbase(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(date);
    layout->addWidget(other);
    bind(date, "tblSetlists.dcreated");
    window.refreshform();
    EXPECT_EQ(date->displayText(), "03/15/2024");
    showActive(window);
    date->setFocus();
    date->selectAll();
    // The eight digits are typed without separators, month first: 04, 01, 2024 is stored as 1
    // April 2024.
    QTest::keyClicks(date, "04012024");
    QTest::keyClick(date, Qt::Key_Tab);
    settle();
    EXPECT_EQ(sets->value("dcreated").toDate(), QDate(2024, 4, 1));
}
