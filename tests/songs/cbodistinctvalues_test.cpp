// The distinct-values drop-down: the list it reads from the song table, the result set it keeps
// in its window's workspace, the fields it leaves empty, and the choice the user makes.

#include "songstest.h"

#include "libs/binding.h"
#include "songs/cbodistinctvalues.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QTest>

#include <memory>

using namespace songstest;

namespace {

QStringList entries(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

class DistinctValues : public SongsTest {};

} // namespace

TEST_F(DistinctValues, EveryStoredValueOnceInCharacterOrderWithNothingChosen)
{
    addSongs({
        {"1", "beta"},
        {"2", "Alpha"},
        {"3", "alpha"},
        {"4", std::nullopt},
        {"5", ""},
        {"6", "Zed  "},
        {"7", "Zed"},
        {"8", "Alpha", std::nullopt, std::nullopt, std::nullopt, false},  // inactive
        {"9", "Omega", std::nullopt, std::nullopt, std::nullopt, true, 7},  // another act
        {"10", "O'Neill \"Jr\""},
    });
    Caller caller;
    auto box = std::make_unique<gw::cbodistinctvalues>(caller.widget());
    box->setObjectName(QStringLiteral("cboartist"));
    box->setctablefield(QStringLiteral("tblSongs.artist"));
    // An empty or null artist is one empty entry; trailing blanks make no value of their own.
    EXPECT_EQ(entries(*box), QStringList({"", "Alpha", "O'Neill \"Jr\"", "Omega", "Zed", "alpha", "beta"}));
    EXPECT_FALSE(box->haschoice());
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->choice(), QString());
    EXPECT_FALSE(box->isEditable());

    // The result set is the control's own, in its window's workspace, and goes with the control.
    EXPECT_EQ(box->resultalias(), "ccboartist");
    gw::Cursor* result = caller.ws().cursor(QStringLiteral("ccboartist"));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->visibleCount(), 7);
    box.reset();
    EXPECT_FALSE(caller.ws().isOpen(QStringLiteral("ccboartist")));
}

TEST_F(DistinctValues, ChoosingAnEntryAndTakingTheChoiceBack)
{
    addSongs({{"1", "Queen", ""}, {"2", "Cream", "Live"}});
    Caller caller;
    gw::cbodistinctvalues box(caller.widget());
    box.setObjectName(QStringLiteral("cboalbum"));
    box.setctablefield(QStringLiteral("tblSongs.album"));
    ASSERT_EQ(entries(box), QStringList({"", "Live"}));
    // The empty entry is a choice of its own.
    box.setCurrentIndex(0);
    EXPECT_TRUE(box.haschoice());
    EXPECT_EQ(box.choice(), "");
    box.setCurrentIndex(1);
    EXPECT_EQ(box.choice(), "Live");
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_FALSE(box.haschoice());
    box.setCurrentIndex(1);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_FALSE(box.haschoice());
    // The arrow keys choose as in any drop-down.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_TRUE(box.haschoice());
}

TEST_F(DistinctValues, FieldsThatGiveAnEmptyList)
{
    addSongs({{"1", "Queen"}});
    sql(QStringLiteral("UPDATE tblSongs SET notes = 'Capo 2', lyrics_txt = 'la la'"));
    sql(QStringLiteral("INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk) VALUES (1, 'Gig', '2026-12-24', 0)"));
    Caller caller;
    const QStringList before = caller.ws().aliases();
    struct Case {
        const char* source;
        const char* why;
    };
    const Case cases[] = {
        {"tblSongs.notes", "a long text"},
        {"tblSongs.lyrics_txt", "a long text"},
        {"tblSongs.isactive", "a flag"},
        {"tblSetlists.dcreated", "a date"},
        {"tblSongs.nosuchfield", "no such field"},
        {"tblNoSuchTable.artist", "no such table"},
        {"artist", "no table"},
        {"", "no source"},
        {"tblSongs.songtitle", "a text field the store offers no list of"},
    };
    for (const Case& c : cases) {
        gw::cbodistinctvalues box(caller.widget());
        box.setObjectName(QStringLiteral("cbotest"));
        box.setctablefield(QString::fromLatin1(c.source));
        EXPECT_EQ(box.count(), 0) << c.source << ": " << c.why;
        EXPECT_FALSE(box.haschoice()) << c.source;
        EXPECT_EQ(caller.ws().aliases(), before) << c.source;
    }
}

TEST_F(DistinctValues, ABoundFieldIsTheSourceAndItsValueStaysShown)
{
    addSongs({{"1", "Queen", "Live", "Rock"}, {"2", "Cream", "Live", "Blues"}, {"3", "Queen", "", "Rock"}});
    Caller caller;
    ASSERT_TRUE(gw::usetable(caller.ws(), QStringLiteral("tblSongs")));
    gw::Cursor* songs = caller.ws().cursor(QStringLiteral("tblSongs"));
    songs->first();
    songs->skip(1);  // Cream, Blues
    gw::cbodistinctvalues box(caller.widget());
    box.setObjectName(QStringLiteral("cbostyle"));
    box.setcontrolsource(QStringLiteral("tblSongs.style"));
    // The bound field wins over ctablefield.
    box.setctablefield(QStringLiteral("tblSongs.artist"));
    EXPECT_EQ(entries(box), QStringList({"Blues", "Rock"}));
    EXPECT_EQ(box.currentText(), "Blues");
    // The table's selected alias is still the one the window selected.
    EXPECT_EQ(caller.ws().selectedAlias().toLower(), "tblsongs");
}

TEST_F(DistinctValues, OnlyStoredValuesAreListedAndANewFillSeesNewSongs)
{
    addSongs({{"1", "Queen"}});
    Caller caller;
    ASSERT_TRUE(gw::usetable(caller.ws(), QStringLiteral("tblSongs")));
    gw::Cursor* songs = caller.ws().cursor(QStringLiteral("tblSongs"));
    songs->setBufferMode(5);
    ASSERT_TRUE(songs->append({{"pksongid", 2}, {"songtitle", "Pending"}, {"artist", "Pending Artist"}}));
    gw::cbodistinctvalues box(caller.widget());
    box.setObjectName(QStringLiteral("cboartist"));
    box.setctablefield(QStringLiteral("tblSongs.artist"));
    EXPECT_EQ(entries(box), QStringList({"Queen"}));
    ASSERT_TRUE(songs->commit().ok);
    // The list is read when it is filled; a song saved later shows at the next fill.
    EXPECT_EQ(entries(box), QStringList({"Queen"}));
    box.filllist();
    EXPECT_EQ(entries(box), QStringList({"Pending Artist", "Queen"}));
    EXPECT_EQ(caller.ws().aliases().count(QStringLiteral("ccboartist")), 1);
}

TEST_F(DistinctValues, AnEmptyLibraryGivesAnEmptyList)
{
    Caller caller;
    gw::cbodistinctvalues box(caller.widget());
    box.setObjectName(QStringLiteral("cbotempo"));
    box.setctablefield(QStringLiteral("tblSongs.tempo"));
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(box.haschoice());
}
