// The real song details window opened by the set list window as its set editor page opens it:
// by name, over the set list window's own workspace, for a song Add has just appended and for the
// song chosen in the picker; what the user saves there shows in the picker afterwards.

#include "songdetailstest.h"

#include "core/globals.h"
#include "libs/cmdbase.h"
#include "libs/genpageframe.h"
#include "setlists/frmsetlist.h"
#include "setlists/gkmover.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>

using namespace songstest;

namespace {

// Runs the real set list window over two songs and a set dated today that holds the first. Each
// test queues its work for the details window with inDetails, then calls addsong or editsong,
// which opens that window modally. Once the call has returned, it compares the picker with the
// table.
class FromSetList : public SongDetailsTest {
protected:
    void SetUp() override
    {
        SongDetailsTest::SetUp();
        // Both globals are set before the window is built, so it does not start from values left
        // by an earlier test.
        gw::g().gcsongdisplay = QStringLiteral("A");
        gw::g().gnActPK = 0;
        addSongs({{"Autumn Leaves"}, {"Blue Bossa"}});
        // With 2 as the last key used, the song that Add appends gets key 3.
        sql("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 2)");
        addSet(1, "Gig", QDate::currentDate().toString(Qt::ISODate), 0, {1});
        window = std::make_unique<gw::frmsetlist>();
        gwtest::showActive(*window);
        gwtest::settle();
        ASSERT_TRUE(window->pages()->activatepage(1));
        gwtest::settle();
    }
    void TearDown() override
    {
        // The window goes first, while everything the base fixture set up for it still exists.
        window.reset();
        SongDetailsTest::TearDown();
    }
    QStringList picked() const { return window->mover()->lstSource()->texts(); }
    // Works in the song details window once it is up.
    void inDetails(std::function<void(gw::frmsongdetails&)> act)
    {
        // act is captured by value because inDetails returns before the details window appears.
        // What the tests' own lambdas capture by reference lives on until the end of the test.
        whileModal([act](QWidget& modal) {
            auto* w = qobject_cast<gw::frmsongdetails*>(&modal);
            ASSERT_NE(w, nullptr);
            act(*w);
        });
    }
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    std::unique_ptr<gw::frmsetlist> window;
};

} // namespace

TEST_F(FromSetList, AddOpensTheWindowOnTheNewSongInTheSetListWindowsWorkspace)
{
    ASSERT_EQ(picked(), (QStringList{"Autumn Leaves", "Blue Bossa"}));
    bool sawNewSong = false;
    inDetails([&](gw::frmsongdetails& w) {
        EXPECT_EQ(&w.dataworkspace(), &window->workspace());
        gw::Cursor* songs = w.dataworkspace().cursor("tblSongs");
        // The flag starts as false, so the test also fails if the details window never came up.
        sawNewSong = songs && songs->isAdded() && songs->value("pksongid").toLongLong() == 3;
        EXPECT_EQ(w.focusWidget(), w.titlebox());
        type(qobject_cast<QLineEdit*>(w.titlebox()), "Caravan");
        w.cmdOk()->click();
    });
    window->addsong();
    EXPECT_TRUE(sawNewSong);
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs WHERE pksongid = 3"), QStringList{"Caravan"});
    EXPECT_EQ(picked(), (QStringList{"Autumn Leaves", "Blue Bossa", "Caravan"}));
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(FromSetList, EditOpensTheChosenSongAndASaveRefreshesThePicker)
{
    // Rows count from 0, so row 1 is "Blue Bossa", the song with key 2.
    window->mover()->lstSource()->selectrows({1});
    qint64 shown = 0;
    inDetails([&](gw::frmsongdetails& w) {
        shown = w.dataworkspace().cursor("tblSongs")->value("pksongid").toLongLong();
        type(qobject_cast<QLineEdit*>(w.titlebox()), "Blue Bossa Nova");
        // Save stores the title but leaves the window open, so Cancel is what closes it. The
        // picker must still be refreshed, although the last button pressed was Cancel.
        w.cmdSave()->click();
        w.cmdCancel()->click();  // nothing left to ask about
    });
    window->editsong();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(picked(), (QStringList{"Autumn Leaves", "Blue Bossa Nova"}));
}

TEST_F(FromSetList, CancelNoOnAnAddedSongLeavesNoSongBehind)
{
    inDetails([&](gw::frmsongdetails& w) {
        dialogs->answer(gw::MsgResult::No);
        w.cmdCancel()->click();
    });
    window->addsong();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "Do you want to save changes?");
    EXPECT_EQ(column("SELECT COUNT(*) FROM tblSongs"), QStringList{"2"});
    EXPECT_EQ(picked(), (QStringList{"Autumn Leaves", "Blue Bossa"}));
    // The appended row was in the set list window's own buffer, so it must be gone from there too,
    // or a later save could store it.
    EXPECT_FALSE(window->workspace().cursor("tblSongs")->hasPendingChanges());
}
