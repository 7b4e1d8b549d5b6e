// The song filter as a value: which songs it lets through, how its criteria are kept and when two
// filters are the same; the cursor predicate and the store's query agree with it.

#include "songstest.h"

#include "store/queries.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QMap>

using namespace songstest;
using gw::SongField;
using gw::SongFilter;

namespace {

// Criteria are set one after another, so a field given twice keeps its last value. An empty list
// gives the filter that tests nothing.
SongFilter filterOf(std::initializer_list<std::pair<SongField, QString>> criteria)
{
    SongFilter f;
    for (const auto& [field, value] : criteria)
        f.set(field, value);
    return f;
}

// A song's values by field; a field not given is null, one given as "<none>" is missing.
using Values = QMap<SongField, QString>;

// Produces the three states the filter must tell apart: a null string for a field the song has but
// which is unset, an invalid variant for a field it does not have, and otherwise the value. The
// values are copied into the function, so it stays usable after the map is gone.
std::function<QVariant(SongField)> songOf(const Values& values)
{
    return [values](SongField f) -> QVariant {
        if (!values.contains(f))
            return QVariant(QMetaType(QMetaType::QString));
        if (values[f] == QLatin1String("<none>"))
            return QVariant();
        return values[f];
    };
}

} // namespace

// Runs the filter against plain values, without a table, so the comparison rules are tested on
// their own.
TEST(SongFilterValue, WhichSongsAFilterLetsThrough)
{
    struct Case {
        const char* what;
        SongFilter filter;
        Values song;
        bool matches;
    };
    const QString quoted = QStringLiteral("O'Brien \"Live\"");
    // Trailing blanks are ignored on both sides, leading blanks and letter case are not. Null,
    // empty and all-blank values count as the same emptiness: an empty criterion matches each of
    // them. A missing field is different and fails even that criterion. With several criteria all
    // have to hold, so Queen and Rock rejects a song by Queen in the style Pop.
    const Case cases[] = {
        {"an empty filter lets every song through", {}, {{SongField::Artist, "Anyone"}}, true},
        {"an empty filter lets a song of null fields through", {}, {}, true},
        {"the same artist", filterOf({{SongField::Artist, "Queen"}}), {{SongField::Artist, "Queen"}}, true},
        {"another artist", filterOf({{SongField::Artist, "Queen"}}), {{SongField::Artist, "Cream"}}, false},
        {"upper and lower case differ", filterOf({{SongField::Artist, "Queen"}}), {{SongField::Artist, "queen"}},
         false},
        {"the song's trailing blanks do not count", filterOf({{SongField::Artist, "Queen"}}),
         {{SongField::Artist, "Queen   "}}, true},
        {"the filter's trailing blanks do not count", filterOf({{SongField::Artist, "Queen  "}}),
         {{SongField::Artist, "Queen"}}, true},
        {"leading blanks count", filterOf({{SongField::Artist, "Queen"}}), {{SongField::Artist, " Queen"}}, false},
        {"a beginning is not equal", filterOf({{SongField::Artist, "Que"}}), {{SongField::Artist, "Queen"}}, false},
        {"a longer value is not equal", filterOf({{SongField::Artist, "Queens"}}), {{SongField::Artist, "Queen"}},
         false},
        {"an empty value matches an empty field", filterOf({{SongField::Album, ""}}), {{SongField::Album, ""}}, true},
        {"an empty value matches a null field", filterOf({{SongField::Album, ""}}), {}, true},
        {"an empty value matches a field of blanks", filterOf({{SongField::Album, ""}}), {{SongField::Album, "   "}},
         true},
        {"an empty value does not match a field with text", filterOf({{SongField::Album, ""}}),
         {{SongField::Album, "Live"}}, false},
        {"a value does not match a null field", filterOf({{SongField::Album, "Live"}}), {}, false},
        {"quotes and apostrophes are plain characters", filterOf({{SongField::Artist, quoted}}),
         {{SongField::Artist, quoted}}, true},
        {"... and must be there", filterOf({{SongField::Artist, quoted}}), {{SongField::Artist, "O'Brien Live"}},
         false},
        {"artist and style: both match", filterOf({{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}}),
         {{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}}, true},
        {"artist and style: the style differs", filterOf({{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}}),
         {{SongField::Artist, "Queen"}, {SongField::Style, "Pop"}}, false},
        {"artist and style: the artist differs", filterOf({{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}}),
         {{SongField::Artist, "Cream"}, {SongField::Style, "Rock"}}, false},
        {"fields the filter does not test do not count", filterOf({{SongField::Tempo, "Fast"}}),
         {{SongField::Artist, "Queen"}, {SongField::Album, "Jazz"}, {SongField::Tempo, "Fast"}}, true},
        {"all four match",
         filterOf({{SongField::Artist, "A"}, {SongField::Album, "B"}, {SongField::Style, "C"}, {SongField::Tempo, "D"}}),
         {{SongField::Artist, "A"}, {SongField::Album, "B"}, {SongField::Style, "C"}, {SongField::Tempo, "D"}}, true},
        {"all four, the last differs",
         filterOf({{SongField::Artist, "A"}, {SongField::Album, "B"}, {SongField::Style, "C"}, {SongField::Tempo, "D"}}),
         {{SongField::Artist, "A"}, {SongField::Album, "B"}, {SongField::Style, "C"}, {SongField::Tempo, "E"}}, false},
        {"a field the song does not have matches nothing, not even the empty value",
         filterOf({{SongField::Album, ""}}), {{SongField::Album, "<none>"}}, false},
        {"non-Latin text compares as it stands", filterOf({{SongField::Artist, QStringLiteral("Ёлка")}}),
         {{SongField::Artist, QStringLiteral("Ёлка")}}, true},
    };
    // The text of the case is the only clue to which row failed, so a new case needs one of its
    // own.
    for (const Case& c : cases)
        EXPECT_EQ(c.filter.matches(songOf(c.song)), c.matches) << c.what;
}

// Fields are set out of order on purpose, Tempo first, to show that the order of the criteria
// comes from the fields and not from the calls.
TEST(SongFilterValue, CriteriaAreKeptInFieldOrderEachFieldOnce)
{
    SongFilter f;
    EXPECT_TRUE(f.isEmpty());
    f.set(SongField::Tempo, "Fast");
    f.set(SongField::Artist, "Queen");
    f.set(SongField::Style, "Rock");
    // The trailing blanks are dropped when the value is set, so the list below holds Live without
    // them.
    f.set(SongField::Album, "Live   ");
    ASSERT_EQ(f.size(), 4);
    const QList<gw::SongCriterion> expected = {{SongField::Artist, "Queen"},
                                               {SongField::Album, "Live"},
                                               {SongField::Style, "Rock"},
                                               {SongField::Tempo, "Fast"}};
    EXPECT_EQ(f.criteria(), expected);

    // A field set again replaces its value; there are never more than four criteria.
    f.set(SongField::Style, "Pop");
    EXPECT_EQ(f.size(), 4);
    EXPECT_EQ(f.value(SongField::Style), std::optional<QString>("Pop"));
    f.remove(SongField::Album);
    // Four criteria less the removed album leave three. Asking for the value of a removed field
    // gives no value at all, which is not the same as an empty string.
    EXPECT_EQ(f.size(), 3);
    EXPECT_FALSE(f.has(SongField::Album));
    EXPECT_EQ(f.value(SongField::Album), std::nullopt);
    // An empty value is a criterion of its own.
    f.set(SongField::Album, "");
    // This criterion selects songs without an album, so it must not be treated as if the field had
    // been removed.
    EXPECT_TRUE(f.has(SongField::Album));
    EXPECT_EQ(f.value(SongField::Album), std::optional<QString>(""));
    f.clear();
    EXPECT_TRUE(f.isEmpty());
}

TEST(SongFilterValue, WhenTwoFiltersAreTheSame)
{
    struct Case {
        const char* what;
        SongFilter a;
        SongFilter b;
        bool same;
    };
    // Equality follows the same rules as matching: trailing blanks do not count, case does. The
    // order of setting does not matter, because the criteria are kept in field order. An empty
    // value differs from no criterion, as the first picks songs without an album and the second
    // lets all through.
    const Case cases[] = {
        {"two empty filters", {}, {}, true},
        {"an empty and a set filter", {}, filterOf({{SongField::Artist, "Queen"}}), false},
        {"set in another order", filterOf({{SongField::Style, "Rock"}, {SongField::Artist, "Queen"}}),
         filterOf({{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}}), true},
        {"trailing blanks", filterOf({{SongField::Artist, "Queen "}}), filterOf({{SongField::Artist, "Queen"}}), true},
        {"case", filterOf({{SongField::Artist, "queen"}}), filterOf({{SongField::Artist, "Queen"}}), false},
        {"the same value of another field", filterOf({{SongField::Artist, "Rock"}}),
         filterOf({{SongField::Style, "Rock"}}), false},
        {"an empty value against no criterion", filterOf({{SongField::Album, ""}}), {}, false},
        {"one criterion more", filterOf({{SongField::Artist, "Queen"}}),
         filterOf({{SongField::Artist, "Queen"}, {SongField::Tempo, "Fast"}}), false},
    };
    for (const Case& c : cases) {
        // Compared both ways round, so that a filter with one criterion more is noticed whichever
        // side it is on.
        EXPECT_EQ(c.a == c.b, c.same) << c.what;
        EXPECT_EQ(c.b == c.a, c.same) << c.what;
        // ... also as the window properties that carry them.
        EXPECT_EQ(QVariant::fromValue(c.a) == QVariant::fromValue(c.b), c.same) << c.what;
        // The filter must come back out of the variant unchanged, with empty values still present
        // as criteria.
        EXPECT_EQ(QVariant::fromValue(c.a).value<SongFilter>(), c.a) << c.what;
    }
}

// A name is found whatever its letter case. A column that is not one of the filter's fields, such
// as songtitle, gives no value and not some default field, and so does an empty name.
TEST(SongFilterValue, FieldNames)
{
    EXPECT_EQ(gw::songfieldname(SongField::Artist), "artist");
    EXPECT_EQ(gw::songfieldname(SongField::Album), "album");
    EXPECT_EQ(gw::songfieldname(SongField::Style), "style");
    EXPECT_EQ(gw::songfieldname(SongField::Tempo), "tempo");
    EXPECT_EQ(gw::songfieldnamed("TEMPO"), SongField::Tempo);
    EXPECT_EQ(gw::songfieldnamed("songtitle"), std::nullopt);
    EXPECT_EQ(gw::songfieldnamed(""), std::nullopt);
}

// These tests need stored songs, so they run on the songs fixture; the tests above are free of it.
class SongFilterData : public SongsTest {};

// Each filter is applied in three ways: as a cursor predicate, row by row on the unfiltered
// cursor, and as a query on the store. All must give the same titles, or a list would change with
// the way it was loaded.
TEST_F(SongFilterData, ACursorFilterAndTheStoresQueryKeepTheSameSongs)
{
    // The values follow the order title, artist, album, style, tempo. Two, Three and Five have a
    // null, an empty and a blank album, so all three must turn up among the songs without one.
    // Three has trailing blanks after its artist, and Four differs from it in case.
    addSongs({
        {"One", "Queen", "Live", "Rock", "Fast"},
        {"Two", "Queen", std::nullopt, "Rock", "Slow"},
        {"Three", "Queen   ", "", "Pop", "Fast"},
        {"Four", "queen", "Live", "Rock", "Fast", false, 3},
        {"Five", "O'Brien \"Live\"", "   ", "Folk", std::nullopt},
        {"Six", std::nullopt, "Live", "Rock", "Fast"},
        {"Seven", "Cream", "Live", "Rock", "Fast"},
    });
    struct Case {
        const char* what;
        SongFilter filter;
        QStringList titles;  // by title
    };
    // Titles are listed alphabetically because each cursor is put in title order; a change to the
    // songs above has to be carried into these lists. Four is inactive and still appears without a
    // filter, since the filter does not look at that flag.
    const Case cases[] = {
        {"no filter", {}, {"Five", "Four", "One", "Seven", "Six", "Three", "Two"}},
        {"an artist, trailing blanks not counting, case counting", filterOf({{SongField::Artist, "Queen"}}),
         {"One", "Three", "Two"}},
        {"artist and style", filterOf({{SongField::Artist, "Queen"}, {SongField::Style, "Rock"}}), {"One", "Two"}},
        {"songs without an album", filterOf({{SongField::Album, ""}}), {"Five", "Three", "Two"}},
        {"songs without an artist", filterOf({{SongField::Artist, ""}}), {"Six"}},
        {"quotes in the value", filterOf({{SongField::Artist, "O'Brien \"Live\""}}), {"Five"}},
        {"SQL in the value is a value", filterOf({{SongField::Artist, "x' OR '1'='1"}}), {}},
        {"all four", filterOf({{SongField::Artist, "Queen"}, {SongField::Album, "Live"}, {SongField::Style, "Rock"},
                               {SongField::Tempo, "Fast"}}),
         {"One"}},
        {"an empty tempo", filterOf({{SongField::Tempo, ""}}), {"Five"}},
    };
    gw::Workspace ws(QStringLiteral("picker"));
    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"));
    ASSERT_NE(songs, nullptr);
    ASSERT_TRUE(songs->setOrder(QStringLiteral("songtitle")));
    // Checked once before the loop, so a query that is not registered shows up as such and not as
    // a failed select in the first case.
    ASSERT_NE(gw::findQuery(QString::fromLatin1(gw::kSongsMatchingFilterQuery)), nullptr);
    for (const Case& c : cases) {
        // Setting a filter replaces the one from the case before.
        songs->setFilter(c.filter.predicate(*songs));
        QStringList shown;
        for (int i = 0; i < songs->visibleCount(); ++i)
            shown << songs->visibleRow(i).value(QStringLiteral("songtitle")).toString();
        EXPECT_EQ(shown, c.titles) << c.what << " (cursor filter)";
        // The row form of the test agrees.
        QStringList byRow;
        // The filter has to be lifted first. Otherwise the row test would see only songs the
        // predicate had already passed and could not reveal one that it wrongly dropped.
        songs->setFilter({});
        for (int i = 0; i < songs->visibleCount(); ++i)
            if (c.filter.matches(songs->visibleRow(i)))
                byRow << songs->visibleRow(i).value(QStringLiteral("songtitle")).toString();
        EXPECT_EQ(byRow, c.titles) << c.what << " (row test)";

        // Each case selects into the same cursor name, so the pointer is fetched again after the
        // select and not kept across cases.
        ASSERT_TRUE(gw::safeselect(ws, QString::fromLatin1(gw::kSongsMatchingFilterQuery), c.filter.queryparameters(),
                                   QStringLiteral("curMatching")));
        gw::Cursor* matching = ws.cursor(QStringLiteral("curMatching"));
        // The query leaves the order to its cursor.
        if (!matching->tags().contains(QStringLiteral("songtitle"))) {
            // The order is chosen by tag name, so the tag has to exist before it can be set; it is
            // added only where the result lacks it.
            ASSERT_TRUE(matching->addTag(QStringLiteral("songtitle"), {QStringLiteral("songtitle")}));
        }
        ASSERT_TRUE(matching->setOrder(QStringLiteral("songtitle")));
        QStringList queried;
        for (int i = 0; i < matching->visibleCount(); ++i)
            queried << matching->visibleRow(i).value(QStringLiteral("songtitle")).toString();
        EXPECT_EQ(queried, c.titles) << c.what << " (query)";
    }
    // The query's parameters name every field, tested or not.
    const QVariantMap params = filterOf({{SongField::Style, "Rock"}}).queryparameters();
    // Each of the four fields has a value and a switch, which makes eight parameters. The switch
    // is what separates a field not tested from one tested for emptiness, as both carry an empty
    // string.
    EXPECT_EQ(params.value("style_on"), 1);
    EXPECT_EQ(params.value("style"), "Rock");
    EXPECT_EQ(params.value("artist_on"), 0);
    EXPECT_EQ(params.value("artist"), "");
    EXPECT_EQ(params.size(), 8);
}

// The predicate is made from a cursor over another table and then set on the songs.
TEST_F(SongFilterData, ACursorWithoutTheTestedFieldShowsNoSong)
{
    addSongs({{"One", "Queen", "Live", "Rock", "Fast"}});
    gw::Workspace ws(QStringLiteral("acts"));
    // Despite the variable's name this is the table of running orders, used here as a cursor that
    // lacks the album field.
    gw::Cursor* acts = ws.openTable(QStringLiteral("tblSetSongs"));
    ASSERT_NE(acts, nullptr);
    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"));
    ASSERT_NE(songs, nullptr);
    songs->setFilter(filterOf({{SongField::Album, ""}}).predicate(*acts));
    EXPECT_EQ(songs->visibleCount(), 0);
    // A filter without criteria looks up no field, so the cursor it was made from does not matter
    // and the song stays visible.
    songs->setFilter(SongFilter().predicate(*acts));
    EXPECT_EQ(songs->visibleCount(), 1);
}

TEST_F(SongFilterData, ASongChangedAfterTheFilterWasMadeIsTestedWithItsNewValue)
{
    addSongs({{"One", "Queen", "Live", "Rock", "Fast"}, {"Two", "Queen", "Live", "Rock", "Fast"}});
    gw::Workspace ws(QStringLiteral("picker"));
    gw::Cursor* songs = ws.openTable(QStringLiteral("tblSongs"));
    ASSERT_NE(songs, nullptr);
    // With buffering on, the change below stays in the cursor and is not written to the store.
    // That makes the test one of the buffered value.
    songs->setBufferMode(5);
    songs->setOrder(QStringLiteral("songtitle"));
    songs->setFilter(filterOf({{SongField::Artist, "Queen"}}).predicate(*songs));
    ASSERT_EQ(songs->visibleCount(), 2);
    // In title order the first row is One, so this is the song that changes artist.
    songs->first();
    ASSERT_TRUE(songs->setValue(QStringLiteral("artist"), QStringLiteral("Cream")));
    // The next refill tests the buffered value.
    songs->setFilter(filterOf({{SongField::Artist, "Queen"}}).predicate(*songs));
    // One now has the artist Cream and drops out, although the store still has Queen for it; Two
    // is left.
    ASSERT_EQ(songs->visibleCount(), 1);
    EXPECT_EQ(songs->visibleRow(0).value(QStringLiteral("songtitle")), "Two");
}
