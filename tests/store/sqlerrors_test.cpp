/*
 * Provokes real SQLite failures on a small database file and checks which number errorNumberFor
 * gives each, then tests the message of sqlErrorInfo and the sorting of integrity findings on
 * texts made by hand. Every provoked case starts from a new work folder and a table filled by
 * makeTable, whose connection is closed again before the case runs. The case then opens its own
 * connections to that file, locks or damages what it needs, and returns the error of the failing
 * statement.
 */
#include "store/engine/sqlerrors.h"
#include "support/workfolder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

using namespace gw;

namespace {

// A connection of its own to a database file, closed and removed with the object.
class Conn {
public:
    Conn(const QString& name, const QString& file) : m_name(name)
    {
        // Qt keeps connections by name, and adding a second one under a name in use replaces the
        // first. Two objects alive together therefore need different names, as "holder" and "c"
        // have.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        // Without a busy timeout a locked database fails at once. Waiting would be useless here,
        // because the lock's holder lives in the same thread and cannot let go meanwhile.
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        db.open();
    }
    ~Conn()
    {
        { QSqlDatabase::database(m_name, false).close(); }
        // Qt wants no QSqlDatabase copy left when a connection is removed, so the braces above end
        // the temporary one first. Queries on the connection must be gone by then too.
        QSqlDatabase::removeDatabase(m_name);
    }
    // The false keeps Qt from opening the connection as a side effect of looking it up.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QString& sql) const
    {
        QSqlQuery q(db());
        return q.exec(sql);
    }
    // The error of a statement that is expected to fail.
    QSqlError failure(const QString& sql) const
    {
        QSqlQuery q(db());
        // Reading all rows matters because SQLite can report an error only when it reaches the bad
        // spot, after exec has already succeeded.
        if (q.exec(sql))
            while (q.next()) {}
        return q.lastError();
    }

private:
    QString m_name;
};

// Fills a with 1 to 200 and b with ten times a, so the two columns never hold the same value in a
// row. The trigger guards row 1 only; other rows can be deleted, which the damaged index case
// relies on.
void makeTable(const QString& file)
{
    Conn c("setup", file);
    c.exec("CREATE TABLE t (a INTEGER UNIQUE, b INTEGER)");
    c.exec("BEGIN");
    for (int i = 1; i <= 200; ++i)
        c.exec(QString("INSERT INTO t VALUES (%1, %2)").arg(i).arg(i * 10));
    c.exec("COMMIT");
    c.exec("CREATE INDEX ib ON t (b)");
    c.exec("CREATE TRIGGER keep BEFORE DELETE ON t WHEN old.a = 1 BEGIN SELECT RAISE(ABORT, 'row 1 stays'); END");
}

} // namespace

TEST(SqlErrors, EngineFailuresMapOntoTheHandlersNumbers)
{
    struct Case {
        const char* name;
        std::function<QSqlError(const QString& file)> provoke;
        int expected;
    };
    const Case cases[] = {
        {"another connection holds the write lock",
         [](const QString& file) {
             Conn holder("holder", file);
             // The lock lasts until holder is closed. Being declared before c, holder is destroyed
             // after it, so the UPDATE always meets the lock.
             holder.exec("BEGIN EXCLUSIVE");
             Conn c("c", file);
             return c.failure("UPDATE t SET b = 0");
         },
         err::FileInUse},
        {"a table locked by a statement of the same connection",
         [](const QString& file) {
             Conn c("c", file);
             // Declared after c, this query is destroyed first, before c removes the connection it
             // uses.
             QSqlQuery reading(c.db());
             reading.setForwardOnly(true);
             reading.exec("SELECT * FROM t");
             // Fetching a single row leaves the SELECT unfinished, which keeps the table in use
             // when DROP TABLE runs on the same connection.
             reading.next();
             return c.failure("DROP TABLE t");
         },
         err::RecordInUse},
        {"a trigger refuses the write",
         [](const QString& file) { return Conn("c", file).failure("DELETE FROM t WHERE a = 1"); }, err::TriggerFailed},
        {"a missing table", [](const QString& file) { return Conn("c", file).failure("SELECT * FROM nosuch"); },
         err::FileNotFound},
        {"a duplicate key is a fault of the program",
         [](const QString& file) { return Conn("c", file).failure("INSERT INTO t VALUES (2, 0)"); }, err::ProgramError},
        {"an index that no longer matches its table",
         [](const QString& file) {
             {
                 Conn c("damage", file);
                 // SQLite refuses direct changes to sqlite_master unless this is switched on.
                 c.exec("PRAGMA writable_schema = ON");
                 // Only the index's description changes; its pages still hold the values of b. A
                 // new connection reads the new text, so deleting the row with a = 5 looks for key
                 // 5 in ib, where that row is filed under 50.
                 c.exec("UPDATE sqlite_master SET sql = 'CREATE INDEX ib ON t (a)' WHERE name = 'ib'");
             }
             return Conn("c", file).failure("DELETE FROM t WHERE a = 5");
         },
         err::IndexDamaged},
        {"a damaged table page",
         [](const QString& file) {
             QFile f(file);
             f.open(QIODevice::ReadWrite);
             // Every page after the first (the schema) becomes garbage.
             const qint64 size = f.size();
             // With SQLite's default page size of 4096 bytes this is the start of page 2. The
             // schema on page 1 stays readable, so the statement compiles and fails only when it
             // reads the data.
             f.seek(4096);
             f.write(QByteArray(size - 4096, '\x5a'));
             f.close();
             return Conn("c", file).failure("SELECT sum(b) FROM t");
         },
         err::TableCorrupt},
        {"a file that is no database",
         [](const QString& file) {
             // These bytes lack SQLite's file header. Opening does not read the file yet, so the
             // failure shows at the first statement.
             gwtest::writeAll(file, QByteArray(8192, 'x'));
             return Conn("c", file).failure("SELECT * FROM t");
         },
         err::TableCorrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gwtest::WorkFolder folder;
        const QString file = folder.file("test.db");
        makeTable(file);
        const QSqlError e = c.provoke(file);
        // Stops here if nothing failed, since a number for a missing error would say nothing about
        // the mapping.
        ASSERT_NE(e.type(), QSqlError::NoError);
        EXPECT_EQ(errorNumberFor(e), c.expected) << e.nativeErrorCode().toStdString() << " " << e.text().toStdString();
    }
}

TEST(SqlErrors, CorruptFileIsNamedInQuotesAndIntegrityFindingsAreIndexErrors)
{
    // SQLite's code 11 means a corrupt database; it is passed as text because that is how
    // QSqlError carries native codes.
    QSqlError malformed("Unable to fetch row", "database disk image is malformed", QSqlError::StatementError, "11");
    const ErrorInfo info = sqlErrorInfo(malformed, "/d/Data/gigwright.db", "SELECT 1", "loadsongs", 12);
    EXPECT_EQ(info.number, err::TableCorrupt);
    EXPECT_EQ(info.message, "Table '/d/Data/gigwright.db' has become corrupted: database disk image is malformed");
    EXPECT_EQ(info.routine, "loadsongs");
    EXPECT_EQ(info.lineNo, 12);

    // Findings are told apart by their text: a missing row and a wrong entry count get different
    // index numbers, while a page fault that names no index counts as table damage.
    EXPECT_EQ(errorNumberForIntegrityFinding("ok"), 0);
    EXPECT_EQ(errorNumberForIntegrityFinding("row 2 missing from index ib"), err::NotInIndex);
    EXPECT_EQ(errorNumberForIntegrityFinding("wrong # of entries in index ib"), err::IndexMismatch);
    EXPECT_EQ(errorNumberForIntegrityFinding("*** in database main ***\nPage 3: btreeInitPage() returns error code 11"),
              err::TableCorrupt);
}
