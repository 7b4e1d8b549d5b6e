// Every named query of the catalogue on both engines: a small library with the awkward values a
// real one holds (empty and unknown texts, dates left empty, upper and lower case, ties, rows that
// point at nothing) is made on the engine under test and on the other one, each query runs on both
// with typical values of its parameters, and both must answer the same rows, in the same order
// where the query orders them.

#include "backendfixture.h"
#include "storetest.h"

#include "store/queries.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QVariantMap>

#include <algorithm>
#include <map>
#include <set>

using namespace gw;
using storetest::BackendTest;

namespace {

// Fixture rows, each written as a statement with bound values (null QVariant: NULL).
struct FixtureRow {
    const char* insert;
    QVariantList values;
};

const QVariant null;

std::vector<FixtureRow> fixtureRows()
{
    const char* act = "INSERT INTO tblAct (act_pk, act_nme, rpt_nme) VALUES (?, ?, ?)";
    const char* song = "INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, "
                       "isactive, album, releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg, "
                       "lyrics_txt, tab_txt) VALUES (?, ?, ?, '03:30', 'G', ?, ?, ?, ?, ?, ?, '', '', ?, ?, 0, 0, ?, ?)";
    const char* set = "INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg, set_txt, media_val) "
                      "VALUES (?, ?, ?, ?, ?, ?, '')";
    const char* entry = "INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, ?, ?, ?)";
    const char* file = "INSERT INTO tblAttach (fksongid, attach_txt) VALUES (?, ?)";
    return {
        {act, {1, "The Reelers", "Standard"}},
        {act, {2, "banjo night", ""}},
        {act, {3, null, null}},
        {act, {4, "Zydeco Five", "Big"}},
        // songs: key, title, artist, style, tempo, notes, active, album, year, act, favourite, lyrics, tab
        {song, {1, "Amazing Grace", "Traditional", "Hymn", "Slow", "Start soft", 1, "Hymns", "1779", 0, 1, "Amazing", "G C G"}},
        {song, {2, "apple blossom", "traditional", "Reel", "Fast", null, 1, null, null, 1, 0, null, null}},
        {song, {3, null, null, null, null, null, 0, null, null, 0, 0, null, null}},
        {song, {4, "Banish Misfortune", "Traditional ", "Jig", "Medium", "", 0, "Jigs", "1999", 2, 0, "", ""}},
        {song, {5, "Amazing Grace", "Judy C", "Hymn", "Slow", "Her version", 1, "Colours", "1970", 1, 1, "la", ""}},
        {song, {6, "Zebra Reel", "", "Reel", "Fast", "", 1, "", "", 4, 0, "", ""}},
        {song, {7, "Cooley's", "Joe C", "Reel", "Fast", "", 1, "Jigs", "1999", 0, 0, "", ""}},
        {song, {8, "Never Played", null, "Reel", "Slow", "", 1, "Jigs", null, 1, 0, "", ""}},
        {song, {9, "Never Played", "Zed", "Reel", "Slow", "", 0, "Zeds", "2001", 0, 0, "", ""}},
        // set lists: key, description, date (NULL: none), act, favourite, notes
        {set, {1, "Spring fair", "2026-03-05", 1, 1, "bring the fiddle"}},
        {set, {2, "Pub night", "2026-01-10", 2, 0, ""}},
        {set, {3, null, null, 0, 0, null}},
        {set, {4, "New Year", "2025-12-31", 1, 0, ""}},
        {set, {5, "afternoon tea", "2026-03-05", 3, 1, ""}},
        {set, {6, "Lost act", "2026-02-14", 9, 0, ""}},
        {set, {7, "Undated", null, 1, 0, ""}},
        // running orders: key, set list, song, position
        {entry, {1, 1, 1, 1}},
        {entry, {2, 1, 2, 2}},
        {entry, {3, 1, 5, 3}},
        {entry, {4, 2, 2, 1}},
        {entry, {5, 2, 4, 2}},
        {entry, {6, 2, 99, 3}},
        {entry, {7, 3, 1, 1}},
        {entry, {8, 4, 1, 1}},
        {entry, {9, 4, 7, 2}},
        {entry, {10, 5, 3, 1}},
        {entry, {11, 6, 1, 1}},
        {entry, {12, 7, 6, 1}},
        {entry, {13, 1, 7, 3}},
        {entry, {14, 7, 1, 2}},
        // linked files
        {file, {1, "/music/grace.mp3"}},
        {file, {1, "/music/grace-live.mp3"}},
        {file, {2, "/music/apple.pdf"}},
        {file, {99, "/music/nothing.pdf"}},
    };
}

void fillFixture()
{
    for (const FixtureRow& row : fixtureRows()) {
        QSqlQuery q(database());
        ASSERT_TRUE(q.prepare(QString::fromLatin1(row.insert))) << q.lastError().text();
        for (const QVariant& v : row.values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << row.insert << ": " << q.lastError().text();
    }
}

// Typical values of the catalogue's parameters, by name.
const QVariantMap& typicalValues()
{
    static const QVariantMap values = {
        {"act", 1},           {"upcoming", 0},         {"today", "2026-02-01"}, {"favorites", 0},
        {"set", 1},           {"song", 1},             {"artist_on", 0},        {"artist", ""},
        {"album_on", 0},      {"album", ""},           {"style_on", 0},         {"style", ""},
        {"tempo_on", 0},      {"tempo", ""},           {"from", ""},            {"through", "2026-12-31"},
        {"act_on", 0},        {"sort", 1},             {"include", 3},          {"threshold", 1},
    };
    return values;
}

// The queries that write or read the song list's staging table: the song list tests run them on
// both engines (tests/store/songliststorage_test.cpp).
const std::set<QString>& songListStaging()
{
    static const std::set<QString> names = {"songlist_stage_drop", "songlist_stage_create", "songlist_stage_add",
                                            "songlist_stage_rows", "songlist_insert"};
    return names;
}

// Further values each query is run with, beside the typical ones alone.
const std::multimap<QString, QVariantMap>& variations()
{
    static const std::multimap<QString, QVariantMap> cases = {
        {"setlists_browse", {{"act", 0}}},
        {"setlists_browse", {{"act", 0}, {"upcoming", 1}}},
        {"setlists_browse", {{"act", 0}, {"favorites", 1}}},
        {"songs_list", {{"act", 0}}},
        {"findset_setlists", {{"act", 0}}},
        {"findset_setsongs", {{"set", 2}}},
        {"songs_matching_filter", {{"artist_on", 1}, {"artist", "Traditional"}}},
        {"songs_matching_filter", {{"artist_on", 1}, {"artist", ""}, {"album_on", 1}, {"album", ""}}},
        {"songs_matching_filter", {{"style_on", 1}, {"style", "Reel"}, {"tempo_on", 1}, {"tempo", "Fast"}}},
        {"songdetails_setlists", {{"song", 2}}},
        {"songdetails_print_lyrics", {{"song", 3}}},
        {"setmedia_attach", {{"set", 2}}},
        {"printset_act_layout", {{"set", 6}}},
        {"printset_rows", {{"set", 2}}},
        {"report_setlists", {{"sort", 2}}},
        {"report_setlists", {{"sort", 2}, {"act_on", 1}, {"act", 1}}},
        {"report_setlists", {{"from", "2026-01-01"}, {"through", "2026-03-05"}}},
        {"report_setlists", {{"act_on", 1}, {"act", 0}}},
        {"report_songs", {{"sort", 2}}},
        {"report_songs", {{"sort", 3}}},
        {"report_songs", {{"sort", 4}, {"include", 1}}},
        {"report_songs", {{"sort", 5}, {"include", 2}}},
        {"report_songs", {{"act_on", 1}, {"act", 1}}},
        {"report_perfcount", {{"sort", 2}}},
        {"report_perfcount", {{"sort", 3}, {"threshold", 2}}},
        {"report_perfcount", {{"from", "2026-01-01"}, {"act_on", 1}, {"act", 1}}},
        {"report_notperformed", {{"sort", 2}}},
        {"report_notperformed", {{"sort", 3}}},
        {"report_notperformed", {{"sort", 4}, {"from", "2026-01-01"}}},
        {"song_texts", {{"song", 2}}},
    };
    return cases;
}

struct QueryCase {
    QString query;
    QVariantMap values;
    QString label() const
    {
        QStringList parts;
        for (auto it = values.begin(); it != values.end(); ++it)
            parts.append(it.key() + u'=' + it.value().toString());
        return query + u'(' + parts.join(QStringLiteral(", ")) + u')';
    }
};

std::vector<QueryCase> everyCase()
{
    std::vector<QueryCase> cases;
    for (const QString& name : queryNames()) {
        if (songListStaging().count(name))
            continue;
        cases.push_back({name, {}});
        auto [from, to] = variations().equal_range(name);
        for (auto it = from; it != to; ++it)
            cases.push_back({name, it->second});
    }
    return cases;
}

// The rows a query answered, every value tagged with its kind (a number, a text, NULL), and the
// names of its columns as the engine spells them (a server folds a name written without quotes
// to lower case, and a caller reads the columns by name).
struct Answer {
    bool ok = false;
    QString error;
    QStringList columns;
    std::vector<QStringList> rows;
};

QString tagged(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long: return QStringLiteral("number ") + QString::number(v.toLongLong());
    case QMetaType::Double: return QStringLiteral("number ") + QString::number(v.toDouble());
    case QMetaType::QString: return u'\'' + v.toString() + u'\'';
    default: return QString::fromLatin1(v.typeName()) + u' ' + v.toString();
    }
}

// True when the query's own text, outside any parentheses, orders its rows.
bool ordersItsRows(const QString& sql)
{
    QString outer;
    int depth = 0;
    for (const QChar c : sql) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0)
            outer += c;
    }
    return outer.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive);
}

Answer run(const QueryCase& c)
{
    Answer a;
    const QueryDef* def = findQuery(c.query);
    if (!def) {
        a.error = QStringLiteral("no such query");
        return a;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(def->sql)) {
        a.error = q.lastError().text();
        return a;
    }
    static const QRegularExpression parameter(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    std::set<QString> bound;
    for (const QRegularExpressionMatch& m : parameter.globalMatch(def->sql)) {
        const QString name = m.captured(1);
        if (!bound.insert(name).second)
            continue;
        const QVariant value = c.values.contains(name) ? c.values.value(name) : typicalValues().value(name);
        if (!value.isValid()) {
            a.error = QStringLiteral("no typical value for the parameter :") + name;
            return a;
        }
        q.bindValue(u':' + name, value);
    }
    if (!q.exec()) {
        a.error = q.lastError().text();
        return a;
    }
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        a.columns.append(record.fieldName(i));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row.append(tagged(q.value(i)));
        a.rows.push_back(row);
    }
    if (q.lastError().type() != QSqlError::NoError) {
        a.error = q.lastError().text();
        return a;
    }
    if (!ordersItsRows(def->sql))
        std::sort(a.rows.begin(), a.rows.end());
    a.ok = true;
    return a;
}

std::string shown(const std::vector<QStringList>& rows)
{
    std::string out;
    for (const QStringList& r : rows)
        out += "    " + r.join(QStringLiteral(" | ")).toStdString() + "\n";
    return out;
}

std::vector<Answer> runEveryCase(const std::vector<QueryCase>& cases)
{
    std::vector<Answer> answers;
    for (const QueryCase& c : cases)
        answers.push_back(run(c));
    return answers;
}

class NamedQueries : public BackendTest {
protected:
    // Closes the engine under test and opens a new library on the other engine, with the schema.
    void openTheOtherEngine()
    {
        closeDatabase();
        QString error;
        if (onServer()) {
            other.makeFolders();
            ASSERT_TRUE(openDatabase(databasePath(), &error)) << error;
        } else {
            gwtest::PgServer* server = gwtest::PgServer::shared(&error);
            ASSERT_NE(server, nullptr) << error;
            const QString name = server->createDatabase(&error);
            ASSERT_FALSE(name.isEmpty()) << error;
            DatabaseSetting setting;
            ASSERT_TRUE(parseDatabaseSetting(server->uri(name), &setting, &error)) << error;
            ASSERT_TRUE(openServerDatabase(setting, QString(), &error)) << error;
        }
        ASSERT_TRUE(ensureSchema(&error)) << error;
    }

    gwtest::WorkFolder other;
};

} // namespace

TEST_P(NamedQueries, EveryQueryHasTypicalValuesForItsParameters)
{
    for (const QueryCase& c : everyCase()) {
        const Answer a = run(c);
        EXPECT_FALSE(a.error.startsWith(QLatin1String("no typical value"))) << c.label() << ": " << a.error;
    }
}

TEST_P(NamedQueries, BothEnginesAnswerTheSameRowsInTheSameOrder)
{
    const std::vector<QueryCase> cases = everyCase();
    ASSERT_NO_FATAL_FAILURE(fillFixture());
    const std::vector<Answer> here = runEveryCase(cases);
    ASSERT_NO_FATAL_FAILURE(openTheOtherEngine());
    ASSERT_NO_FATAL_FAILURE(fillFixture());
    const std::vector<Answer> there = runEveryCase(cases);

    const char* hereName = onServer() ? "PostgreSQL" : "SQLite";
    const char* thereName = onServer() ? "SQLite" : "PostgreSQL";
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString label = cases[i].label();
        EXPECT_TRUE(here[i].ok) << label << " on " << hereName << ": " << here[i].error;
        EXPECT_TRUE(there[i].ok) << label << " on " << thereName << ": " << there[i].error;
        if (!here[i].ok || !there[i].ok)
            continue;
        EXPECT_EQ(here[i].columns, there[i].columns) << label;
        EXPECT_EQ(here[i].rows, there[i].rows) << label << "\n  " << hereName << ":\n"
                                               << shown(here[i].rows) << "  " << thereName << ":\n"
                                               << shown(there[i].rows);
    }
}

// The fixture reaches the rows the queries are meant to tell apart: without them an agreement
// of the two engines would prove little.
TEST_P(NamedQueries, TheFixtureGivesEveryReadingQueryRows)
{
    ASSERT_NO_FATAL_FAILURE(fillFixture());
    for (const QString& name : queryNames()) {
        if (songListStaging().count(name))
            continue;
        const Answer a = run({name, {}});
        EXPECT_TRUE(a.ok) << name << ": " << a.error;
        EXPECT_FALSE(a.rows.empty()) << name << " answers no row on the fixture";
    }
}

GW_ON_BOTH_BACKENDS(NamedQueries);
