// The menu bar: its pads and entries with their captions, access keys, shortcuts and status
// texts, and the Song and SetList entries following the page of the active set list window.

#include "gkmenufixture.h"

#include <QAccessible>
#include <QKeySequence>
#include <QStatusBar>

#include <vector>

using namespace menutest;

namespace {

// Compares the menu bar with a table of expected pads and entries, position by position, then
// checks how status texts and accessible names reach the user. The table from pads() is the shared
// reference: the first test holds it against the actions themselves, the last against what the
// accessibility interface reports. Separators have rows of their own in it, so a row's index is
// also the index of the action in the menu. Adding, removing or moving an entry therefore means
// changing the table at the same place.
struct Bar {
    QString caption;    // as the user reads it; "-" for a separator
    QChar accessKey;    // the underlined letter; none when null
    QString shortcut;   // as the menu shows it
    QString statusText;
};

// name is the object name by which the fixture's pad() finds the menu, while caption is the title
// without its '&'.
struct Pad {
    QString name;
    QString caption;
    QChar accessKey;
    std::vector<Bar> bars;
};

// The "-" is a marker of this table, not a text expected in the menu: the tests look for it, check
// that the action is a separator and skip the other fields.
const Bar kSeparator{"-", {}, {}, {}};

const std::vector<Pad>& pads()
{
    // Built on the first call and shared by the tests. Access keys are compared with their case as
    // written in the caption, so Exit needs 'x' and not 'X'. An empty {} means that the entry must
    // have no key, shortcut or status text.
    static const std::vector<Pad> table{
        {"mnuFile", "File", 'F',
         {{"Open Another Gigwright Window", 'O', {}, {}},
          kSeparator,
          {"Backup Database", 'B', {}, {}},
          {"Database File Maintenance", 'D', {}, {}},
          {"Database Server...", 'S', {}, {}},
          kSeparator,
          {"Open Song List template for Excel", 'O', {}, {}},
          {"Export Song List to CSV file", 'E', {}, {}},
          {"Import Song List", 'I', {}, {}},
          kSeparator,
          {"Exit", 'x', {}, {}}}},
        {"mnuSong", "Song", 'S',
         {{"Add Song", {}, {}, {}},
          {"Edit Song", {}, {}, {}},
          {"Delete Song", {}, {}, {}},
          kSeparator,
          {"Apply/Remove Filter to Song List", {}, {}, {}}}},
        {"mnuSetList", "SetList", 'L',
         {{"Add New Setlist", {}, {}, {}},
          {"Edit Setlist", {}, {}, {}},
          {"Delete Setlist", {}, {}, {}},
          {"Save Setlist", {}, {}, {}},
          {"Undo Changes to Setlist", {}, {}, {}},
          kSeparator,
          {"Print Setlist", {}, {}, {}},
          {"Save Setlist as PDF", {}, {}, {}},
          {"E-mail PDF of Setlist", {}, {}, {}},
          kSeparator,
          {"Remove Song from Setlist", {}, {}, {}},
          {"Remove ALL Songs from Setlist", {}, {}, {}}}},
        {"mnuTools", "Tools", 'T',
         {{"Options", {}, {}, {}}, {"Configure E-mail Settings", {}, {}, {}}, {"Report Designer", {}, {}, {}}}},
        {"mnuWindow", "Window", 'W',
         {{"Cascade", 's', {}, "Arranges windows as cascading tiles"},
          {"Arrange All", 'A', {}, "Arranges windows as non-overlapping tiles"},
          kSeparator,
          {"Cycle", 'y', "Ctrl+F1", "Cycles through all open windows"}}},
        {"mnuReports", "Reports", 'R',
         {{"Setlists", {}, {}, {}},
          {"Songs List", {}, {}, {}},
          {"Performance Count", {}, {}, {}},
          {"Songs Not Performed", {}, {}, {}}}},
        {"mnuHelp", "Help", 'H',
         {{"Contents", 'C', "F1", {}}, kSeparator, {"Release Notes", 'R', {}, {}}, {"About", 'A', {}, {}}}},
    };
    return table;
}

// The letter after the single '&' of a caption; null when it has none.
QChar accessKeyOf(const QString& text)
{
    // For "Set&List" the '&' is at 3 and the result is 'L'. A '&' at the very end has no letter
    // after it and gives null, like a text without one.
    const int at = text.indexOf('&');
    return at >= 0 && at + 1 < text.size() ? text.at(at + 1) : QChar();
}

} // namespace

TEST_F(MenuTest, SevenPadsWithEveryBarAccessKeyShortcutAndStatusText)
{
    const QList<QAction*> bar = main.menuBar()->actions();
    // Stops the test on a mismatch, because the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(pads().size()));
    for (size_t p = 0; p < pads().size(); ++p) {
        const Pad& expected = pads()[p];
        QMenu* menu = bar[p]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), expected.name);
        EXPECT_EQ(QString(menu->title()).remove('&'), expected.caption);
        EXPECT_EQ(accessKeyOf(menu->title()), expected.accessKey) << expected.caption;
        // Alt with the letter opens the pad.
        EXPECT_EQ(QKeySequence::mnemonic(menu->title()), QKeySequence(Qt::ALT | expected.accessKey.toUpper().unicode()))
            << expected.caption;
        const QList<QAction*> actions = menu->actions();
        // Separators are counted here as well, since actions() returns them among the entries.
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(expected.bars.size())) << expected.caption;
        for (size_t b = 0; b < expected.bars.size(); ++b) {
            const Bar& want = expected.bars[b];
            QAction* a = actions[b];
            // Counted from 1 in failure messages, while b starts at 0.
            const QString where = expected.caption + " bar " + QString::number(b + 1);
            if (want.caption == "-") {
                EXPECT_TRUE(a->isSeparator()) << where;
                continue;
            }
            EXPECT_FALSE(a->isSeparator()) << where;
            EXPECT_EQ(QString(a->text()).remove('&'), want.caption) << where;
            // The caption check strips every '&' and accessKeyOf looks at the first, so a second
            // one would go unnoticed without this.
            EXPECT_LE(a->text().count('&'), 1) << where;
            EXPECT_EQ(accessKeyOf(a->text()), want.accessKey) << where;
            // An entry without a shortcut gives an empty string, which equals the table's {}.
            EXPECT_EQ(a->shortcut().toString(QKeySequence::NativeText), want.shortcut) << where;
            EXPECT_EQ(a->statusTip(), want.statusText) << where;
        }
    }
}

TEST_F(MenuTest, AStatusTextShowsInTheMainWindowsStatusBarWhileItsEntryIsHighlighted)
{
    gwtest::showActive(main);
    QMenu* window = pad("mnuWindow");
    // Opened from its pad, as the user opens it.
    main.menuBar()->setActiveAction(window->menuAction());
    gwtest::settle();
    ASSERT_TRUE(window->isVisible());
    for (const char* caption : {"Cascade", "Arrange All", "Cycle"}) {
        QAction* a = entry(window, caption);
        // Highlighting the action is what sends its status text to the main window; nothing is
        // triggered.
        window->setActiveAction(a);
        gwtest::settle();
        EXPECT_EQ(main.statusBar()->currentMessage(), a->statusTip()) << caption;
        // Without this, two empty texts would compare equal above and the test would prove
        // nothing.
        EXPECT_FALSE(a->statusTip().isEmpty());
    }
    window->hide();
}

TEST_F(MenuTest, EveryEntryHasAnAccessibleName)
{
    gwtest::showActive(main);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(main.menuBar());
    ASSERT_NE(bar, nullptr);
    // The seven children are the pads, in the order of the table, which the loop below relies on.
    ASSERT_EQ(bar->childCount(), 7);
    for (int i = 0; i < bar->childCount(); ++i)
        EXPECT_EQ(bar->child(i)->text(QAccessible::Name), pads()[i].caption);
    for (const Pad& p : pads()) {
        QMenu* menu = pad(p.name);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(list, nullptr);
        // Separators are children too, so the child index and the row index stay the same.
        ASSERT_EQ(list->childCount(), static_cast<int>(p.bars.size())) << p.caption;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* item = list->child(i);
            if (p.bars[i].caption == "-") {
                EXPECT_EQ(item->role(), QAccessible::Separator);
                continue;
            }
            EXPECT_EQ(item->role(), QAccessible::MenuItem);
            // The name read out is the caption without its '&', as the table holds it.
            EXPECT_EQ(item->text(QAccessible::Name), p.bars[i].caption) << p.caption;
        }
    }
}
