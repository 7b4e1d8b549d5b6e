#include "store/connection/database.h"
#include "store/errorlogstorage.h"
#include "store/schema/validatedb.h"
#include "support/workfolder.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

using namespace gw;

TEST(ErrorLogStorage, CreatesItsTableAndCutsTextsToTheFieldWidths)
{
    gwtest::WorkFolder folder;
    const QString file = ErrorLogStorage::fileIn(folder.path());
    EXPECT_EQ(file, folder.path() + "/errorlog.db");
    ErrorLogRow row;
    row.number = 1539;
    row.message = QString(80, 'm');
    row.line = QString(210, 'l');
    row.lineNo = 42;
    row.program = QString(55, 'p');
    row.errorTime = QDateTime(QDate(2015, 12, 21), QTime(14, 5, 9));
    row.callstack = QString(5000, 'c');
    {
        ErrorLogStorage log(file);
        ASSERT_TRUE(log.add(row));
        EXPECT_GT(row.rowId, 0);
        ErrorLogRow second;
        second.number = 1707;
        ASSERT_TRUE(log.add(second));
    }
    ErrorLogStorage again(file);
    const auto rows = again.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 1539);
    EXPECT_EQ(rows[0].message, QString(75, 'm'));
    EXPECT_EQ(rows[0].line, QString(200, 'l'));
    EXPECT_EQ(rows[0].program, QString(50, 'p'));
    EXPECT_EQ(rows[0].lineNo, 42);
    EXPECT_EQ(rows[0].errorTime, row.errorTime);
    EXPECT_EQ(rows[0].callstack.size(), 5000);
    EXPECT_EQ(rows[0].name, "");
    EXPECT_EQ(rows[0].respInit, "");
    EXPECT_EQ(rows[1].number, 1707);

    // The fields, in their order.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QStringList fields;
    const QSqlRecord record = db.record("errorlog");
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    EXPECT_EQ(fields.join(","), "NUMBER,NAME,MESSAGE,LINE,LINE_NO,PROGRAM,ERROR_TIME,RESP_INIT,CALLSTACK");
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("inspect");
}

TEST(ErrorLogStorage, AFileThatIsNoDatabaseIsLeftAlone)
{
    gwtest::WorkFolder folder;
    const QString file = ErrorLogStorage::fileIn(folder.path());
    const QByteArray text("these are the user's notes, not a database\r\n");
    gwtest::writeAll(file, text);
    ErrorLogStorage log(file);
    ErrorLogRow row;
    row.number = 1;
    QString error;
    EXPECT_FALSE(log.add(row, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(log.rows().empty());
    EXPECT_EQ(gwtest::readAll(file), text);
}

TEST(ValidateDb, WritesTheIntegrityReportReplacingAnOlderOne)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    const QString log = folder.file("validatedb.log");
    gwtest::writeAll(log, "an older, much longer report that must go entirely\r\n");
    const QDateTime when(QDate(2015, 12, 21), QTime(14, 5, 9));

    ASSERT_TRUE(writeValidationLog(log, when));
    EXPECT_EQ(gwtest::readAll(log), "Validation on 12/21/2015 02:05:09 PM: no database is open.\r\n");

    ASSERT_TRUE(openDatabase(databasePath()));
    {
        QSqlQuery q(database());
        q.exec("CREATE TABLE t (a INTEGER)");
        q.exec("CREATE INDEX ia ON t (a)");
        q.exec("INSERT INTO t VALUES (1)");
    }
    ASSERT_TRUE(writeValidationLog(log, when));
    EXPECT_EQ(gwtest::readAll(log),
              ("Validation of " + databasePath() + " on 12/21/2015 02:05:09 PM\r\nok\r\n").toUtf8());

    // An index that no longer matches is reported row by row.
    {
        QSqlQuery q(database());
        q.exec("PRAGMA writable_schema = ON");
        q.exec("UPDATE sqlite_master SET sql = 'CREATE INDEX ia ON t (-a)' WHERE name = 'ia'");
    }
    closeDatabase();
    ASSERT_TRUE(openDatabase(databasePath()));
    ASSERT_TRUE(writeValidationLog(log, when));
    const QByteArray report = gwtest::readAll(log);
    EXPECT_TRUE(report.contains("\r\nrow 1 missing from index ia\r\n")) << report.toStdString();
    EXPECT_FALSE(report.contains("\r\nok\r\n"));
    closeDatabase();
}
