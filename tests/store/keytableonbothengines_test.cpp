// The key counter table and the song texts on both engines: a counter table that lost its unique
// index or went missing is rebuilt and hands out keys after the highest one again; the long texts
// of a song are read by key.

#include "backendfixture.h"
#include "storetest.h"

#include "store/keys/nextkeys.h"
#include "store/songtexts.h"

using namespace gw;
using storetest::BackendTest;

namespace {

void run(const QString& statement, const QVariantList& values = {})
{
    QSqlQuery q(database());
    if (values.isEmpty()) {
        // A server prepares no change of the schema: such a statement runs as it is.
        ASSERT_TRUE(q.exec(statement)) << statement << ": " << q.lastError().text();
        return;
    }
    ASSERT_TRUE(q.prepare(statement)) << statement << ": " << q.lastError().text();
    for (const QVariant& v : values)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << statement << ": " << q.lastError().text();
}

long long count(const QString& statement)
{
    QSqlQuery q(database());
    EXPECT_TRUE(q.exec(statement) && q.next()) << statement << ": " << q.lastError().text();
    return q.value(0).toLongLong();
}

bool counterIndexed()
{
    QSqlQuery q(database());
    EXPECT_TRUE(q.prepare(dialectOf().indexesSql())) << q.lastError().text();
    q.addBindValue(NextKeys::tableName());
    EXPECT_TRUE(q.exec()) << q.lastError().text();
    while (q.next()) {
        if (q.value(0).toString().compare(NextKeys::indexName(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

using KeyTable = BackendTest;

} // namespace

TEST_P(KeyTable, ALostIndexIsRebuiltAndTheNextKeyFollowsTheHighestOfADoubledCounter)
{
    // A library whose counter table lost its index, and meanwhile a counter got a second row.
    run(QStringLiteral("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 5)"));
    run(QStringLiteral("DROP INDEX ctable"));
    run(QStringLiteral("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLSONGS', 9)"));
    run(QStringLiteral("INSERT INTO tblNextKeys (cTable, iLastKey) VALUES ('TBLACT', 3)"));

    NextKeys keys(database());
    const KeyDraw lost = keys.draw(QStringLiteral("TBLSONGS"), 1);
    EXPECT_TRUE(lost.indexMissing);
    EXPECT_EQ(lost.first, 0);
    ASSERT_TRUE(keys.rebuildIndex().ok()) << keys.rebuildIndex().error;
    EXPECT_TRUE(counterIndexed());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tblNextKeys WHERE cTable = 'TBLSONGS'")), 1);

    const KeyDraw next = keys.draw(QStringLiteral("TBLSONGS"), 2);
    ASSERT_TRUE(next.result.ok()) << next.result.error;
    EXPECT_FALSE(next.indexMissing);
    EXPECT_EQ(next.first, 10);
    EXPECT_EQ(keys.lastKey(QStringLiteral("TBLSONGS")), 11);
    EXPECT_EQ(keys.lastKey(QStringLiteral("TBLACT")), 3);
    EXPECT_EQ(keys.lastKey(QStringLiteral("TBLNONE")), std::nullopt);
}

TEST_P(KeyTable, AMissingCounterTableIsMadeAgainAndCountsFromOne)
{
    run(QStringLiteral("DROP TABLE tblNextKeys"));
    NextKeys keys(database());
    KeyDraw d = keys.draw(QStringLiteral("TBLSONGS"), 3);
    if (d.indexMissing) {
        ASSERT_TRUE(keys.rebuildIndex().ok());
        d = keys.draw(QStringLiteral("TBLSONGS"), 3);
    }
    ASSERT_TRUE(d.result.ok()) << d.result.error;
    EXPECT_EQ(d.first, 1);
    EXPECT_EQ(keys.lastKey(QStringLiteral("TBLSONGS")), 3);
    EXPECT_TRUE(counterIndexed());
}

struct TextsCase {
    const char* name;
    QVariant notes, lyrics, tab;
    SongTexts expected;
};

class SongTextsRead : public BackendTest {};

TEST_P(SongTextsRead, GiveTheLongTextsOfTheSongByKey)
{
    const std::vector<TextsCase> cases = {
        {"every_text", "Count in \"two\",\r\nthen go", QString::fromUtf8("Verse \u00e9\nChorus"), "G C D",
         {"Count in \"two\",\r\nthen go", QString::fromUtf8("Verse \u00e9\nChorus"), "G C D"}},
        {"null_texts_read_as_empty", QVariant(), QVariant(), QVariant(), {"", "", ""}},
        {"a_long_text", QString(200000, u'x'), "", "", {QString(200000, u'x'), "", ""}},
    };
    qint64 key = 0;
    for (const TextsCase& c : cases) {
        run(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, notes, lyrics_txt, tab_txt) VALUES (?, ?, ?, ?, ?)"),
            {++key, QString::fromLatin1(c.name), c.notes, c.lyrics, c.tab});
    }
    key = 0;
    for (const TextsCase& c : cases) {
        SongTexts texts;
        QString error;
        ASSERT_TRUE(readSongTexts(++key, &texts, &error)) << c.name << ": " << error;
        EXPECT_EQ(texts.notes, c.expected.notes) << c.name;
        EXPECT_EQ(texts.lyrics_txt, c.expected.lyrics_txt) << c.name;
        EXPECT_EQ(texts.tab_txt, c.expected.tab_txt) << c.name;
    }
    SongTexts none{"stale", "stale", "stale"};
    EXPECT_TRUE(readSongTexts(999, &none));
    EXPECT_TRUE(none.notes.isEmpty() && none.lyrics_txt.isEmpty() && none.tab_txt.isEmpty());
}

GW_ON_BOTH_BACKENDS(KeyTable);
GW_ON_BOTH_BACKENDS(SongTextsRead);
