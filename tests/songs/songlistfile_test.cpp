// The song list file without windows: the reader of comma-delimited text, the encodings, the
// staging of a file, the insert of the staged rows and the export, as tables of cases.

#include "songstest.h"

#include "songs/csvparser.h"
#include "songs/songlistexport.h"
#include "songs/songlistimport.h"
#include "store/connection/database.h"
#include "store/keys/newid.h"
#include "store/songliststorage.h"
#include "store/engine/transaction.h"

#include <QFile>
#include <QSqlQuery>

using namespace gw;
using namespace songstest;

namespace {

// One text and what it reads as. The two lists run in parallel: lines holds, for each record, the
// line of the text on which it starts, counted from 1.
struct ReadCase {
    const char* name;
    QString text;
    QList<QStringList> records;
    QList<int> lines;
};

class CsvReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvReading, GivesTheValuesOfEveryRecordAndItsLine)
{
    const ReadCase& c = GetParam();
    CsvReader reader(c.text);
    CsvRecord record;
    QList<QStringList> records;
    QList<int> lines;
    // The same record is filled again on each round, so its values and line are copied out before
    // the next call.
    while (reader.next(&record)) {
        records.append(record.values);
        lines.append(record.line);
    }
    // next() returns false at the end of the text and on a problem alike. Without this check a
    // reading that broke off early could pass for a complete one.
    EXPECT_EQ(reader.problem(), CsvReader::Problem::None);
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReading,
    ::testing::Values(
        ReadCase{"plain", "1,\"Halo\",\"Beyonce\"\r\n", {{"1", "Halo", "Beyonce"}}, {1}},
        ReadCase{"no_line_end_at_the_end", "1,\"A\"\r\n2,\"B\"", {{"1", "A"}, {"2", "B"}}, {1, 2}},
        ReadCase{"lone_lf_and_lone_cr", "1,a\n2,b\r3,c", {{"1", "a"}, {"2", "b"}, {"3", "c"}}, {1, 2, 3}},
        ReadCase{"doubled_quotes", "\"say \"\"hi\"\"\",x\r\n", {{"say \"hi\"", "x"}}, {1}},
        ReadCase{"comma_inside_quotes", "\"Crosby, Stills\",y\r\n", {{"Crosby, Stills", "y"}}, {1}},
        ReadCase{"line_breaks_inside_quotes_keep_the_count", "1,\"verse\r\nchorus\nbridge\"\r\n2,x\r\n",
                 {{"1", "verse\r\nchorus\nbridge"}, {"2", "x"}}, {1, 4}},
        ReadCase{"empty_values_and_trailing_comma", "1,,\"\",\r\n", {{"1", "", "", ""}}, {1}},
        ReadCase{"blank_lines_are_passed_over", "\r\n1,a\r\n\r\n\r\n2,b\r\n\r\n", {{"1", "a"}, {"2", "b"}}, {2, 5}},
        ReadCase{"empty_text", "", {}, {}},
        ReadCase{"text_after_a_closing_quote_is_kept", "\"ab\"cd,e\r\n", {{"abcd", "e"}}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text the reader must refuse, with the kind of problem and the line it is reported for, counted
// from 1.
struct ProblemCase {
    const char* name;
    QString text;
    CsvReader::Problem problem;
    int line;
};

class CsvProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(CsvProblems, StopTheReadingAndNameTheLine)
{
    const ProblemCase& c = GetParam();
    CsvReader reader(c.text);
    CsvRecord record;
    // The body is empty because only the state after the last call matters. Records before the bad
    // line are still handed out one by one, so a caller that must not keep half a file has to
    // check problem() once the loop ends.
    while (reader.next(&record)) {
    }
    EXPECT_EQ(reader.problem(), c.problem);
    EXPECT_EQ(reader.problemLine(), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvProblems,
    ::testing::Values(
        ProblemCase{"unterminated_quote", "1,\"A\"\r\n2,\"B\"\r\n3,\"never closed\r\n4,D\r\n",
                    CsvReader::Problem::UnterminatedQuote, 3},
        ProblemCase{"nul_unquoted", "1,a\r\n2,b" + QString(QChar(0)) + "c\r\n", CsvReader::Problem::NulCharacter, 2},
        ProblemCase{"nul_quoted_after_a_break", "1,\"a\r\nb" + QString(QChar(0)) + "\"\r\n",
                    CsvReader::Problem::NulCharacter, 2},
        ProblemCase{"megabyte_value", "1,a\r\n2,b\r\n3,\"" + QString(kCsvMaxValueLength + 1, u'x') + "\"\r\n",
                    CsvReader::Problem::ValueTooLong, 3},
        ProblemCase{"megabyte_unquoted", "1," + QString(kCsvMaxValueLength + 1, u'x') + "\r\n",
                    CsvReader::Problem::ValueTooLong, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit is inclusive: this value has exactly kCsvMaxValueLength characters, while the too long
// cases above have one more and are refused.
TEST(CsvReading, AValueOfExactlyTheLongestLengthIsRead)
{
    CsvReader reader("1,\"" + QString(kCsvMaxValueLength, u'x') + "\"\r\n");
    CsvRecord record;
    ASSERT_TRUE(reader.next(&record));
    EXPECT_EQ(record.values.at(1).size(), kCsvMaxValueLength);
}

// The bytes of a file, the text they must decode to and the name of the encoding that is reported
// through the second argument of decodeSongListText.
struct EncodingCase {
    const char* name;
    QByteArray bytes;
    QString text;
    const char* encoding;
};

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, ComeInAsTheTextTheyHold)
{
    const EncodingCase& c = GetParam();
    QString encoding;
    EXPECT_EQ(decodeSongListText(c.bytes, &encoding), c.text);
    EXPECT_EQ(encoding, QString::fromLatin1(c.encoding));
}

// Bytes that are valid UTF-8 are taken as such, plain ASCII included, and others are read as
// Windows-1252. In "Beyonc\xE9 " the E9 would open a multi-byte sequence but a blank follows, so
// the text falls back. A byte order mark is left out of the text. Some literals are split in two
// because a hex escape swallows every hex digit after it: "\xBF" directly before "Beyonc" would
// take the B and the e as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Encodings,
    ::testing::Values(
        // "Beyoncé – Halo" as each writer stores it.
        EncodingCase{"utf8", "Beyonc\xC3\xA9 \xE2\x80\x93 Halo", QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"), "UTF-8"},
        EncodingCase{"utf8_with_bom", "\xEF\xBB\xBF" "Beyonc\xC3\xA9 \xE2\x80\x93 Halo",
                     QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"), "UTF-8"},
        EncodingCase{"windows_1252", "Beyonc\xE9 \x96 Halo", QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"),
                     "Windows-1252"},
        EncodingCase{"windows_1252_quotes_euro", "\x93" "Caf\xE9" "\x94 \x80" "5 \x85",
                     QString::fromUtf8("\u201cCaf\u00e9\u201d \u20ac5 \u2026"), "Windows-1252"},
        EncodingCase{"plain_ascii", "Halo", "Halo", "UTF-8"},
        EncodingCase{"bom_only", "\xEF\xBB\xBF", "", "UTF-8"},
        // A cut multi-byte sequence at the end is not UTF-8.
        EncodingCase{"truncated_utf8_is_1252", "Caf\xC3", QString::fromUtf8("Caf\u00c3"), "Windows-1252"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value as it stands in the flag column, and whether it counts as set.
struct FlagCase {
    const char* value;
    bool flag;
};

class Flags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(Flags, TIsTrueAndAnythingElseFalse)
{
    EXPECT_EQ(songListFlag(QString::fromLatin1(GetParam().value)), GetParam().flag) << GetParam().value;
}

// Case and surrounding blanks do not matter, and "1" counts as set, but other texts such as "X" do
// not. The cases have no name generator, because an empty value or one with blanks cannot be a
// test name; the failure message carries the value instead.
INSTANTIATE_TEST_SUITE_P(Cases, Flags,
                         ::testing::Values(FlagCase{"T", true}, FlagCase{"t", true}, FlagCase{"TRUE", true},
                                           FlagCase{" T ", true}, FlagCase{"1", true}, FlagCase{"F", false},
                                           FlagCase{"", false}, FlagCase{"0", false}, FlagCase{"X", false},
                                           FlagCase{"FALSE", false}));

// --- With a data folder ---------------------------------------------------------------------

class SongListFile : public SongsTest {
protected:
    // Puts the bytes into the test's own data folder and returns the full path, which the messages
    // under test repeat.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.file(name);
        gwtest::writeAll(path, bytes);
        return path;
    }
    // Stages the file into the fixture's staging table and returns the rows read back from it, so
    // a test sees what was stored there and not what the reader produced.
    std::vector<SongListRow> stage(const QString& path, SongListReadOutcome* outcome = nullptr)
    {
        const SongListReadOutcome out = stageSongListFile(path, staging);
        if (outcome)
            *outcome = out;
        // A caller that passes no outcome expects the reading to succeed, so a failure is reported
        // here. A caller that passes one judges the failure itself.
        EXPECT_TRUE(out.ok || outcome) << out.message.toStdString();
        return staging.rows();
    }
    qint64 songs() { return column("SELECT COUNT(*) FROM tblSongs").value(0).toLongLong(); }

    // Shared by the steps of a test. Staging another file replaces the rows of the one before, and
    // a cancelled store leaves them in place, so the same rows can be stored again.
    SongListStaging staging;
};

// A song with a value in every column, so that a column lost or swapped on the way shows up. The
// notes hold quotes, a comma and a line break, the hard cases for the file format. An odd i gives
// an inactive song. Keep i below 50: i = 1 gives the length 03:11 and the year 1951, but from 50
// on the year becomes 19100 and no longer fits its four characters.
SongListRow fullRow(int i)
{
    SongListRow r;
    r.pksongid = 1000 + i;
    r.songtitle = QString::fromUtf8("Title %1 \u00e9\u2013").arg(i);
    r.artist = QStringLiteral("Artist %1").arg(i);
    r.songlength = QStringLiteral("03:%1").arg(10 + i);
    r.keyof = QStringLiteral("Bb");
    r.style = QStringLiteral("Swing");
    r.tempo = QStringLiteral("Medium");
    r.notes = QStringLiteral("Count in \"two\", then\r\nthe band, slowly");
    r.isactive = i % 2 == 0;
    r.album = QStringLiteral("Album, %1").arg(i);
    r.releaseyr = QStringLiteral("19%1").arg(50 + i);
    r.soloist = QStringLiteral("Sax");
    r.leadvox = QStringLiteral("Ann \"Big\" Lee");
    return r;
}

// Songs stored straight into the file do not move the key counter: it is moved past them, as
// the program's own saves would have done.
void storeRow(const SongListRow& r, int act = 0)
{
    // Done once, while the table is still empty. Drawing 100000 keys puts the counter beyond the
    // keys the tests choose by hand, such as 1001 or 50000, so an import cannot run into them by
    // accident.
    if (column("SELECT COUNT(*) FROM tblSongs").value(0) == "0") {
        ASSERT_GT(newids("tblsongs", 100000), 0);
    }
    // The three flags and the lyrics are given values that differ from those of an imported song.
    // The export test relies on this to show that they are not carried through the file.
    sql("INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, isactive, album, "
        "releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg, lyrics_txt) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, 1, 'la la')",
        {r.pksongid, r.songtitle, r.artist, r.songlength, r.keyof, r.style, r.tempo, r.notes, r.isactive ? 1 : 0,
         r.album, r.releaseyr, r.soloist, r.leadvox, act});
}

// The twelve values after the key, in the order of the file's columns, with the flag as T or F.
// Tests compare whole lists, so a value in the wrong column fails as well as a wrong one.
QStringList fieldsOf(const SongListRow& r)
{
    return {r.songtitle, r.artist, r.songlength, r.keyof, r.style, r.tempo, r.notes, r.isactive ? "T" : "F",
            r.album, r.releaseyr, r.soloist, r.leadvox};
}

TEST_F(SongListFile, AnExportImportsBackWithEveryColumnUnderNewKeys)
{
    // The act is set to 3 here so that the 0 found after the import can only come from the import
    // itself.
    for (int i = 1; i <= 4; ++i)
        storeRow(fullRow(i), 3);
    const QString path = folder.file("songs.csv");
    const SongListWriteOutcome written = writeSongListFile(path);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    EXPECT_EQ(written.rows, 4);

    ASSERT_TRUE(stageSongListFile(path, staging).ok);
    const SongListStoreOutcome stored = storeStagedSongs(staging);
    ASSERT_TRUE(stored.ok) << stored.message.toStdString();
    EXPECT_EQ(songs(), 8);

    // The four originals have the record numbers 1 to 4, so the condition leaves just the imported
    // songs, in the order they were stored.
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("SELECT pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, isactive, album, "
                       "releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg, lyrics_txt "
                       "FROM tblSongs WHERE recno > 4 ORDER BY recno"));
    QSet<qint64> keys;
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(q.next());
        const SongListRow original = fullRow(i);
        keys.insert(q.value(0).toLongLong());
        EXPECT_NE(q.value(0).toLongLong(), original.pksongid);  // not the file's key
        // The keys are drawn as one block and given out in file order: the third song gets
        // firstKey + 2.
        EXPECT_EQ(q.value(0).toLongLong(), stored.firstKey + i - 1);
        QStringList back;
        // Column 8 is the active flag, which the database holds as a number. It is turned into T
        // or F to match fieldsOf.
        for (int c = 1; c <= 12; ++c)
            back << (c == 8 ? (q.value(c).toInt() ? "T" : "F") : q.value(c).toString());
        EXPECT_EQ(back, fieldsOf(original)) << i;
        EXPECT_EQ(q.value(13).toInt(), 0);   // no act
        EXPECT_EQ(q.value(14).toInt(), 0);   // not a favourite
        EXPECT_EQ(q.value(15).toInt(), 0);   // no placeholder
        EXPECT_EQ(q.value(16).toInt(), 0);   // no page break
        EXPECT_TRUE(q.value(17).toString().isEmpty());  // the lyrics are not carried
    }
    EXPECT_EQ(keys.size(), 4);
}

// The file's keys 1 and 2 take no part in deciding what is new: an import does not look for songs
// that are already there. The second round also shows that staging starts afresh, since leftover
// rows would give more than four songs.
TEST_F(SongListFile, TheSameFileTwiceAddsEverySongTwiceUnderNewKeys)
{
    const QString path = write("two.csv", "1,\"A\"\r\n2,\"B\"\r\n");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(stageSongListFile(path, staging).ok);
        ASSERT_TRUE(storeStagedSongs(staging).ok);
    }
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs ORDER BY recno"), QStringList({"A", "B", "A", "B"}));
    EXPECT_EQ(column("SELECT COUNT(DISTINCT pksongid) FROM tblSongs").value(0), "4");
}

TEST_F(SongListFile, AnExportLineHasTheThirteenColumnsQuotedAsTheFileWantsThem)
{
    SongListRow r = fullRow(1);
    r.songtitle = "Halo   ";
    r.isactive = true;
    // The key and the flag stand without quotes, the texts are quoted, and a quote inside a text
    // is doubled. The blanks after "Halo" are cut on the way out.
    EXPECT_EQ(songListLine(r),
              QString::fromUtf8("1001,\"Halo\",\"Artist 1\",\"03:11\",\"Bb\",\"Swing\",\"Medium\","
                                "\"Count in \"\"two\"\", then\r\nthe band, slowly\",T,\"Album, 1\",\"1951\",\"Sax\","
                                "\"Ann \"\"Big\"\" Lee\""));
    r.isactive = false;
    // A year marked as a number is written without quotes, 1951 in place of "1951".
    r.releaseyrIsNumber = true;
    EXPECT_TRUE(songListLine(r).contains(",F,\"Album, 1\",1951,\"Sax\","));
}

TEST_F(SongListFile, TheExportIsInStoredOrderEndedByCrLfWithoutAHeader)
{
    SongListRow a = fullRow(1), b = fullRow(2);
    // The song stored first gets the higher key, 9 against 2, so an export sorted by key would
    // fail here.
    a.pksongid = 9;
    // The notes from fullRow hold a CRLF of their own, which would spoil the count of line ends
    // below.
    a.notes.clear();
    b.pksongid = 2;
    b.notes.clear();
    storeRow(a);
    storeRow(b);
    const QString path = folder.file("order.csv");
    ASSERT_TRUE(writeSongListFile(path).ok);
    const QByteArray bytes = gwtest::readAll(path);
    EXPECT_TRUE(bytes.startsWith("9,\""));
    EXPECT_TRUE(bytes.contains("\r\n2,\""));
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST_F(SongListFile, AnEmptyLibraryExportsAnEmptyFile)
{
    // The file exists beforehand, so the test tells an emptied file from one that was left alone
    // or removed.
    const QString path = write("empty.csv", "old contents");
    const SongListWriteOutcome out = writeSongListFile(path);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.rows, 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(gwtest::readAll(path), QByteArray());
}

TEST_F(SongListFile, ACancelledExportLeavesTheOldFileAsItWas)
{
    // The first song goes in before the transaction opens, so that storeRow draws its block of
    // keys outside it. Its key of 50000 stays clear of the keys 2 to 12000 given in the loop.
    SongListRow first = fullRow(0);
    first.pksongid = 50000;
    storeRow(first);
    Transaction tx;
    for (int i = 1; i < 12000; ++i) {
        // The remainder keeps the number within 0 to 8, where the length and the year have their
        // normal widths. The key is then set separately, as these rows would otherwise share nine
        // keys.
        SongListRow r = fullRow(i % 9);
        r.pksongid = i + 1;
        storeRow(r);
    }
    ASSERT_TRUE(tx.commit());
    const QString path = write("keep.csv", "old contents");
    // The export is told to stop once 5000 or more of the 12000 songs are reported, when it is
    // under way but not finished. The old contents must survive although rows were already being
    // written.
    const SongListWriteOutcome out = writeSongListFile(path, [](qint64 done) { return done < 5000; });
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(gwtest::readAll(path), QByteArray("old contents"));
}

TEST_F(SongListFile, ExportToAFolderThatDoesNotExistFailsWithTheReason)
{
    // The export does not create missing folders. The test fixes the message up to the colon and
    // leaves the wording of the reason open.
    const QString path = folder.file("no/such/folder/songs.csv");
    const SongListWriteOutcome out = writeSongListFile(path);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith("The Song List could not be written to " + path + ": "))
        << out.message.toStdString();
}

// A file name as the user types it and the name that is written.
struct ForceCase {
    const char* typed;
    const char* written;
};

class ForcedExtension : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForcedExtension, IsCsv)
{
    EXPECT_EQ(forceCsvExtension(GetParam().typed), QString::fromLatin1(GetParam().written));
}

// Only the last extension is replaced, so "my.songs.CSV" keeps its first dot. A dot in a folder
// name is not taken for an extension: "/tmp/v1.2/songs" gets .csv added at the end.
INSTANTIATE_TEST_SUITE_P(Cases, ForcedExtension,
                         ::testing::Values(ForceCase{"/tmp/songs", "/tmp/songs.csv"},
                                           ForceCase{"/tmp/songs.txt", "/tmp/songs.csv"},
                                           ForceCase{"/tmp/songs.csv", "/tmp/songs.csv"},
                                           ForceCase{"/tmp/my.songs.CSV", "/tmp/my.songs.csv"},
                                           ForceCase{"/tmp/v1.2/songs", "/tmp/v1.2/songs.csv"},
                                           ForceCase{"songs", "songs.csv"}));

// What a line of the file becomes in the staging table.
struct StageCase {
    const char* name;
    QByteArray line;
    QStringList staged;  // key, 12 fields (flag as T/F)
};

// SongListFile is a test fixture already, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base class.
class Staging : public SongListFile, public ::testing::WithParamInterface<StageCase> {};

// The key as text before the twelve fields, thirteen values in all, to match StageCase::staged.
QStringList stagedFields(const SongListRow& r)
{
    return QStringList{QString::number(r.pksongid)} + fieldsOf(r);
}

TEST_P(Staging, CutsToTheWidthsAndFillsByPosition)
{
    const StageCase& c = GetParam();
    const std::vector<SongListRow> rows = stage(write("one.csv", c.line));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(stagedFields(rows[0]), c.staged);
}

// Longer than the columns they go into: 300 characters against the 254 of the notes, and 60
// against the 50 of the title.
const QString k300 = QString(300, u'n');
const QString k60 = QString(60, u't');

// Values are placed by position alone, so a header line becomes a song: "Song ID" is no number and
// gives the key 0, "Length" is cut to five characters and "Active" is not a true flag. Overlong
// values are cut without an error, "19999" to "1999". A short line leaves the remaining fields
// empty and the song inactive, and values after the thirteenth are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Staging,
    ::testing::Values(
        StageCase{"header_line_is_a_song",
                  "Song ID,Title,Artist,Length,Key,Style,Tempo,Notes,Active,Album,Year,Soloist,Lead Vocals\r\n",
                  {"0", "Title", "Artist", "Lengt", "Key", "Style", "Tempo", "Notes", "F", "Album", "Year",
                   "Soloist", "Lead Vocals"}},
        StageCase{"empty_flag_is_inactive", "5,\"A\",\"B\",\"03:00\",\"C\",\"D\",\"E\",\"N\",,\"F\",\"1999\",\"G\",\"H\"\r\n",
                  {"5", "A", "B", "03:00", "C", "D", "E", "N", "F", "F", "1999", "G", "H"}},
        StageCase{"missing_trailing_values_stay_empty", "7,\"Only a title\"\r\n",
                  {"7", "Only a title", "", "", "", "", "", "", "F", "", "", "", ""}},
        StageCase{"notes_cut_at_254", "1,\"A\",,,,,,\"" + k300.toLatin1() + "\",T\r\n",
                  {"1", "A", "", "", "", "", "", QString(254, u'n'), "T", "", "", "", ""}},
        StageCase{"title_cut_at_50_year_at_4", "1,\"" + k60.toLatin1() + "\",,,,,,,T,,\"19999\"\r\n",
                  {"1", QString(50, u't'), "", "", "", "", "", "", "T", "", "1999", "", ""}},
        StageCase{"trailing_blanks_dropped", "1,\"Halo   \",\"Beyonce \"\r\n",
                  {"1", "Halo", "Beyonce", "", "", "", "", "", "F", "", "", "", ""}},
        StageCase{"columns_beyond_the_thirteenth_ignored", "1,a,b,c,d,e,f,g,T,h,i,j,k,3,T,T,T\r\n",
                  {"1", "a", "b", "c", "d", "e", "f", "g", "T", "h", "i", "j", "k"}},
        StageCase{"windows_1252_title", "1,\"Beyonc\xE9 \x96 Halo\",\"Beyonc\xE9\"\r\n",
                  {"1", QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"), QString::fromUtf8("Beyonc\u00e9"), "", "", "",
                   "", "", "F", "", "", "", ""}},
        StageCase{"utf8_with_bom_title", "\xEF\xBB\xBF" "1,\"Beyonc\xC3\xA9 \xE2\x80\x93 Halo\"\r\n",
                  {"1", QString::fromUtf8("Beyonc\u00e9 \u2013 Halo"), "", "", "", "", "", "", "F", "", "", "", ""}},
        StageCase{"quotes_commas_breaks_kept", "1,\"Say \"\"Hi\"\", then\r\nbye\",\"a,b\"\r\n",
                  {"1", "Say \"Hi\", then\r\nbye", "a,b", "", "", "", "", "", "F", "", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The notes mix a lone LF with a CRLF, so the test fails if either side turns one kind of line
// break into the other. They also end in a pair of quotes, which the export doubles to four just
// before the closing one.
TEST_F(SongListFile, QuotesCommasAndLineBreaksRoundTrip)
{
    SongListRow r;
    r.pksongid = 1;
    r.songtitle = "\"Quoted\", with a comma";
    r.artist = "a\r\nb";
    r.notes = "line one\nline two\r\n\"three\", \"\"";
    r.isactive = true;
    storeRow(r);
    const QString path = folder.file("rt.csv");
    ASSERT_TRUE(writeSongListFile(path).ok);
    const std::vector<SongListRow> rows = stage(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].songtitle, r.songtitle);
    EXPECT_EQ(rows[0].artist, r.artist);
    EXPECT_EQ(rows[0].notes, r.notes);
    EXPECT_TRUE(rows[0].isactive);
}

// The bytes of a file that must be refused, the line to be named and the part of the message that
// gives the reason.
struct BadFileCase {
    const char* name;
    QByteArray bytes;
    int line;
    const char* words;
};

class BadFiles : public SongListFile, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFiles, StageNothingAndNameTheLine)
{
    const BadFileCase& c = GetParam();
    // One song is there from the start, so the count at the end shows both that nothing was added
    // and that nothing was lost.
    storeRow(fullRow(1));
    const QString path = write("bad.csv", c.bytes);
    SongListReadOutcome out;
    const std::vector<SongListRow> rows = stage(path, &out);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.badLine, c.line);
    // The path and the reason go in with a single call of arg. Given one after the other, a
    // percent sign with a digit in the path could be taken for a place to fill.
    EXPECT_EQ(out.message, QStringLiteral("Line %1 of the file %2 cannot be imported: %3. Nothing has been imported.")
                               .arg(c.line)
                               .arg(path, QString::fromLatin1(c.words)));
    // The good lines before the bad one are dropped as well, 12000 of them in the first case.
    // Storing the empty staging table afterwards succeeds and adds no song.
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(staging.count(), 0);
    // Nothing can be stored from it either.
    EXPECT_TRUE(storeStagedSongs(staging).ok);
    EXPECT_EQ(songs(), 1);
}

QByteArray goodLines(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += QByteArray::number(i) + ",\"Song " + QByteArray::number(i) + "\",\"A\",\"03:00\",,,,,T,,,,\r\n";
    return out;
}

// The array with the NUL is given its length of 11, because without it the array would end at the
// NUL and the case would test an unclosed quote instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFiles,
    ::testing::Values(
        BadFileCase{"unterminated_quote_after_many_good_lines", goodLines(12000) + "12001,\"never closed,T\r\n",
                    12001, "a value in double quotes that starts there is never closed"},
        BadFileCase{"nul_byte", goodLines(3) + QByteArray("4,\"A\0B\",T\r\n", 11) + goodLines(2), 4,
                    "it holds a NUL character, so the file is not a text file"},
        BadFileCase{"megabyte_value", goodLines(2) + "3,\"" + QByteArray(kCsvMaxValueLength + 10, 'x') + "\"\r\n", 3,
                    "it holds a value longer than 1,048,576 characters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SongListFile, AFileThatCannotBeReadSaysSo)
{
    const QString path = folder.file("missing.csv");
    SongListReadOutcome out;
    stage(path, &out);
    EXPECT_FALSE(out.ok);
    // A bad line of 0 says that no single line is at fault, as lines count from 1.
    EXPECT_EQ(out.badLine, 0);
    EXPECT_TRUE(out.message.startsWith("The file " + path + " could not be read: ")) << out.message.toStdString();
}

TEST_F(SongListFile, ACancelledInsertLeavesTheSongTableAsItWas)
{
    storeRow(fullRow(1));
    ASSERT_TRUE(stageSongListFile(write("big.csv", goodLines(20000)), staging).ok);
    ASSERT_EQ(staging.count(), 20000);
    int asked = 0;
    // The callback is given the number of rows stored so far and stops the insert by returning
    // false. At 15000 of 20000 there are rows that have to be taken back.
    const SongListStoreOutcome out = storeStagedSongs(staging, [&](qint64 done) {
        ++asked;
        return done < 15000;  // Cancel after three chunks are in
    });
    EXPECT_TRUE(out.cancelled);
    EXPECT_FALSE(out.ok);
    EXPECT_GE(asked, 4);
    EXPECT_EQ(songs(), 1);
    // A transaction left open here would draw the following statements into it, among them the
    // second import below.
    EXPECT_FALSE(inTransaction());
    // The keys drawn are gone; the next import takes the next ones.
    ASSERT_TRUE(storeStagedSongs(staging).ok);
    EXPECT_EQ(songs(), 20001);
    // The cancelled run had drawn 20000 keys from firstKey on, and they are not given back. The
    // lowest key of the second import is therefore firstKey + 20000. The condition on recno leaves
    // out the song stored at the start.
    EXPECT_EQ(column("SELECT MIN(pksongid) FROM tblSongs WHERE recno > 1").value(0).toLongLong(),
              out.firstKey + 20000);
}

TEST_F(SongListFile, AnInsertRefusedByTheDatabaseStoresNothing)
{
    // A song already holds the key the second chunk would take.
    storeRow(fullRow(2));
    ASSERT_TRUE(stageSongListFile(write("big.csv", goodLines(8000)), staging).ok);
    // The first key the import will draw. It is read after the first storeRow, since that call
    // moves the counter by 100000 and an earlier reading would be out of date.
    const qint64 next = column("SELECT COALESCE(MAX(iLastKey), 0) FROM tblNextKeys WHERE cTable = 'TBLSONGS'")
                            .value(0)
                            .toLongLong() + 1;
    SongListRow blocker = fullRow(1);
    // The 8000 staged songs take the keys from next to next + 7999, so this one lies within the
    // block. The insert runs into it only after 6000 songs have gone in.
    blocker.pksongid = next + 6000;
    storeRow(blocker);
    const SongListStoreOutcome out = storeStagedSongs(staging);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.cancelled);
    EXPECT_TRUE(out.message.startsWith("The songs could not be stored: ")) << out.message.toStdString();
    EXPECT_TRUE(out.message.endsWith(". Nothing has been imported."));
    // Just the two songs stored by hand are left: the rows inserted before the clash are undone
    // together with the one that failed.
    EXPECT_EQ(songs(), 2);
}

} // namespace
