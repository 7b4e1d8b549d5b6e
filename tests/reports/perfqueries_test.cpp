// The queries of the Performance Count and Songs Not Performed reports: how the engine reads the
// running orders (from an index that holds both keys, never the table, and song by song for the
// songs not performed), and which running-order rows count as an appearance.

#include "reportwindowstest.h"

#include "reports/frmnoperf.h"
#include "reports/frmperfcount.h"
#include "store/connection/database.h"
#include "store/sqlite/nativestatement.h"
#include "store/queries.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <sqlite3.h>

using namespace gw;
using gwtest::ReportWindowsTest;

namespace {

QVariantMap params(qint64 act, const QString& from)
{
    return {{QStringLiteral("from"), from},
            {QStringLiteral("through"), QStringLiteral("9999-12-31")},
            {QStringLiteral("act_on"), act > 0 ? 1 : 0},
            {QStringLiteral("act"), act},
            {QStringLiteral("threshold"), 1},
            {QStringLiteral("sort"), 1}};
}

// The engine's plan of the named query: one line per step, "SEARCH ss USING ..." and so on.
QStringList plan(const QString& query, const QVariantMap& values)
{
    const QueryDef* def = findQuery(query);
    if (!def)
        return {QStringLiteral("no query ") + query};
    NativeStatement st(nativeHandle(), QStringLiteral("EXPLAIN QUERY PLAN ") + def->sql);
    if (!st.ok())
        return {st.errorText()};
    for (auto v = values.constBegin(); v != values.constEnd(); ++v) {
        if (def->sql.contains(QLatin1Char(':') + v.key()))
            st.bind(QLatin1Char(':') + v.key(), v.value());
    }
    QStringList lines;
    while (st.step())
        lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 3)));
    return lines;
}

class PerfQueries : public ReportWindowsTest {
protected:
    PerfQueries() { storeHistory(); }
};

TEST_F(PerfQueries, RunningOrdersAreReadFromAnIndexThatHoldsBothKeys)
{
    struct Case {
        const char* query;
        qint64 act;
        const char* from;
        const char* runningOrders;  // the plan's one step over tblSetSongs
    };
    const QList<Case> cases = {
        {"report_perfcount", 0, "", "SEARCH ss USING COVERING INDEX tblsetsongs_set_song (fksetid=?)"},
        {"report_perfcount", 2, "", "SEARCH ss USING COVERING INDEX tblsetsongs_set_song (fksetid=?)"},
        {"report_perfcount", 0, "2020-01-01", "SEARCH ss USING COVERING INDEX tblsetsongs_set_song (fksetid=?)"},
        // Song by song; a plan that looked each song up once per set list of the period
        // (fksongid=? AND fksetid=?) takes seconds on a large library.
        {"report_notperformed", 0, "", "SEARCH ss USING COVERING INDEX tblsetsongs_song_set (fksongid=?)"},
        {"report_notperformed", 2, "", "SEARCH ss USING COVERING INDEX tblsetsongs_song_set (fksongid=?)"},
        {"report_notperformed", 0, "2020-01-01", "SEARCH ss USING COVERING INDEX tblsetsongs_song_set (fksongid=?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, act %2, from '%3'").arg(c.query).arg(c.act).arg(c.from).toStdString());
        const QStringList steps = plan(QString::fromLatin1(c.query), params(c.act, QString::fromLatin1(c.from)));
        const QStringList overRunningOrders = steps.filter(QRegularExpression(QStringLiteral("\\bss\\b")));
        EXPECT_EQ(overRunningOrders, QStringList{QString::fromLatin1(c.runningOrders)}) << steps.join(u'\n').toStdString();
    }
}

TEST_F(PerfQueries, OnlyRowsOfAnExistingSetListInThePeriodAreAppearances)
{
    // Song 4 "Anchor Song" appears once, in the undated rehearsal; song 3 "Cinder Waltz" never.
    // Odd rows of the running-order table: one whose set list is gone, one without a song.
    QSqlQuery q(database());
    ASSERT_TRUE(q.exec("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (300, 99, 3, 1)"));
    ASSERT_TRUE(q.exec("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (301, 11, NULL, 3)"));
    ASSERT_TRUE(q.exec("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (302, NULL, 4, 1)"));

    struct Case {
        const char* what;
        const char* query;
        QStringList keys;   // pksongid of every row, in order
        QList<int> counts;  // perfcount of every row
    };
    const QList<Case> cases = {
        {"counted: rows of a missing set list or without one do not count", "report_perfcount",
         {"1", "2", "6", "4", "5"}, {3, 2, 2, 1, 1}},
        {"not performed: a song only in a row of a missing set list is listed", "report_notperformed",
         {"3", "7"}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NativeStatement st(nativeHandle(), findQuery(QString::fromLatin1(c.query))->sql);
        const QVariantMap values = params(0, {});
        for (auto v = values.constBegin(); v != values.constEnd(); ++v) {
            if (findQuery(QString::fromLatin1(c.query))->sql.contains(QLatin1Char(':') + v.key()))
                st.bind(QLatin1Char(':') + v.key(), v.value());
        }
        QStringList keys;
        QList<int> counts;
        while (st.step()) {
            counts << sqlite3_column_int(st.handle(), 0);
            keys << QString::number(sqlite3_column_int64(st.handle(), 1));
        }
        EXPECT_FALSE(st.failed()) << st.errorText().toStdString();
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(counts, c.counts);
    }
}

} // namespace
