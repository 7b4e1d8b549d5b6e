// A named query's column that comes straight from a table field takes that field's type and width
// on both engines: a set list's date is a date (shown as one in the windows), not the text the
// server sends it as, and a description keeps its width.

#include "backendfixture.h"

#include "store/engine/cursor.h"
#include "store/engine/workspace.h"
#include "store/schema/metadata.h"
#include "store/schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace gw;
using storetest::BackendTest;

namespace {

class QueryFieldsOnBothEngines : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        QSqlQuery q(database());
        for (const char* sql : {"INSERT INTO tblAct (act_pk, act_nme) VALUES (1, 'Trio')",
                                "INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg) "
                                "VALUES (1, 'Friday', '2026-05-01', 1, 0)",
                                "INSERT INTO tblSongs (pksongid, songtitle, isactive) VALUES (1, 'Misty', 1)",
                                "INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (1, 1, 1, 1)"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
    }
};

TEST_P(QueryFieldsOnBothEngines, AColumnOfATableFieldTakesTheFieldsTypeAndWidth)
{
    Workspace ws(QStringLiteral("fields"));
    QString error;
    Cursor* rows = ws.openQuery(QStringLiteral("songdetails_setlists"), {{QStringLiteral("song"), 1}},
                                QStringLiteral("curSets"), &error);
    ASSERT_NE(rows, nullptr) << error.toStdString();
    ASSERT_EQ(rows->visibleCount(), 1);
    const struct {
        const char* column;
        const char* table;
        const char* field;
    } cases[] = {
        {"dcreated", "tblSetlists", "dcreated"},
        {"setdesc", "tblSetlists", "setdesc"},
        {"pksetid", "tblSetlists", "pksetid"},
        {"act_nme", "tblAct", "act_nme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const FieldMeta* meta = shippedSchema().table(QString::fromLatin1(c.table))->field(QString::fromLatin1(c.field));
        ASSERT_NE(meta, nullptr);
        const int i = rows->fieldIndex(QString::fromLatin1(c.column));
        ASSERT_GE(i, 0);
        EXPECT_EQ(int(rows->fields().at(i).type), int(meta->type));
        EXPECT_EQ(rows->fields().at(i).width, meta->width);
    }
    EXPECT_EQ(rows->visibleRow(0).value(QStringLiteral("dcreated")).toDate(), QDate(2026, 5, 1));
}

} // namespace

GW_ON_BOTH_BACKENDS(QueryFieldsOnBothEngines);
