// The filter toggle of the set editor: its captions and pictures, the filter window it opens when
// turned on, the filter it clears when turned off, and the refill of the song picker after each
// click, whether the user clicks it, presses its keys or the menu runs it.

#include "songstest.h"

#include "core/windowregistry.h"
#include "libs/cmdbase.h"
#include "libs/doform.h"
#include "songs/cbodistinctvalues.h"
#include "songs/chkfilter.h"
#include "songs/frmfiltersongs.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

using namespace songstest;
using gw::SongField;
using gw::SongFilter;

namespace {

class FilterToggle : public SongsTest {
protected:
    void SetUp() override
    {
        SongsTest::SetUp();
        gw::registerSongFilterWindow();
        addSongs({{"Bohemian Rhapsody", "Queen", "A Night at the Opera", "Rock", "Slow"},
                  {"Crossroads", "Cream", "Wheels of Fire", "Blues", "Medium"}});
        page = new QWidget(caller.widget());
        auto* layout = new QVBoxLayout(page);
        toggle = new gw::chkfilter(page);
        toggle->setObjectName(QStringLiteral("Chkfilter1"));
        layout->addWidget(toggle);
        toggle->setrefill([this] {
            ++refills;
            filterAtRefill = caller.filter();
        });
    }

    // What the filter window does when it opens next: choose these values and press OK, or
    // (with none) press Cancel.
    void answerWindow(QList<std::pair<SongField, QString>> choices)
    {
        whileModal([this, choices](QWidget& w) {
            ++windowsOpened;
            auto* window = qobject_cast<gw::frmfiltersongs*>(&w);
            ASSERT_NE(window, nullptr);
            parentOfWindow = window->parentWidget();
            for (const auto& [field, value] : choices) {
                gw::cbodistinctvalues* box = window->dropdown(field);
                box->setCurrentIndex(box->findText(value));
            }
            window->findChild<gw::cmdbase*>(choices.isEmpty() ? "Cmdcancel1" : "Cmdok1")->click();
        });
    }

    Caller caller;
    QWidget* page = nullptr;
    gw::chkfilter* toggle = nullptr;
    int refills = 0;
    int windowsOpened = 0;
    QWidget* parentOfWindow = nullptr;
    SongFilter filterAtRefill;
};

SongFilter queenRock()
{
    SongFilter f;
    f.set(SongField::Artist, "Queen");
    f.set(SongField::Style, "Rock");
    return f;
}

} // namespace

TEST_F(FilterToggle, StartsOffAsAButtonWithCaptionPictureAndTooltip)
{
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), "Apply Fil&ter");
    EXPECT_EQ(toggle->toolTip(), "Applies or Removes a filter to the Song List");
    EXPECT_FALSE(toggle->icon().isNull());
    EXPECT_EQ(accessibleName(toggle), "Apply Filter");
    EXPECT_EQ(accessibleRole(toggle), QAccessible::CheckBox);
    EXPECT_EQ(toggle->filterowner(), caller.widget());
    // The button keeps its size whichever caption it shows.
    const QSize off = toggle->sizeHint();
    toggle->setChecked(true);
    toggle->setcaption();
    EXPECT_EQ(toggle->text(), "Clear Fil&ter");
    EXPECT_EQ(accessibleName(toggle), "Clear Filter");
    EXPECT_EQ(toggle->sizeHint(), off);
    // The pictures differ: the "on" picture is not the "off" one.
    const QImage on = toggle->icon().pixmap(QSize(16, 16)).toImage();
    toggle->setChecked(false);
    toggle->setcaption();
    EXPECT_NE(toggle->icon().pixmap(QSize(16, 16)).toImage(), on);
}

TEST_F(FilterToggle, TurnedOnItOpensTheWindowAndTakesTheFilterChosenThere)
{
    answerWindow({{SongField::Style, "Rock"}, {SongField::Artist, "Queen"}});
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_EQ(parentOfWindow, caller.widget());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), "Clear Fil&ter");
    EXPECT_EQ(caller.filter(), queenRock());
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(filterAtRefill, queenRock());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(FilterToggle, CancelledTheToggleIsOffAgainAndThePickerUnfiltered)
{
    caller.setFilter(queenRock());  // whatever stood there before
    answerWindow({});
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), "Apply Fil&ter");
    EXPECT_TRUE(caller.filter().isEmpty());
    EXPECT_EQ(refills, 1);
    EXPECT_TRUE(filterAtRefill.isEmpty());
}

TEST_F(FilterToggle, TurnedOffItClearsTheFilterAtOnceWithoutTheWindow)
{
    answerWindow({{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}});
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), "Apply Fil&ter");
    EXPECT_TRUE(caller.filter().isEmpty());
    EXPECT_EQ(refills, 2);
    EXPECT_TRUE(filterAtRefill.isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(FilterToggle, TheMenuAndTheKeyboardRunTheSameClick)
{
    // The menu's "Apply/Remove Filter to Song List" flips the toggle and runs its click.
    answerWindow({{SongField::Tempo, "Slow"}});
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(caller.filter().value(SongField::Tempo), std::optional<QString>("Slow"));
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(caller.filter().isEmpty());
    EXPECT_EQ(refills, 2);
    // Space on the focused button, as on any button.
    gwtest::showActive(*caller.widget());
    toggle->setFocus();
    answerWindow({{SongField::Artist, "Cream"}});
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(caller.filter().value(SongField::Artist), std::optional<QString>("Cream"));
    EXPECT_EQ(windowsOpened, 2);
    EXPECT_EQ(refills, 3);
}

TEST_F(FilterToggle, WithoutTheFilterWindowItSaysSoAndStaysOff)
{
    gw::clearWindowRegistry();
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(caller.filter().isEmpty());
    EXPECT_EQ(refills, 1);
    const auto shown = dialogs->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains("frmFilterSongs")) << shown[0].text;
    EXPECT_EQ(shown[0].title, "Error");
}

TEST_F(FilterToggle, AnOwnerGivenWinsOverTheWindowAbove)
{
    Caller other;
    toggle->setfilterowner(other.widget());
    answerWindow({{SongField::Artist, "Queen"}});
    toggle->click();
    EXPECT_EQ(parentOfWindow, other.widget());
    EXPECT_EQ(other.filter().value(SongField::Artist), std::optional<QString>("Queen"));
    EXPECT_TRUE(caller.filter().isEmpty());
    // The window's lists came from the owner's workspace; its result sets are closed again.
    EXPECT_TRUE(other.ws().aliases().isEmpty());
}
