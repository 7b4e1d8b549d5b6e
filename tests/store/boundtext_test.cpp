// A text value that holds nothing (a null QString, as an empty date box or an untouched field gives
// it) is the empty text on both engines: bound to a named query, its "no start of the period" test
// (:from = '') holds; written through a cursor (whose rows reach the server by a path of their
// own), the row stores '' rather than NULL.

#include "backendfixture.h"

#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace gw;
using storetest::BackendTest;

namespace {

class BoundTextOnBothEngines : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlQuery q(database());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg) "
                                             "VALUES (?, ?, ?, 0, 0)")));
        q.addBindValue(1);
        q.addBindValue(QStringLiteral("Dated"));
        q.addBindValue(QStringLiteral("2026-05-01"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, isactive) VALUES (1, 'Misty', 1)")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (1, 1, 1, 1)")))
            << q.lastError().text().toStdString();
    }
};

struct PeriodCase {
    const char* name;
    QString from;
    int counted;  // rows of the performance count
};

TEST_P(BoundTextOnBothEngines, APeriodWithoutAStartTakesEveryDatedSetListUpToItsEnd)
{
    const PeriodCase cases[] = {
        {"null text", QString(), 1},
        {"empty text", QStringLiteral(""), 1},
        {"a start before", QStringLiteral("2026-01-01"), 1},
        {"a start after", QStringLiteral("2026-06-01"), 0},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws(QStringLiteral("period"));
        QString error;
        Cursor* rows = ws.openQuery(QStringLiteral("report_perfcount"),
                                    {{QStringLiteral("from"), c.from},
                                     {QStringLiteral("through"), QStringLiteral("2026-12-31")},
                                     {QStringLiteral("act_on"), 0},
                                     {QStringLiteral("act"), 0},
                                     {QStringLiteral("threshold"), 1},
                                     {QStringLiteral("sort"), 3}},
                                    QStringLiteral("counted"), &error);
        ASSERT_NE(rows, nullptr) << error.toStdString();
        EXPECT_EQ(rows->visibleCount(), c.counted);
    }
}

TEST_P(BoundTextOnBothEngines, ANullTextWrittenThroughACursorIsStoredAsTheEmptyText)
{
    {
        Workspace ws(QStringLiteral("writer"));
        Cursor* c = ws.openTable(QStringLiteral("tblSetlists"));
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->append({{QStringLiteral("pksetid"), 2}, {QStringLiteral("setdesc"), QString()},
                               {QStringLiteral("act_fk"), 0}}));
        ASSERT_TRUE(c->commit().ok);
    }
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT setdesc IS NULL, setdesc = '' FROM tblSetlists WHERE pksetid = 2")))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).toBool());
    EXPECT_TRUE(q.value(1).toBool());
}

GW_ON_BOTH_BACKENDS(BoundTextOnBothEngines);

} // namespace
