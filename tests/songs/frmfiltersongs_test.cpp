// The filter window opened by name, as the filter toggle opens it: modal, in its caller's
// workspace, with the distinct values of the four fields; OK leaves the chosen criteria, Cancel,
// Escape and the close box an empty filter, and both ask for the song picker to be refilled.

#include "songstest.h"

#include "core/globals.h"
#include "libs/cmdbase.h"
#include "libs/doform.h"
#include "songs/cbodistinctvalues.h"
#include "songs/frmfiltersongs.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace songstest;
using gw::MsgButtons;
using gw::MsgIcon;
using gw::SongField;
using gw::SongFilter;

namespace {

// Each test plays the user inside the real filter window: run() opens it modally by name, a lambda
// works its controls, and the filter is read from the window's property once it is done. Anything
// to be checked on the open window is copied by the lambda into locals of the test, because the
// window has closed when run() returns. The lambda must leave the window closed, by a button or by
// cancel(), since openform() waits for that. The expected lists and choices in the tests depend on
// the songs added in SetUp.
class FilterWindow : public SongsTest {
protected:
    void SetUp() override
    {
        SongsTest::SetUp();
        // openform() finds the window through the registry, so "frmFilterSongs" has to be
        // registered before a test calls run().
        gw::registerSongFilterWindow();
        // The rows hold duplicates and gaps on purpose: Cream and Queen occur twice, one album is
        // empty and one null, one song is inactive and one belongs to act 4. Five songs therefore
        // give three artists but four album entries, the empty and the null album falling
        // together.
        addSongs({
            {"Bohemian Rhapsody", "Queen", "A Night at the Opera", "Rock", "Slow"},
            {"Crossroads", "Cream", "Wheels of Fire", "Blues", "Medium"},
            {"Sunshine", "Cream", "", "Rock", "Fast"},
            {"We Will Rock You", "Queen", "News of the World", "Rock", "Slow", false},
            {"O'Malley's", "O'Brien \"Live\"", std::nullopt, "Folk", "Fast", true, 4},
        });
    }

    // Opens the window by name over the caller, lets `act` work in it, and returns what it left.
    SongFilter run(Caller& caller, std::function<void(gw::frmfiltersongs&)> act, const SongFilter& given = {})
    {
        // Starting from the given filter means an unread result would look like an untouched one;
        // the read flag tells the two apart.
        SongFilter left = given;
        bool read = false;
        // The handler has to be in place before openform(), which does not return while the modal
        // window is open.
        whileModal([act](QWidget& w) {
            auto* window = qobject_cast<gw::frmfiltersongs*>(&w);
            ASSERT_NE(window, nullptr);
            act(*window);
        });
        EXPECT_TRUE(gw::openform(QStringLiteral("frmFilterSongs"), caller.widget(), {QVariant::fromValue(given)},
                                 [&](QWidget* form) {
                                     // The filter is copied out here, while the form still exists
                                     // to be asked for its property.
                                     read = true;
                                     left = form->property("cSongFilterExp").value<SongFilter>();
                                 }));
        EXPECT_TRUE(read);
        // No window may stay listed as open, or a later run() would start with a leftover.
        EXPECT_TRUE(gw::openwindownames().isEmpty());
        return left;
    }

    static QStringList entries(gw::cbodistinctvalues* box)
    {
        // Keeps the order of the drop-down, so comparing the result also checks the sorting.
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    static void choose(gw::cbodistinctvalues* box, const QString& text)
    {
        // An empty text finds the empty entry, which is a real choice. A text that is not listed
        // gives -1, and passing that on would clear the choice instead of failing, hence the check
        // before the index is set.
        const int i = box->findText(text, Qt::MatchExactly);
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }

    static gw::cmdbase* button(QWidget& w, const char* name)
    {
        auto* b = w.findChild<gw::cmdbase*>(QString::fromLatin1(name));
        // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value.
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
};

SongFilter filterOf(std::initializer_list<std::pair<SongField, QString>> criteria)
{
    // An empty value is still a criterion: Album with "" asks for songs without an album, which
    // differs from setting no album at all.
    SongFilter f;
    for (const auto& [field, value] : criteria)
        f.set(field, value);
    return f;
}

} // namespace

TEST_F(FilterWindow, OpensModallyInItsCallersWorkspaceWithNothingChosen)
{
    Caller caller;
    QString caption;
    gw::Workspace* seen = nullptr;
    bool modal = false;
    QStringList labels;
    QList<QStringList> lists;
    QList<bool> chosen;
    QStringList aliasesWhileOpen;
    // The given artist is in the list, yet no drop-down may show it as chosen: the window holds
    // the filter without preselecting from it.
    const SongFilter given = filterOf({{SongField::Artist, "Queen"}});
    run(caller,
        [&](gw::frmfiltersongs& w) {
            caption = w.windowTitle();
            seen = &w.dataworkspace();
            modal = w.isModal();
            // The name is in capitals here although the window was opened as "frmFilterSongs", so
            // the lookup has to ignore case.
            EXPECT_EQ(gw::openwindow(QStringLiteral("FRMFILTERSONGS")), &w);
            for (SongField f : gw::kSongFilterFields) {
                gw::cbodistinctvalues* box = w.dropdown(f);
                lists << entries(box);
                chosen << box->haschoice();
                // Going from each drop-down to the label that has it as buddy collects the
                // captions in field order and proves that each label belongs to its own control.
                for (QLabel* l : w.findChildren<QLabel*>())
                    if (l->buddy() == box)
                        labels << l->text();
            }
            // The aliases have to be read now, as the result sets are gone once the window closes.
            aliasesWhileOpen = seen->aliases();
            // The handed-in filter is what the window holds until the user decides.
            EXPECT_EQ(w.cSongFilterExp(), given);
            w.cancel();
        },
        given);
    EXPECT_EQ(caption, "Filter Song List");
    EXPECT_EQ(seen, &caller.ws());
    EXPECT_TRUE(modal);
    EXPECT_EQ(labels, QStringList({"Artist:", "Album:", "Style:", "Tempo:"}));
    // Every song counts, active or not, of any act; the empty album is one empty entry.
    EXPECT_EQ(lists, (QList<QStringList>{{"Cream", "O'Brien \"Live\"", "Queen"},
                                          {"", "A Night at the Opera", "News of the World", "Wheels of Fire"},
                                          {"Blues", "Folk", "Rock"},
                                          {"Fast", "Medium", "Slow"}}));
    EXPECT_EQ(chosen, QList<bool>({false, false, false, false}));
    EXPECT_EQ(aliasesWhileOpen, QStringList({"ccboartist", "ccboalbum", "ccbostyle", "ccbotempo"}));
    // The window's result sets close with it.
    EXPECT_TRUE(caller.ws().aliases().isEmpty());
}

TEST_F(FilterWindow, OkLeavesTheChosenCriteriaInFieldOrder)
{
    struct Case {
        const char* what;
        QList<std::pair<SongField, QString>> choices;  // in the order the user picks them
        SongFilter expected;
    };
    // The picking order differs from the field order, as with style before artist in the first
    // case, so a filter that merely recorded the clicks would show up in criteria().
    const Case cases[] = {
        {"artist and style", {{SongField::Style, "Rock"}, {SongField::Artist, "Queen"}},
         filterOf({{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}})},
        {"the empty album", {{SongField::Album, ""}}, filterOf({{SongField::Album, ""}})},
        {"quotes in the artist", {{SongField::Artist, "O'Brien \"Live\""}},
         filterOf({{SongField::Artist, "O'Brien \"Live\""}})},
        {"all four",
         {{SongField::Tempo, "Slow"}, {SongField::Album, "A Night at the Opera"}, {SongField::Style, "Rock"},
          {SongField::Artist, "Queen"}},
         filterOf({{SongField::Artist, "Queen"}, {SongField::Album, "A Night at the Opera"},
                   {SongField::Style, "Rock"}, {SongField::Tempo, "Slow"}})},
    };
    for (const Case& c : cases) {
        // The previous case leaves the flag true, so it is lowered for each case; otherwise the
        // check after run() would prove nothing.
        gw::g().glrefreshsongs = false;
        Caller caller;
        const SongFilter left = run(caller, [&](gw::frmfiltersongs& w) {
            for (const auto& [field, value] : c.choices)
                choose(w.dropdown(field), value);
            button(w, "Cmdok1")->click();
            EXPECT_FALSE(w.isVisible()) << c.what;
        });
        EXPECT_EQ(left, c.expected) << c.what;
        EXPECT_EQ(left.criteria(), c.expected.criteria()) << c.what;
        EXPECT_TRUE(gw::g().glrefreshsongs) << c.what;
        EXPECT_TRUE(dialogs->shown().empty()) << c.what;
    }
}

TEST_F(FilterWindow, OkWithNothingChosenSaysSoAndStaysOpen)
{
    Caller caller;
    bool openAfterOk = false;
    const SongFilter left = run(caller, [&](gw::frmfiltersongs& w) {
        button(w, "Cmdok1")->click();
        // Noted between the two OK clicks, since the second one closes the window.
        openAfterOk = w.isVisible();
        EXPECT_FALSE(gw::g().glrefreshsongs);
        // A choice made then is taken.
        choose(w.dropdown(SongField::Tempo), "Fast");
        button(w, "Cmdok1")->click();
    });
    EXPECT_TRUE(openAfterOk);
    const auto shown = dialogs->messages();
    // Exactly one message for two OK clicks: the first was refused, the second accepted silently.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "No filter criteria has been chosen.");
    EXPECT_EQ(shown[0].title, "No Filter Chosen");
    EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(left, filterOf({{SongField::Tempo, "Fast"}}));
}

TEST_F(FilterWindow, CancelEscapeAndTheCloseBoxLeaveAnEmptyFilter)
{
    const std::pair<const char*, std::function<void(gw::frmfiltersongs&)>> ways[] = {
        {"Cancel", [](gw::frmfiltersongs& w) { button(w, "Cmdcancel1")->click(); }},
        {"Escape", [](gw::frmfiltersongs& w) { QTest::keyClick(w.dropdown(SongField::Artist), Qt::Key_Escape); }},
        {"close box", [](gw::frmfiltersongs& w) { w.close(); }},
    };
    for (const auto& [what, close] : ways) {
        gw::g().glrefreshsongs = false;
        Caller caller;
        bool closed = false;
        const SongFilter left = run(
            caller,
            [&, close = close](gw::frmfiltersongs& w) {
                choose(w.dropdown(SongField::Artist), "Queen");
                choose(w.dropdown(SongField::Style), "Rock");
                w.activateWindow();
                w.dropdown(SongField::Artist)->setFocus();
                close(w);
                closed = !w.isVisible();
            },
            filterOf({{SongField::Artist, "Cream"}}));
        EXPECT_TRUE(closed) << what;
        EXPECT_TRUE(left.isEmpty()) << what;
        EXPECT_TRUE(gw::g().glrefreshsongs) << what;
        EXPECT_TRUE(dialogs->shown().empty()) << what;
    }
}

TEST_F(FilterWindow, EnterPressesNoButton)
{
    Caller caller;
    bool open = false;
    run(caller, [&](gw::frmfiltersongs& w) {
        choose(w.dropdown(SongField::Artist), "Queen");
        w.dropdown(SongField::Artist)->setFocus();
        // Return often sets off a dialog's default button. With Queen chosen, OK would succeed and
        // close the window, and Cancel would close it too, so a window still open means that
        // neither was pressed.
        QTest::keyClick(w.dropdown(SongField::Artist), Qt::Key_Return);
        open = w.isVisible();
        w.cancel();
    });
    EXPECT_TRUE(open);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(FilterWindow, EveryControlHasANameAScreenReaderSpeaks)
{
    Caller caller;
    QStringList names;
    QList<QAccessible::Role> roles;
    // Stays -1 if no child with the list role turns up, which keeps a missing list apart from an
    // empty one.
    int rows = -1;
    run(caller, [&](gw::frmfiltersongs& w) {
        for (SongField f : gw::kSongFilterFields) {
            names << accessibleName(w.dropdown(f));
            roles << accessibleRole(w.dropdown(f));
        }
        for (const char* b : {"Cmdok1", "Cmdcancel1"}) {
            names << accessibleName(button(w, b));
            roles << accessibleRole(button(w, b));
        }
        // The drop-down's list exposes its entries.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.dropdown(SongField::Style));
        ASSERT_NE(list, nullptr);
        // The list is searched for by role, because its position among the children of the combo
        // box is not fixed here. Its three rows are Blues, Folk and Rock.
        for (int i = 0; i < list->childCount(); ++i)
            if (QAccessibleInterface* child = list->child(i); child && child->role() == QAccessible::List)
                rows = child->childCount();
        w.cancel();
    });
    EXPECT_EQ(names, QStringList({"Artist:", "Album:", "Style:", "Tempo:", "OK", "Cancel"}));
    EXPECT_EQ(roles, (QList<QAccessible::Role>{QAccessible::ComboBox, QAccessible::ComboBox, QAccessible::ComboBox,
                                                QAccessible::ComboBox, QAccessible::Button, QAccessible::Button}));
    EXPECT_EQ(rows, 3);
}
