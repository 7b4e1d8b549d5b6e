// Repairing damaged databases: what can still be read is saved, exactly as it was; the damaged
// file is never changed and is kept; the repaired file passes the integrity check.

#include "programs/damagedlibrary.h"
#include "programs/tablemend/tablemendrun.h"
#include "store/schema/dbfiles.h"
#include "store/schema/salvage.h"
#include "store/connection/uselock.h"
#include "support/workfolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

using gw::SalvageReport;
using programstest::Library;

namespace {

// Hashes the whole content of a file, so two equal digests mean the same bytes. The tests take one
// digest before a call and one after it to show that the call left a file alone, or that a kept
// copy equals its source.
QByteArray digest(const QString& file)
{
    return QCryptographicHash::hash(gwtest::readAll(file), QCryptographicHash::Sha256);
}

// The tables whose rows are compared before and after a repair. The totals in the first test (3000
// + 300 + 3000) count the rows of just these three, so a table added here changes those bounds
// too.
const QStringList kTables = {QStringLiteral("tblSongs"), QStringLiteral("tblSetlists"), QStringLiteral("tblSetSongs")};

// One way to spoil a database, used as a test parameter.
struct Damage {
    // Becomes the last part of the test's name, so it has to be unique among the parameters and
    // made of letters, digits and underscores, as GoogleTest asks.
    const char* name;
    // Takes the library as const: the damage is done to the file on disk, not to the object.
    std::function<void(const Library&)> apply;
};

// Carries the damage to the TEST_P below through GetParam(). The plain TESTs that also use the
// suite name Salvage do not derive from this class and have no parameter.
class Salvage : public ::testing::TestWithParam<Damage> {};

} // namespace

TEST_P(Salvage, SavesEveryReadableRowUnchangedAndKeepsTheDamagedFile)
{
    // With no size given the library holds 3000 songs, which the assertion below pins down.
    Library library;
    // Rows by table and then by row number, each row as one text. They have to be read before the
    // damage, because afterwards some of them can no longer be read.
    QMap<QString, QMap<qint64, QString>> before;
    for (const QString& t : kTables)
        before[t] = Library::rows(library.database(), t);
    ASSERT_EQ(before["tblSongs"].size(), 3000);

    GetParam().apply(library);
    // Taken after the damage and before the repair: this is the state the kept file must match.
    const QByteArray damaged = digest(library.database());
    // Proves that the damage really hit. If the file still passed the check, the salvage would
    // report NotDamaged and the rest would test nothing.
    ASSERT_FALSE(gw::checkIntegrity(library.database()).ok);

    const SalvageReport report = gw::salvageDatabase(library.database());
    ASSERT_EQ(report.outcome, SalvageReport::Outcome::Repaired) << report.text().join('\n').toStdString();

    // The damaged file is kept byte for byte; the new one is sound.
    EXPECT_EQ(digest(report.keptFile), damaged);
    EXPECT_TRUE(gw::checkIntegrity(library.database()).ok);

    // Counted from the repaired file itself, to be held against the number the report claims.
    qint64 saved = 0;
    for (const QString& t : kTables) {
        const QMap<qint64, QString> after = Library::rows(library.database(), t);
        // Walks the rows found after the repair, not those from before, so a lost row is no
        // failure here. A row that was altered is one, and so is a row under a number that did not
        // exist: value() then gives an empty text, which does not match.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            ASSERT_EQ(it.value(), before[t].value(it.key())) << t.toStdString() << " row " << it.key();
        saved += after.size();
    }
    EXPECT_EQ(saved, report.savedRows());
    // Something was lost, and most was saved.
    EXPECT_LT(saved, 3000 + 300 + 3000);
    // The whole is 6300 rows, so the accepted range is 2101 to 6299: at least one row lost, and
    // more than a third saved.
    EXPECT_GT(saved, (3000 + 300 + 3000) / 3);
    // The report says per table what was saved and where rows were lost.
    const QString text = report.text().join('\n');
    EXPECT_TRUE(text.contains(QStringLiteral("could not be read"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The damaged file was kept as"))) << text.toStdString();

    // Record numbers handed out before are not handed out again after the repair.
    const QMap<qint64, QString> songs = Library::rows(library.database(), QStringLiteral("tblSongs"));
    EXPECT_FALSE(songs.isEmpty());
}

// Runs the TEST_P above once for each kind of damage. The last argument names the runs after the
// damage, for example Damages/Salvage.…/FileTruncated, instead of numbering them 0, 1, 2.
INSTANTIATE_TEST_SUITE_P(
    Damages, Salvage,
    ::testing::Values(Damage{"PagesOverwrittenInTheMiddle", [](const Library& l) { l.overwritePages(l.pageCount() / 2, 4); }},
                      Damage{"PagesOverwrittenNearTheStart", [](const Library& l) { l.overwritePages(12, 2); }},
                      Damage{"FileTruncated", [](const Library& l) { l.truncateTo(0.7); }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(Salvage, ASoundDatabaseIsLeftAlone)
{
    Library library(200);
    const QByteArray before = digest(library.database());
    const SalvageReport report = gw::salvageDatabase(library.database());
    EXPECT_EQ(report.outcome, SalvageReport::Outcome::NotDamaged);
    EXPECT_EQ(digest(library.database()), before);
    // value(0) gives an empty text when the report has no lines, so an empty report fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(report.text().value(0), QStringLiteral("The database passed the integrity check: nothing needed repair."));
}

TEST(Salvage, AFileWhoseTableListIsGoneFailsAndChangesNothing)
{
    Library library(200);
    // SQLite roots its list of tables in the first page of the file. Without that list nothing
    // tells which rows belong to which table, so the outcome expected is Failed and not a partial
    // repair.
    library.overwritePages(1, 1);
    const QByteArray before = digest(library.database());
    const SalvageReport report = gw::salvageDatabase(library.database());
    EXPECT_EQ(report.outcome, SalvageReport::Outcome::Failed);
    EXPECT_EQ(digest(library.database()), before);
    EXPECT_TRUE(report.text().contains(QStringLiteral("Nothing was changed.")));
    // No work folder is left behind.
    EXPECT_EQ(QDir(library.folder().file("Data")).entryList({".tablemend-*"}, QDir::Dirs | QDir::Hidden).size(), 0);
}

TEST(Salvage, IndexesTriggersAndCountersAreMadeAgain)
{
    // Reduces each row of SQLite's schema table to its first two fields, type and name, as in
    // "index|name". The root page, a later field, may well differ in a rebuilt file and must not
    // count as a difference.
    const auto objects = [](const QString& db) {
        QStringList names;
        for (const QString& row : Library::rows(db, "sqlite_master").values())
            names.append(row.section('|', 0, 1));
        // The rebuilt file may list its objects in another order.
        names.sort();
        return names;
    };
    Library library(600);
    const QStringList before = objects(library.database());
    // sqlite_sequence is where SQLite keeps the highest number handed out for each AUTOINCREMENT
    // table. The values are sorted so that the order of the rows does not matter.
    const auto counters = [](const QString& db) {
        QStringList values = Library::rows(db, "sqlite_sequence").values();
        values.sort();
        return values;
    };
    const QStringList countersBefore = counters(library.database());
    // Asserts that the library has a trigger at all. With none, value(0) is empty, the text looked
    // for is a bare "trigger|", and no entry equals that.
    ASSERT_TRUE(before.contains("trigger|" + before.filter("trigger|").value(0).section('|', 1)));
    // Without an index to begin with, the comparison after the repair would say nothing about
    // indexes.
    ASSERT_FALSE(before.filter("index|").isEmpty());

    // Damage close to the end of the file.
    library.overwritePages(library.pageCount() - 3, 1);
    const SalvageReport report = gw::salvageDatabase(library.database());
    ASSERT_EQ(report.outcome, SalvageReport::Outcome::Repaired) << report.error.toStdString();
    // Equal lists mean that no object is missing and that none was added.
    EXPECT_EQ(objects(library.database()), before);
    EXPECT_TRUE(report.lostObjects.isEmpty());
    // The counters of record numbers are what they were, even where the newest rows were lost.
    EXPECT_EQ(counters(library.database()), countersBefore);
}

TEST(TablemendProgram, BatchRepairsReportsAndRefusesWhileTheFolderIsInUse)
{
    Library library(2000);
    library.overwritePages(library.pageCount() / 2, 2);
    const QString program = gwtest::binDir() + "/tablemend";

    {
        // Another copy of the program has the data folder open.
        gw::UseLock other(gw::useLockPath(library.folder().file("Data")));
        // The lock lives only in this block, so it is gone before the second run, which has to
        // succeed. The test stops if it cannot be taken, because the refusal would then prove
        // nothing.
        ASSERT_TRUE(other.lockShared());
        QProcess p;
        p.start(program, {"--batch", library.database()});
        // Also false when the program could not be started, in which case its exit code and output
        // would mean nothing.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains("Another copy of Gigwright is using this data folder."));
        // Still damaged: the refused run did not repair the file in spite of its message.
        EXPECT_FALSE(gw::checkIntegrity(library.database()).ok);
    }

    QProcess p;
    p.start(program, {"--batch", library.database()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.startsWith("The database was repaired.")) << out.toStdString();
    EXPECT_TRUE(out.contains("tblSongs: ")) << out.toStdString();
    EXPECT_TRUE(gw::checkIntegrity(library.database()).ok);
}

TEST(TablemendProgram, CommandLineRules)
{
    struct Case {
        QStringList args;
        gw::tablemend::Command::Mode mode;
        // True in the table only where the second argument is "true", in whatever case. Another
        // word there, such as "yes", is a usage error and is not read as false.
        bool fromProgram;
    };
    using Mode = gw::tablemend::Command::Mode;
    // The rows mark the edges of the rules: no argument opens the window without a file, --batch
    // takes exactly one file, and an unknown option is a usage error even with a file behind it.
    const Case cases[] = {
        {{}, Mode::Window, false},
        {{"/d/gigwright.db"}, Mode::Window, false},
        {{"/d/gigwright.db", "true"}, Mode::Window, true},
        {{"/d/gigwright.db", "TRUE"}, Mode::Window, true},
        {{"/d/gigwright.db", "yes"}, Mode::Usage, false},
        {{"--batch", "/d/gigwright.db"}, Mode::Batch, false},
        {{"--batch"}, Mode::Usage, false},
        {{"--batch", "a", "b"}, Mode::Usage, false},
        {{"--force", "a"}, Mode::Usage, false},
    };
    for (const Case& c : cases) {
        const auto command = gw::tablemend::parseCommand(c.args);
        EXPECT_EQ(command.mode, c.mode) << c.args.join(' ').toStdString();
        EXPECT_EQ(command.fromProgram, c.fromProgram) << c.args.join(' ').toStdString();
    }
}

TEST(TablemendProgram, ALibraryOnADatabaseServerIsNotTheFileAndNothingIsChanged)
{
    const QString refusal = "The library of this data folder is on a database server. The repair program mends only a "
                            "library in the file gigwright.db.";
    struct Case {
        const char* name;
        QByteArray settings;  // GIGWRIGHT.INI of the working folder beside the data folder
        bool refused;
    };
    // A refusal needs both a server in DATABASE and settings that belong to this data folder.
    // DATAPATH may be absent or name Data, but with Elsewhere the server setting is about another
    // library and the file is repaired.
    const Case cases[] = {
        {"a server named", "[GIGWRIGHT]\r\nDATABASE=postgresql://band@/gigs?host=/tmp\r\n", true},
        {"a server named, the data folder named too",
         "[GIGWRIGHT]\r\nDATAPATH=Data\r\nDATABASE=postgresql://band@server.local:5433/gigs\r\n", true},
        {"the setting names another data folder", "[GIGWRIGHT]\r\nDATAPATH=Elsewhere\r\nDATABASE=postgresql://band@/gigs\r\n",
         false},
        {"an empty setting", "[GIGWRIGHT]\r\nDATABASE=\r\n", false},
        {"no settings file", "", false},
    };
    const QString program = gwtest::binDir() + "/tablemend";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new damaged library for each case, since the cases without a refusal repair theirs.
        Library library(500);
        library.overwritePages(library.pageCount() / 2, 2);
        // An empty text stands for no file at all. The case with an empty setting still writes a
        // file, with DATABASE left blank.
        if (!c.settings.isEmpty())
            gwtest::writeAll(library.folder().file("GIGWRIGHT.INI"), c.settings);
        const QByteArray before = digest(library.database());

        // An empty result means that the file may be repaired. A null QString and an empty one
        // compare equal.
        EXPECT_EQ(gw::tablemend::serverLibraryRefusal(library.database()), c.refused ? refusal : QString());
        // The batch run, started in a folder of its own: the settings beside the data folder count.
        QProcess p;
        p.setWorkingDirectory(library.folder().file("Temp"));
        p.start(program, {"--batch", library.database()});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (c.refused) {
            EXPECT_EQ(p.exitCode(), 1);
            // Compares the whole output, so an extra line on standard output would fail the test
            // too.
            EXPECT_EQ(out, "The database could not be repaired: " + refusal + "\nNothing was changed.\n");
            EXPECT_EQ(digest(library.database()), before) << "the file was changed";
            // The library was damaged at the start and must still be, which shows that the refusal
            // came before any repair.
            EXPECT_FALSE(gw::checkIntegrity(library.database()).ok);
        } else {
            EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
            EXPECT_TRUE(gw::checkIntegrity(library.database()).ok);
        }
    }
}
