/*
 * Checks how typed song lengths and dates are completed, refused and stored. The time rules are
 * first tried directly on text, with listed, random and exhaustive input; after that the boxes are
 * driven by key presses and clicks in a shown window, because an entry is judged when the focus
 * leaves its box. Focus changes and selections may be queued, so settle() runs before their
 * results are read. Tests that expect or rule out messages create the scripted dialogs ahead of
 * the window and read the recorded messages from them.
 */
#include "core/datetext.h"
#include "core/scripteddialogs.h"
#include "libs/daterange.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "support/qtprint.h"
#include "widgettest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

// A window with a song length box, a plain text box after it and a button.
struct LengthWindow {
    // Declared first because the members below pass its address as their parent while they are
    // initialized. It owns them, so the plain pointers need no delete.
    QWidget window;
    txttimewc* box = new txttimewc(&window);
    QLineEdit* next = new QLineEdit(&window);
    QPushButton* button = new QPushButton(QStringLiteral("Save"), &window);
    LengthWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        layout->addWidget(button);
        showActive(window);
        // The focus is set once the window is active, and the work queued by entering the box is
        // finished before a test types.
        box->setFocus();
        settle();
    }
    // Types the digits into a freshly entered box.
    void type(const QString& digits)
    {
        if (!digits.isEmpty())
            QTest::keyClicks(box, digits);
    }
};

} // namespace

TEST(NormalizeTime, CompletesAndChecksTheTypedParts)
{
    struct Case { const char* raw; const char* expected; };  // "" expected: refused
    // One or two digits count as the first part, so 5 gives 05:00. Three are split one and two:
    // 345, shown as 34:5, gives 03:45. The first part may reach 23 and the second 59; signs,
    // letters and a fifth digit are refused.
    const Case cases[] = {
        {"12:34", "12:34"}, {"34:5 ", "03:45"}, {"12:  ", "12:00"}, {"5 :  ", "05:00"},
        {"  :  ", "00:00"}, {"", "00:00"}, {"24:00", ""}, {"03:60", ""}, {"23:59", "23:59"},
        {"00:00", "00:00"},
        {"1 :2 ", "01:02"},  // an inner blank stays a position: 01 and 2
        {" 3:45", "03:45"}, {"::", "00:00"},
        {"  :45", ""},  // typed into the second part only: 45 is read as the first part
        {"9:9", ""},    // 99:00
        {"12345", ""}, {"1a:00", ""}, {"-1:00", ""}, {"+1:00", ""},
    };
    for (const auto& c : cases) {
        const auto got = normalizetime(QString::fromLatin1(c.raw));
        // An empty expected text starts with its closing zero, which selects the refusal branch.
        // There the value is read for the message only if the check fails, that is, when one
        // exists.
        if (*c.expected)
            EXPECT_EQ(got.value_or(QStringLiteral("<refused>")), c.expected) << c.raw;
        else
            EXPECT_FALSE(got.has_value()) << c.raw << " gave " << got->toStdString();
    }
}

TEST(NormalizeTime, RandomInputGivesATimeOrARefusal)
{
    // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
    QRandomGenerator rng(7351);
    const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    // Blanks stand in it three times and colons twice, so they are drawn more often than a given
    // digit and more texts resemble the box's own content.
    const QString alphabet = QStringLiteral("0123456789   ::x-\u00e4");
    for (int round = 0; round < 20000; ++round) {
        QString raw;
        // Gives 0 to 7 characters: the empty text, partial entries and texts longer than the five
        // of a full time are all possible.
        const int size = rng.bounded(8);
        for (int i = 0; i < size; ++i)
            raw += alphabet[rng.bounded(int(alphabet.size()))];
        const auto got = normalizetime(raw);
        // A refusal passes unchecked here, as this loop only rules out malformed results. Which
        // input must be refused is settled by the table above and the full count below.
        if (got) {
            ASSERT_TRUE(time.match(*got).hasMatch()) << raw.toStdString() << " -> " << got->toStdString();
            // A clean value is already normal.
            ASSERT_EQ(normalizetime(*got).value_or(QString()), *got);
        }
    }
    // Every time of at most 23:59 passes unchanged; one minute or second beyond is refused.
    for (int m = 0; m < 100; ++m)
        for (int s = 0; s < 100; ++s) {
            // Pads both parts to two digits, so 7 and 5 become 07:05. Of the 10000 texts, 24 times
            // 60, or 1440, must be accepted.
            const QString t = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
            if (m <= 23 && s <= 59)
                ASSERT_EQ(normalizetime(t).value_or(QString()), t);
            else
                ASSERT_FALSE(normalizetime(t).has_value()) << t.toStdString();
        }
}

TEST(SongLengthBox, TypedDigitsAreCompletedWhenLeavingWithTab)
{
    struct Case { const char* typed; const char* value; };
    const Case cases[] = {
        {"1234", "12:34"}, {"345", "03:45"}, {"12", "12:00"}, {"5", "05:00"}, {"", "00:00"},
    };
    for (const auto& c : cases) {
        ScopedScriptedDialogs d;
        LengthWindow w;
        // Attached after the window is set up, so it counts only what typing and leaving cause.
        QSignalSpy stored(w.box, &txttimewc::valueChanged);
        w.type(QString::fromLatin1(c.typed));
        QTest::keyClick(w.box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(w.box->value(), c.value) << c.typed;
        // Exactly one signal is due, even for the untouched box, which goes from blanks to 00:00.
        // The check must stop the test on failure, since the next line reads the first entry.
        ASSERT_EQ(stored.count(), 1) << c.typed;
        EXPECT_EQ(stored.at(0).at(0).toString(), c.value);
        EXPECT_TRUE(w.next->hasFocus()) << c.typed;
        EXPECT_TRUE(d->notices().isEmpty());
    }
}

TEST(SongLengthBox, ShowsTheThreeTypedDigitsUnchangedUntilLeft)
{
    LengthWindow w;
    w.type(QStringLiteral("345"));
    // Digits fill the positions from the left, so the box shows 34:5 here; the shift to 03:45
    // waits until the box is left.
    EXPECT_EQ(w.box->value(), "34:5 ");
    // Filling the last position does not move the focus on.
    QTest::keyClicks(w.box, QStringLiteral("6"));
    EXPECT_EQ(w.box->value(), "34:56");
    // A focus move could still be queued, so the check would prove nothing without this.
    settle();
    EXPECT_TRUE(w.box->hasFocus());
}

TEST(SongLengthBox, RefusedEntryEmptiesTheBoxAndKeepsTheFocus)
{
    // One case for each limit: 24:00 exceeds the first part's 23, and 03:60 the second part's 59.
    for (const char* typed : {"2400", "0360"}) {
        ScopedScriptedDialogs d;
        LengthWindow w;
        QSignalSpy stored(w.box, &txttimewc::valueChanged);
        w.type(QString::fromLatin1(typed));
        QTest::keyClick(w.box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(d->notices(), QStringList{"Invalid Time Entered"}) << typed;
        EXPECT_EQ(w.box->value(), "  :  ");
        EXPECT_TRUE(w.box->hasFocus());
        // A refused entry must not reach listeners, not even as the emptied text.
        EXPECT_EQ(stored.count(), 0);
        // Leaving the emptied box again stores 00:00.
        QTest::keyClick(w.box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(w.box->value(), "00:00");
        EXPECT_TRUE(w.next->hasFocus());
        // The recorded list keeps the first notice, so a size of 1 means that the second leaving
        // added none.
        EXPECT_EQ(d->notices().size(), 1);
    }
}

TEST(SongLengthBox, EnterLeavesTheBoxLikeTab)
{
    ScopedScriptedDialogs d;
    LengthWindow w;
    w.type(QStringLiteral("7"));
    QTest::keyClick(w.box, Qt::Key_Return);
    settle();
    EXPECT_EQ(w.box->value(), "07:00");
    EXPECT_TRUE(w.next->hasFocus());
}

TEST(SongLengthBox, AClickAwayFromARefusedEntryIsTakenBack)
{
    ScopedScriptedDialogs d;
    LengthWindow w;
    QSignalSpy clicked(w.button, &QPushButton::clicked);
    w.type(QStringLiteral("9999"));
    QTest::mouseClick(w.button, Qt::LeftButton);
    settle();
    EXPECT_EQ(d->notices(), QStringList{"Invalid Time Entered"});
    EXPECT_TRUE(w.box->hasFocus());
    // The button was hit while 99:99 stood in the box. With the entry refused, its action must not
    // run, or it would work on a value that was never stored.
    EXPECT_EQ(clicked.count(), 0);
    // The next click is the user's own again, and the emptied box is accepted as 00:00.
    QTest::mouseClick(w.button, Qt::LeftButton);
    settle();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(w.box->value(), "00:00");
}

TEST(SongLengthBox, EntrySelectsTheWholeContent)
{
    LengthWindow w;
    w.box->setValue(QStringLiteral("03:45"));
    // The focus goes away and comes back by keyboard because the selection is made on entering the
    // box, not on setting its value.
    w.next->setFocus();
    settle();
    QTest::keyClick(w.next, Qt::Key_Backtab);
    settle();
    ASSERT_TRUE(w.box->hasFocus());
    EXPECT_EQ(w.box->selectedText(), "03:45");
    // Typing replaces the old value from the first position on.
    QTest::keyClicks(w.box, QStringLiteral("5"));
    EXPECT_EQ(w.box->value(), "5 :  ");
}

TEST(SongLengthBox, SwitchingWindowsIsNotLeavingTheBox)
{
    ScopedScriptedDialogs d;
    LengthWindow w;
    // 99 would become 99:00 and be refused if the box were left, so the missing notice below shows
    // that losing the window's activation is not treated as leaving.
    w.type(QStringLiteral("99"));
    QWidget other;
    showActive(other);
    settle();
    EXPECT_TRUE(d->notices().isEmpty());
    EXPECT_EQ(w.box->value(), "99:  ");
}

namespace {

// A date range with a button after it, which gives the focus somewhere to go. Unlike the song
// length window it puts the focus nowhere itself, so each test that needs it sets it.
struct RangeWindow {
    QWidget window;
    daterange* range = new daterange(&window);
    QPushButton* run = new QPushButton(QStringLiteral("Run"), &window);
    RangeWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(range);
        layout->addWidget(run);
        showActive(window);
    }
};

} // namespace

TEST(DateRange, StartsEmptyFromAndTodayThrough)
{
    RangeWindow w;
    EXPECT_TRUE(w.range->dfrom().isNull());
    EXPECT_EQ(w.range->dthrough(), QDate::currentDate());
    EXPECT_EQ(w.range->txtThrough()->displayText(), dateText(QDate::currentDate()));
    EXPECT_EQ(w.range->txtFrom()->objectName(), "txtFrom");
    EXPECT_EQ(w.range->txtThrough()->objectName(), "txtThrough");
}

TEST(DateRange, CheckDates)
{
    struct Case { QDate from, through; bool ok; };
    // Only a From date later than the Through date fails; equal dates pass. That is why the last
    // case holds: its empty Through date counts as 12/31/9999, the same day as From.
    const Case cases[] = {
        {QDate(2024, 3, 1), QDate(2024, 3, 1), true},    // one day
        {QDate(2024, 3, 1), QDate(2024, 4, 1), true},
        {QDate(2024, 3, 2), QDate(2024, 3, 1), false},
        {QDate(), QDate(1900, 1, 1), true},             // an empty From date lies before every date
        {QDate(9999, 12, 31), QDate(), true},           // empty Through: 12/31/9999
    };
    for (const auto& c : cases) {
        ScopedScriptedDialogs d;
        RangeWindow w;
        w.range->setDfrom(c.from);
        w.range->setDthrough(c.through);
        // Parks the focus outside both date boxes, so the checks below can tell a failed range,
        // which moves it to the From box, from a good one, which leaves it alone.
        w.run->setFocus();
        settle();
        EXPECT_EQ(w.range->checkdates(), c.ok) << dateText(c.from).toStdString() << "-" << dateText(c.through).toStdString();
        settle();
        if (c.ok) {
            EXPECT_TRUE(d->messages().empty());
            EXPECT_TRUE(w.run->hasFocus());
        } else {
            const auto shown = d->messages();
            // Stops the test unless there is exactly one message, because the next line takes the
            // first element.
            ASSERT_EQ(shown.size(), 1u);
            const auto& m = shown[0];
            EXPECT_EQ(m.text, "From Date cannot be greater than To Date.");
            EXPECT_EQ(m.title, "Problem With Dates");
            EXPECT_EQ(m.icon, MsgIcon::Exclamation);
            EXPECT_EQ(m.buttons, MsgButtons::Ok);
            EXPECT_TRUE(w.range->txtFrom()->hasFocus());
        }
    }
}

TEST(DateRange, ClearedThroughDateIsReadAsTheLastDateAndShown)
{
    ScopedScriptedDialogs d;
    RangeWindow w;
    w.range->txtThrough()->setFocus();
    settle();
    QTest::keyClick(w.range->txtThrough(), Qt::Key_Delete);  // the whole content is selected on entry
    QTest::mouseClick(w.run, Qt::LeftButton);
    settle();
    // The order of these checks matters: leaving the box keeps it empty, and it is checkdates()
    // that puts the last date in. Asking for emptiness after that call would fail.
    EXPECT_TRUE(w.range->txtThrough()->isEmpty());
    EXPECT_TRUE(w.range->checkdates());
    EXPECT_EQ(w.range->dthrough(), QDate(9999, 12, 31));
    EXPECT_EQ(w.range->txtThrough()->displayText(), "12/31/9999");
}

TEST(DateBox, TypedDatesOnLeaving)
{
    struct Case { const char* typed; QDate expected; };
    // Only digits are typed, as the box supplies the slashes. A year of two digits gets its
    // century: 99 becomes 1999 and 24 becomes 2024. No digits at all is a valid entry and gives a
    // null date.
    const Case cases[] = {
        {"03152024", QDate(2024, 3, 15)},
        {"123199", QDate(1999, 12, 31)},  // two-digit year
        {"010524", QDate(2024, 1, 5)},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        ScopedScriptedDialogs d;
        RangeWindow w;
        auto* box = w.range->txtFrom();
        box->setFocus();
        settle();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        EXPECT_EQ(box->date(), c.expected) << c.typed;
        // An empty box still displays its separators with blanks between them, so its text is not
        // an empty string.
        EXPECT_EQ(box->displayText(), c.expected.isValid() ? dateText(c.expected) : QStringLiteral("  /  /    "));
        EXPECT_TRUE(d->notices().isEmpty());
        EXPECT_FALSE(box->hasFocus());
    }
}

TEST(DateBox, AnUnreadableDateKeepsTheTextAndTheFocus)
{
    ScopedScriptedDialogs d;
    RangeWindow w;
    auto* box = w.range->txtFrom();
    // Gives the box a good date to fall back on, which the last check needs to tell a kept date
    // from a null one.
    box->setDate(QDate(2024, 1, 1));
    // Moving the focus away and back enters the box afresh, so the typed digits replace the date
    // just set.
    w.run->setFocus();
    box->setFocus();
    settle();
    QTest::keyClicks(box, QStringLiteral("13452024"));
    QTest::keyClick(box, Qt::Key_Tab);
    settle();
    // There is no month 13. Unlike the song length box, which is emptied on refusal, this one
    // leaves the text for correction.
    EXPECT_EQ(d->notices(), QStringList{"Invalid Date"});
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->displayText(), "13/45/2024");
    EXPECT_EQ(box->date(), QDate(2024, 1, 1));  // the last good date stays until the entry is fixed
}

TEST(SongLengthBox, APageChangeThatHidesTheBoxDoesNotHoldTheFocusThere)
{
    ScopedScriptedDialogs d;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    // The pages start without a parent; addTab() hands them to the tab widget, which deletes them
    // together with the boxes inside.
    auto* first = new QWidget;
    auto* second = new QWidget;
    auto* box = new txttimewc(first);
    auto* title = new QLineEdit(second);
    (new QVBoxLayout(first))->addWidget(box);
    (new QVBoxLayout(second))->addWidget(title);
    tabs->addTab(first, QStringLiteral("Song"));
    tabs->addTab(second, QStringLiteral("Notes"));
    layout->addWidget(tabs);
    showActive(window);
    box->setFocus();
    settle();
    // An entry that would be refused on an ordinary leave, so a notice or a focus taken back would
    // show up below.
    QTest::keyClicks(box, QStringLiteral("99"));
    // Hides the page while its box has the focus. Taking the focus back would aim at a widget the
    // user can no longer see.
    tabs->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(d->notices().isEmpty());
    EXPECT_FALSE(box->hasFocus());
}
