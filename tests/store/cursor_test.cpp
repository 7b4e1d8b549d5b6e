// The cursor: positions and their ends, orders and seeks, values and their states, buffering
// modes, commits and reverts, on both database engines.

#include "backendfixture.h"
#include "otherwriter.h"
#include "storetest.h"

#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include "core/errors.h"

#include <QDate>

namespace {

using storetest::column;
using storetest::scalar;
using storetest::sql;

// Drives a cursor through its workspace and compares two views of the same rows: what the cursor
// shows, and what plain SQL reads from the database. Rows are seeded with SQL before the table is
// opened, then moved over, edited or deleted through the cursor. SQL run while a cursor is open
// goes round it, and so plays another user whose writes the cursor has not seen. The buffer mode
// decides when an edit reaches the database. Most expectations therefore depend on the order of
// seeding, opening, setting the mode, editing and committing.
class CursorTest : public storetest::BackendTest {
protected:
    // The tests take a new pointer from open() after each closeAll() and do not go on using the
    // earlier one. GoRec and GoNext are given this workspace and not a cursor, so they act on the
    // table opened in it.
    gw::Workspace ws{"test"};

    // Uses EXPECT because a GoogleTest ASSERT can only stand in a function returning void. A
    // failed open is thus reported with its error text, and the null pointer still goes back to
    // the caller.
    gw::Cursor* open(const QString& table)
    {
        QString error;
        gw::Cursor* c = ws.openTable(table, {}, &error);
        EXPECT_NE(c, nullptr) << error;
        return c;
    }
    // Reads by visible position, so the result follows the current order, leaves out deleted rows
    // and includes pending values. The current row stays where it was, which lets a test list the
    // rows between two moves. Values become text, so an integer key is compared as "2".
    static QStringList titles(gw::Cursor* c, const QString& field = "songtitle")
    {
        QStringList values;
        for (int i = 0; i < c->visibleCount(); ++i)
            values.append(c->visibleRow(i).value(field).toString());
        return values;
    }
};

TEST_P(CursorTest, GoNextAndGoRecAtTheBoundaries)
{
    struct Case {
        const char* name;
        int rows;           // entries 1..rows with record numbers 1..rows
        qint64 deleteRec;   // deleted (pending) before the move; 0: none
        qint64 startRec;    // position before the move (and the deletion); 0: the end
        qint64 goRec;       // GoRec with this number; 0 means GoNext instead
        bool useGoRec;
        qint64 expected;    // record number afterwards; 0: at the end
    };
    // In the first case records 1 to 3 exist and 3 is deleted while current: there is no next row,
    // so GoNext falls back to 2. Deleting 2 instead leads on to 3. From the end, GoNext also goes
    // to the last row, so the end is kept only when no row is visible.
    const Case cases[] = {
        {"GoNext after deleting the last row lands on the new last row", 3, 3, 3, 0, false, 2},
        {"GoNext after deleting a middle row lands on the next row", 3, 2, 2, 0, false, 3},
        {"GoNext after deleting the first row lands on the next row", 3, 1, 1, 0, false, 2},
        {"GoNext after deleting the only row is at the end", 1, 1, 1, 0, false, 0},
        {"GoNext from the end goes back to the last row", 3, 0, 0, 0, false, 3},
        {"GoNext in an empty table stays at the end", 0, 0, 0, 0, false, 0},
        {"GoRec to an existing row", 3, 0, 1, 2, true, 2},
        {"GoRec 0 is the end", 3, 0, 1, 0, true, 0},
        {"GoRec above the record count is the end", 3, 0, 1, 4, true, 0},
        {"GoRec below 0 is the end", 3, 0, 1, -2, true, 0},
        {"GoRec to a deleted row is the end", 3, 2, 1, 2, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's deletion was only pending, so its row is still in the table and has
        // to be removed with SQL before the new rows are numbered from 1 again.
        sql("DELETE FROM tblSetSongs");
        // The record number is written explicitly, so it matches the row's place in each case and
        // does not depend on how many rows earlier cases inserted.
        for (int i = 1; i <= c.rows; ++i)
            sql(QString("INSERT INTO tblSetSongs (recno, pksetsonid, fksetid, fksongid, norder) VALUES (%1, %1, 1, 1, %1)")
                    .arg(i));
        // Closing drops the previous case's cursor together with its pending deletion. Without it
        // the next case would not start from the rows just inserted.
        ws.closeAll();
        gw::Cursor* cur = open("tblSetSongs");
        // Mode 5 keeps the deletion below pending, which is the state these moves are tested in.
        cur->setBufferMode(5);
        if (c.startRec)
            cur->go(c.startRec);
        else
            cur->goEnd();
        // For "GoRec to a deleted row" the start is 1 and the deletion 2: the cursor goes to 2,
        // deletes it and returns to 1. GoRec(2) then finds no visible row and ends at the end.
        if (c.deleteRec) {
            // Deleting a row other than the current one goes there first and comes back.
            const qint64 back = cur->recno();
            ASSERT_TRUE(cur->go(c.deleteRec));
            ASSERT_TRUE(cur->deleteRow());
            if (back != c.deleteRec)
                cur->go(back);
            else
                ASSERT_EQ(cur->recno(), c.deleteRec) << "the position stays on the deleted row";
        }
        if (c.useGoRec)
            gw::GoRec(ws, c.goRec);
        else
            gw::GoNext(ws);
        if (c.expected) {
            ASSERT_FALSE(cur->eof());
            EXPECT_EQ(cur->recno(), c.expected);
        } else {
            EXPECT_TRUE(cur->eof());
        }
    }
}

TEST_P(CursorTest, MovesStopAtBothEnds)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('A'), ('B'), ('C')");
    gw::Cursor* c = open("tblAct");
    c->first();
    EXPECT_EQ(c->recno(), 1);
    EXPECT_FALSE(c->bof());
    // The step back raises bof() but does not put the position before row 1. The skip(2) that
    // follows therefore counts from row 1 and lands on row 3, "C", not on row 2.
    c->skip(-1);
    EXPECT_TRUE(c->bof()) << "back past the first row";
    EXPECT_FALSE(c->eof());
    EXPECT_EQ(c->recno(), 1) << "the position rests on the first row";
    c->skip(2);
    EXPECT_FALSE(c->bof());
    EXPECT_EQ(c->value("act_nme"), "C");
    c->skip(1);
    EXPECT_TRUE(c->eof());
    EXPECT_EQ(c->recno(), 4) << "past the last row the record number is above every row's";
    EXPECT_EQ(c->value("act_nme"), "") << "no current row: empty values";
    // A second step past the end changes nothing. If such steps added up, the single step back
    // below would not reach "C".
    c->skip(1);
    EXPECT_TRUE(c->eof());
    c->skip(-1);
    EXPECT_EQ(c->value("act_nme"), "C");
    // From row 3 five steps back would lead to -2; the move stops at row 1 and raises bof().
    c->skip(-5);
    EXPECT_TRUE(c->bof());
    EXPECT_EQ(c->recno(), 1);

    sql("DELETE FROM tblAct");
    // The rows went by SQL, behind the open cursor, so the table is opened again to get a cursor
    // on the empty table.
    ws.closeAll();
    c = open("tblAct");
    EXPECT_TRUE(c->eof());
    c->first();
    EXPECT_TRUE(c->bof() && c->eof()) << "an empty table is at both ends";
}

TEST_P(CursorTest, OrderByTagIsByCharacterCodeAndSeekLeavesTheEndWhenNotFound)
{
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'cherry'), (2, 'apple'), (3, 'Banana'), (4, 'Apple pie'), "
        "(5, 'apple')");
    gw::Cursor* c = open("tblSongs");
    EXPECT_EQ(titles(c), (QStringList{"cherry", "apple", "Banana", "Apple pie", "apple"})) << "record order";
    // The tag name is accepted in any case and reported in lower case by order(). A tag that does
    // not exist is refused and the order set before it stays in force.
    ASSERT_TRUE(c->setOrder("SONGTITLE"));
    EXPECT_EQ(titles(c), (QStringList{"Apple pie", "Banana", "apple", "apple", "cherry"}))
        << "upper case before lower case; equal keys in record order";
    EXPECT_FALSE(c->setOrder("nosuchtag"));
    EXPECT_EQ(c->order(), "songtitle");

    struct Case {
        QVariant key;
        QString tag;
        qint64 expected;  // 0: not found
    };
    // A text key matches the beginning of a value: "Ban" finds "Banana", and "Apple" finds "Apple
    // pie". The reverse does not hold, so "apple pie" misses "apple". An empty key matches the
    // first row of the order, record 4. "apple" fits records 2 and 5 and finds the earlier one. An
    // empty tag means the current order.
    const Case cases[] = {
        {"apple", "", 2},       {"Ban", "", 3},          {"Apple", "", 4},  {"zebra", "", 0},
        {"apple pie", "", 0},   {"", "", 4},             {5, "pksongid", 5}, {9, "pksongid", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key.toString().toStdString() + " in " + k.tag.toStdString());
        // Each seek starts from a real row, so being at the end afterwards is the work of the
        // failed seek and not left over from the case before.
        c->first();
        const bool found = c->seek(k.key, k.tag);
        EXPECT_EQ(found, k.expected != 0);
        if (k.expected)
            EXPECT_EQ(c->recno(), k.expected);
        else
            EXPECT_TRUE(c->eof()) << "a failed seek leaves the position at the end";
    }
    EXPECT_EQ(c->order(), "songtitle") << "seeking in another tag keeps the order";

    // Descending turns the keys round but not the rows with equal keys: records 2 and 5 both hold
    // "apple" and stay in that sequence, so the seek still finds 2.
    ASSERT_TRUE(c->setOrder("songtitle", true));
    EXPECT_EQ(titles(c), (QStringList{"cherry", "apple", "apple", "Banana", "Apple pie"}));
    ASSERT_TRUE(c->seek("apple"));
    EXPECT_EQ(c->recno(), 2);

    // A changed key moves its row; the row stays current.
    c->setBufferMode(5);
    // "aardvark" sorts after the upper-case "Apple pie" and before "apple", so in descending order
    // it takes the fourth place. The pending value already decides the place, before any commit,
    // while the record number stays 3.
    ASSERT_TRUE(c->seek("Banana"));
    c->setValue("songtitle", "aardvark");
    EXPECT_EQ(titles(c), (QStringList{"cherry", "apple", "apple", "aardvark", "Apple pie"}));
    EXPECT_EQ(c->recno(), 3);
}

TEST_P(CursorTest, DatesSortEmptyFirstAndLocalTagsOrderCompoundKeys)
{
    auto field = [](const char* name, gw::FieldType type, int width = 0) {
        gw::CursorField f;
        f.name = name;
        f.type = type;
        f.width = width;
        return f;
    };
    // A cursor made from a field list has no table behind it, so its tags have to be added by hand
    // before setOrder can name them.
    gw::Cursor* c = ws.createCursor("tmpSet", {field("setdesc", gw::FieldType::Text, 20),
                                               field("dcreated", gw::FieldType::Date),
                                               field("act_nme", gw::FieldType::Text, 20)});
    ASSERT_NE(c, nullptr);
    c->append({{"setdesc", "later"}, {"dcreated", QDate(2024, 5, 1)}, {"act_nme", "Zed"}});
    // The date is left out on purpose: an empty date sorts before every real one, hence first
    // ascending and last descending.
    c->append({{"setdesc", "undated"}, {"act_nme", "Abe"}});
    c->append({{"setdesc", "earlier"}, {"dcreated", QDate(2023, 12, 31)}, {"act_nme", "Abe"}});
    ASSERT_TRUE(c->addTag("dcreated", {"dcreated"}));
    // The second field decides between rows with an equal first one. Both "Abe" rows come before
    // "Zed", and of the two the undated one comes first.
    ASSERT_TRUE(c->addTag("act_nme", {"act_nme", "dcreated"}));
    ASSERT_TRUE(c->setOrder("dcreated"));
    EXPECT_EQ(titles(c, "setdesc"), (QStringList{"undated", "earlier", "later"}));
    ASSERT_TRUE(c->setOrder("dcreated", true));
    EXPECT_EQ(titles(c, "setdesc"), (QStringList{"later", "earlier", "undated"}));
    ASSERT_TRUE(c->setOrder("act_nme"));
    EXPECT_EQ(titles(c, "setdesc"), (QStringList{"undated", "earlier", "later"}));
    // A compound tag takes a list with one value for each of its fields, in the tag's order. The
    // date is needed here, as "Abe" alone also fits the undated row.
    ASSERT_TRUE(c->seek(QVariantList{"Abe", QDate(2023, 12, 31)}));
    EXPECT_EQ(c->value("setdesc"), "earlier");
}

TEST_P(CursorTest, ValuesAreNormalisedAndStoredInTheirForms)
{
    gw::Cursor* songs = open("tblSongs");
    songs->setBufferMode(5);
    ASSERT_TRUE(songs->append({{"pksongid", 1}}));
    EXPECT_EQ(songs->value("isactive"), true) << "a new song starts active";
    // Values take their stored form as soon as they are set, before the commit: 60 letters and two
    // blanks become 50 letters. The year is a text field, so the number 1999 reads back as "1999".
    songs->setValue("songtitle", QString(60, 'x') + "  ");
    songs->setValue("artist", "Someone   ");
    songs->setValue("releaseyr", 1999);
    EXPECT_EQ(songs->value("songtitle").toString().size(), 50) << "cut to the field's width";
    EXPECT_EQ(songs->value("artist"), "Someone") << "trailing blanks are not kept";
    EXPECT_EQ(songs->value("releaseyr"), "1999");
    ASSERT_TRUE(songs->commit().ok);

    gw::Cursor* sets = open("tblSetlists");
    sets->setBufferMode(5);
    sets->append({{"pksetid", 1}, {"dcreated", QDate(2024, 2, 29)}, {"fave_flg", true}});
    sets->append({{"pksetid", 2}});
    ASSERT_TRUE(sets->commit().ok);
    // Reads the stored forms past the cursor: a date is kept as year-month-day and a flag as 1 or
    // 0. A date never given is NULL, unlike text, where a field left out is stored as ''.
    EXPECT_EQ(column("SELECT coalesce(dcreated, 'NULL') || '/' || fave_flg FROM tblSetlists ORDER BY pksetid"),
              (QStringList{"2024-02-29/1", "NULL/0"}));
    EXPECT_EQ(column("SELECT CASE WHEN songtitle = '' THEN 1 ELSE 0 END FROM tblSongs WHERE songtitle IS NOT NULL"),
              QStringList{"0"});
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs WHERE keyof = '' AND notes = ''"), 1) << "empty text is '', not NULL";
}

// Text cut at a field's width keeps whole characters: never half a surrogate pair (invalid
// UTF-8 in the file) nor a letter without its combining accent.
TEST_P(CursorTest, TextCutAtTheWidthKeepsWholeCharacters)
{
    const QString fortyNine(49, 'a');
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB8");           // a guitar, two UTF-16 units
    const QString accent = QString::fromUtf8("e\xCC\x81");                   // e + combining acute
    // The width is 50 UTF-16 units. 49 letters and the guitar make 51, and a cut at 50 would halve
    // the pair, so the whole character goes and 49 stay; with 48 letters it fits exactly. An
    // accented "e" is treated the same way. In the last case the cut at 50 leaves a blank at the
    // end, which is then dropped too, so blanks have to be trimmed after the cut.
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {fortyNine + emoji, fortyNine},
        {QString(48, 'a') + emoji, QString(48, 'a') + emoji},
        {fortyNine + accent, fortyNine},
        {QString(48, 'a') + accent + "z", QString(48, 'a') + accent},
        {QString(50, 'a') + "b", QString(50, 'a')},
        {QString(49, 'a') + " " + "b", QString(49, 'a')},
    };
    gw::Cursor* songs = open("tblSongs");
    songs->setBufferMode(5);
    int key = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(songs->append({{"pksongid", ++key}}));
        songs->setValue("songtitle", c.typed);
        EXPECT_EQ(songs->value("songtitle").toString(), c.kept) << key;
    }
    ASSERT_TRUE(songs->commit().ok);
    // The keys were given out in the sequence of the cases, so counting from 1 again pairs each
    // stored row with its case.
    key = 0;
    for (const auto& c : cases) {
        // The stored bytes are valid UTF-8 and read back as the same text.
        QSqlQuery q(gw::database());
        // The column is fetched as raw bytes. Read as text it would be decoded on the way, and
        // broken UTF-8 could be replaced before the check sees it.
        q.prepare(onServer() ? "SELECT convert_to(songtitle, 'UTF8') FROM tblSongs WHERE pksongid = ?"
                             : "SELECT CAST(songtitle AS BLOB) FROM tblSongs WHERE pksongid = ?");
        q.addBindValue(++key);
        ASSERT_TRUE(q.exec() && q.next());
        const QByteArray bytes = q.value(0).toByteArray();
        EXPECT_TRUE(QUtf8StringView(bytes).isValidUtf8()) << key;
        EXPECT_EQ(QString::fromUtf8(bytes), c.kept) << key;
    }
}

// Re-reading the rows of one set list: changes, additions and deletions of other users reach
// them; pending changes here and the rows of other set lists stay as they were.
TEST_P(CursorTest, RefreshWhereReadsTheRowsWithAValueAgain)
{
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES "
        "(1, 1, 10, 1), (2, 1, 20, 2), (3, 1, 30, 3), (4, 2, 40, 1)");
    gw::Cursor* c = open("tblSetSongs");
    c->setBufferMode(5);
    // Orders by set list first and by place within it second, so the rows of set list 2 follow
    // those of set list 1 whatever their norder.
    c->addTag("byorder", {"fksetid", "norder"});
    ASSERT_TRUE(c->setOrder("byorder"));
    ASSERT_TRUE(c->locate([](const gw::RowRef& r) { return r.value("pksetsonid").toInt() == 3; }));
    c->setValue("norder", 7);  // pending here
    ASSERT_TRUE(c->locate([](const gw::RowRef& r) { return r.value("pksetsonid").toInt() == 1; }));
    // Record number of the row with key 1, kept because that row is deleted below while it is
    // current here.
    const qint64 current = c->recno();

    // Another user.
    sql("UPDATE tblSetSongs SET fksongid = 21 WHERE pksetsonid = 2");
    sql("DELETE FROM tblSetSongs WHERE pksetsonid = 1");
    sql("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (5, 1, 50, 4)");
    // Belongs to set list 2, which is not read again. The cursor goes on showing 40 for it, which
    // proves that the refresh is limited to the value asked for.
    sql("UPDATE tblSetSongs SET fksongid = 41 WHERE pksetsonid = 4");
    sql("UPDATE tblSetSongs SET norder = 9 WHERE pksetsonid = 3");

    ASSERT_TRUE(c->refreshWhere("fksetid", 1));
    // Within set list 1 the places are 2 for row 2, 4 for the new row 5 and the pending 7 for row
    // 3. The other user's 9 for row 3 does not replace the 7. Row 4 of set list 2 comes last.
    EXPECT_EQ(titles(c, "pksetsonid"), (QStringList{"2", "5", "3", "4"})) << "in the cursor's order";
    EXPECT_EQ(titles(c, "fksongid"), (QStringList{"21", "50", "30", "40"}));
    // Four rows were read at first and one came in with the refresh. Only four are visible, as the
    // row deleted by the other user is counted but not shown.
    EXPECT_EQ(c->recordCount(), 5) << "the deleted row stays held, invisible";
    EXPECT_FALSE(c->go(current)) << "the current row was deleted by the other user";
    ASSERT_TRUE(c->locate([](const gw::RowRef& r) { return r.value("pksetsonid").toInt() == 3; }));
    EXPECT_EQ(c->value("norder"), 7) << "a pending change stays";
    EXPECT_FALSE(c->refreshWhere("lyrics_txt", "x")) << "no such field";
    EXPECT_FALSE(c->refreshWhere("nosuch", 1));
}

// Many rows appended to a working cursor in one step take their places in its order, with
// defaults for fields left out; tables and buffered cursors refuse it.
TEST_P(CursorTest, AppendRowsFillsAWorkingCursorInOneStep)
{
    gw::CursorField title;
    title.name = "songtitle";
    title.width = 5;
    gw::CursorField key;
    key.name = "pksongid";
    key.type = gw::FieldType::Integer;
    key.defaultValue = 7;
    gw::Cursor* c = ws.createCursor("tmpPicker", {title, key});
    ASSERT_TRUE(c->addTag("songtitle", {"songtitle"}));
    ASSERT_TRUE(c->setOrder("songtitle"));
    // Values are given by position, in the sequence of the cursor's fields. The last row stops
    // after the title, so its key takes the default 7.
    ASSERT_TRUE(c->appendRows({{"Bravo", 2}, {"alpha", 1}, {"Charlie long"}}));
    EXPECT_EQ(titles(c), (QStringList{"Bravo", "Charl", "alpha"})) << "by character code, cut to the width";
    EXPECT_EQ(titles(c, "pksongid"), (QStringList{"2", "7", "1"}));
    EXPECT_EQ(c->visiblePosition(), 0);
    // Record numbers follow the sequence in which the rows were handed over, not the order shown:
    // "Charl" was third in the list and is record 3, though it is displayed second.
    EXPECT_TRUE(c->go(3));
    EXPECT_EQ(c->value("songtitle"), "Charl");
    EXPECT_FALSE(c->hasPendingChanges());

    gw::Cursor* table = open("tblAct");
    EXPECT_FALSE(table->appendRows({{1, "Band"}}));
    // The same cursor that took rows above refuses them once it is buffered, and the refused call
    // leaves its three rows as they were.
    c->setBufferMode(5);
    EXPECT_FALSE(c->appendRows({{"Delta", 4}}));
    EXPECT_EQ(c->visibleCount(), 3);
}

// A mark makes a row count as changed without a value that differs. It is kept apart from the
// comparison of values, so setting the value already held does not remove it, while a revert or a
// successful commit does.
TEST_P(CursorTest, AMarkedRowCountsAsChangedUntilSavedOrReverted)
{
    sql("INSERT INTO tblSetlists (pksetid, setdesc) VALUES (1, 'Gig')");
    gw::Cursor* c = open("tblSetlists");
    c->first();
    c->markChanged();
    EXPECT_FALSE(c->currentRowChanged()) << "an unbuffered cursor has nothing to mark";
    c->setBufferMode(5);
    c->markChanged();
    EXPECT_TRUE(c->currentRowChanged());
    c->setValue("setdesc", "Gig");  // the same value: the mark stays
    EXPECT_TRUE(c->currentRowChanged());
    c->revertRow();
    EXPECT_FALSE(c->currentRowChanged());
    c->markChanged();
    const gw::CommitResult r = c->commit();
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(c->currentRowChanged());
    EXPECT_EQ(column("SELECT setdesc FROM tblSetlists"), QStringList{"Gig"});
}

TEST_P(CursorTest, LongTextsAreReadOnDemandAndStayCurrent)
{
    sql("INSERT INTO tblSongs (pksongid, songtitle, lyrics_txt) VALUES (1, 'One', 'first lyrics'), "
        "(2, 'Two', 'second lyrics')");
    gw::Cursor* c = open("tblSongs");
    // A deferred field is not read along with the row; its text is fetched when the value is asked
    // for.
    ASSERT_TRUE(c->fields()[c->fieldIndex("lyrics_txt")].deferred);
    c->go(2);
    EXPECT_EQ(c->value("lyrics_txt"), "second lyrics");
    c->setBufferMode(5);
    c->setValue("lyrics_txt", "new words");
    EXPECT_EQ(c->value("lyrics_txt"), "new words");
    // value() gives the pending text and readValue() what was read from the database, so both stay
    // available until the commit.
    EXPECT_EQ(c->readValue("lyrics_txt"), "second lyrics");
    ASSERT_TRUE(c->commit().ok);
    EXPECT_EQ(column("SELECT lyrics_txt FROM tblSongs ORDER BY pksongid"), (QStringList{"first lyrics", "new words"}));
    // Guards against an old copy: after the commit the field has to give the new text, not the one
    // fetched before the edit.
    EXPECT_EQ(c->value("lyrics_txt"), "new words");
}

TEST_P(CursorTest, FieldStatesOfChangedAndAddedRows)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Band')");
    gw::Cursor* c = open("tblAct");
    c->setBufferMode(5);
    c->first();
    EXPECT_EQ(c->fieldState("act_nme"), gw::FieldState::Unchanged);
    c->setValue("act_nme", "Group");
    EXPECT_EQ(c->fieldState("act_nme"), gw::FieldState::Changed);
    EXPECT_EQ(c->fieldState("rpt_nme"), gw::FieldState::Unchanged);
    EXPECT_TRUE(c->currentRowChanged());
    // The state comes from comparing with the value read, not from having been set once. Typing
    // the old value back therefore leaves nothing to save.
    c->setValue("act_nme", "Band");
    EXPECT_EQ(c->fieldState("act_nme"), gw::FieldState::Unchanged) << "typed back to what was read";
    EXPECT_FALSE(c->hasPendingChanges());

    // Values handed to append are the new row's starting values, so even act_nme counts as
    // untouched. Only a later setValue makes a field AddedChanged.
    c->append({{"act_nme", "New"}});
    EXPECT_EQ(c->fieldState("act_nme"), gw::FieldState::AddedUnchanged);
    EXPECT_FALSE(c->currentRowChanged()) << "a new row with untouched fields";
    c->setValue("rpt_nme", "rptBig");
    EXPECT_EQ(c->fieldState("rpt_nme"), gw::FieldState::AddedChanged);
    EXPECT_TRUE(c->currentRowChanged());
    EXPECT_LT(c->recno(), 0) << "an unsaved row has a negative record number";
    ASSERT_TRUE(c->commit().ok);
    // The commit replaces the temporary negative number by the one the database gave the row, here
    // 2 after the one seeded row, and the position stays on it.
    EXPECT_EQ(c->recno(), 2);
    EXPECT_EQ(c->value("act_pk"), 2) << "the database's key is read back";
    EXPECT_EQ(c->fieldState("rpt_nme"), gw::FieldState::Unchanged);

    c->deleteRow();
    EXPECT_TRUE(c->currentRowChanged()) << "a pending deletion is a change";
    EXPECT_EQ(c->visibleCount(), 1);
}

TEST_P(CursorTest, BufferingModesDecideWhenChangesAreWritten)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('One'), ('Two')");
    gw::Cursor* c = open("tblAct");
    // Asks the database itself, so it shows only what has been written and leaves out whatever the
    // cursor still holds.
    auto stored = [] { return column("SELECT act_nme FROM tblAct ORDER BY act_pk"); };

    // 1: at once.
    c->first();
    c->setValue("act_nme", "One-1");
    EXPECT_EQ(stored(), (QStringList{"One-1", "Two"}));
    EXPECT_FALSE(c->hasPendingChanges());

    // 3: when the position leaves the row.
    c->setBufferMode(3);
    c->setValue("act_nme", "One-3");
    EXPECT_EQ(stored(), (QStringList{"One-1", "Two"}));
    // Leaving the row is what writes it in mode 3. The skip also makes row 2 current, which is why
    // the next edit below is meant for "Two".
    c->skip(1);
    EXPECT_EQ(stored(), (QStringList{"One-3", "Two"}));

    // 5: only when committed; leaving buffering discards.
    c->setBufferMode(5);
    c->setValue("act_nme", "Two-5");
    // The same move that wrote the row in mode 3 writes nothing here, so both rows are now
    // pending.
    c->first();
    c->setValue("act_nme", "One-5");
    EXPECT_EQ(stored(), (QStringList{"One-3", "Two"}));
    // Walks the pending rows by record number: the argument is the row to search after, and 0 says
    // there are no more. Rows 1 and 2 are found, then nothing.
    EXPECT_EQ(c->nextModified(), 1);
    EXPECT_EQ(c->nextModified(1), 2);
    EXPECT_EQ(c->nextModified(2), 0);
    // Only row 1 is current, so only "One-5" is stored. "Two-5" stays pending, to be thrown away
    // by the change to mode 1.
    ASSERT_TRUE(c->commit(gw::CommitScope::CurrentRow).ok);
    EXPECT_EQ(stored(), (QStringList{"One-5", "Two"}));
    c->setBufferMode(1);
    EXPECT_FALSE(c->hasPendingChanges());
    c->go(2);
    EXPECT_EQ(c->value("act_nme"), "Two") << "switching buffering off discarded the change";

    // 2 and 4 behave as 3 and 5.
    c->setBufferMode(4);
    c->setValue("act_nme", "Two-4");
    c->first();
    EXPECT_EQ(stored(), (QStringList{"One-5", "Two"}));
    // Discards "Two-4" first, so that the mode 2 part starts with nothing pending and "Two-2" can
    // only come from leaving the row.
    c->revertAll();
    c->setBufferMode(2);
    c->go(2);
    c->setValue("act_nme", "Two-2");
    c->first();
    EXPECT_EQ(stored(), (QStringList{"One-5", "Two-2"}));
}

TEST_P(CursorTest, ACommitStoresAllItsRowsOrNone)
{
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (7, 'Stored')");
    gw::Cursor* c = open("tblSongs");
    c->setBufferMode(5);
    c->first();
    c->setValue("songtitle", "Changed");
    c->append({{"pksongid", 8}, {"songtitle", "New"}});
    // Key 7 belongs to the row already stored, so the database refuses this insert. It stands
    // between good rows to show that both those before and those after it are affected.
    c->append({{"pksongid", 7}, {"songtitle", "Duplicate key"}});
    // The row was never saved, so this is its temporary record number. It is the one that
    // identifies the row in the failures and in nextModified().
    const qint64 duplicate = c->recno();
    c->append({{"pksongid", 9}, {"songtitle", "After"}});

    gw::CommitResult r = c->commit(gw::CommitScope::AllRows);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(r.failures[0].kind, gw::CommitFailure::Kind::Integrity);
    EXPECT_EQ(r.failures[0].errorNumber, 1539);
    EXPECT_EQ(c->recno(), duplicate) << "the position is on the row that failed";
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs"), QStringList{"Stored"}) << "nothing of the commit is stored";
    EXPECT_TRUE(c->hasPendingChanges());

    // After the failed commit all four changes are still pending and can be tried again. This
    // scope passes over the refused row and stores the other three: the changed one and keys 8 and
    // 9.
    r = c->commit(gw::CommitScope::AllRowsContinue);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.rowsWritten, 3);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(r.failures[0].recno, duplicate);
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs ORDER BY pksongid"), (QStringList{"Changed", "New", "After"}));
    EXPECT_EQ(c->nextModified(), duplicate) << "only the failed row is still pending";

    c->revertAll();
    EXPECT_FALSE(c->hasPendingChanges());
    EXPECT_EQ(c->visibleCount(), 3) << "reverting drops the unsaved row";
}

// A commit of many rows finds the one row another user changed or deleted, wherever it is among
// them, and stores none of the rows.
TEST_P(CursorTest, AConflictAmongManyRowsIsFoundWhereverTheRowIs)
{
    constexpr int kRows = 250;
    const struct {
        const char* name;
        int key;           // the song another user writes
        bool deletes;      // deletes it (else changes its artist)
    } cases[] = {
        {"the first row changed", 1, false},
        {"a row in the middle changed", 150, false},
        {"the last row changed", kRows, false},
        {"a row in the middle deleted", 120, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ws.closeAll();
        sql("DELETE FROM tblSongs");
        // Inserts in groups of 50 keys, 1 to 50 up to 201 to 250. kRows has to stay a multiple of
        // 50, as a last group is always filled up and would otherwise add rows beyond it.
        for (int from = 1; from <= kRows; from += 50) {
            QStringList values;
            for (int key = from; key < from + 50; ++key)
                values.append(QString("(%1, 'Song %1')").arg(key));
            sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES " + values.join(", "));
        }
        gw::Cursor* c = open("tblSongs");
        c->setBufferMode(5);
        for (c->first(); !c->eof(); c->skip(1))
            c->setValue("songtitle", "Mine " + c->value("pksongid").toString());
        // Has to come after the cursor has read the rows and before the commit, so that what the
        // cursor read is out of date. The other user changes artist while the cursor changes
        // songtitle: the conflict concerns the row, even when the two edits touch different
        // fields.
        sql(k.deletes ? QString("DELETE FROM tblSongs WHERE pksongid = %1").arg(k.key)
                      : QString("UPDATE tblSongs SET artist = 'Them' WHERE pksongid = %1").arg(k.key));
        const gw::CommitResult r = c->commit();
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.failures.size(), 1);
        EXPECT_EQ(r.failures[0].kind, gw::CommitFailure::Kind::Conflict);
        EXPECT_EQ(r.failures[0].vanished, k.deletes);
        EXPECT_EQ(c->value("pksongid"), k.key) << "the position is on the row that conflicts";
        EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs WHERE songtitle LIKE 'Mine%'"), 0) << "nothing is stored";
        EXPECT_TRUE(c->hasPendingChanges());
        // The forced commit writes over the other user's row. In the deletion case the count still
        // has to reach 250, so the vanished row is stored again.
        EXPECT_TRUE(c->commit(gw::CommitScope::AllRows, true).ok) << "a forced save stores them";
        EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs WHERE songtitle LIKE 'Mine%'"), kRows);
    }
}

TEST_P(CursorTest, RevertingShowsWhatTheFileHoldsNow)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Mine')");
    gw::Cursor* c = open("tblAct");
    c->setBufferMode(5);
    c->first();
    c->setValue("act_nme", "Edited");
    // Makes three values differ: "Mine" was read, "Edited" is pending and "Theirs" is in the
    // database. The revert has to read the row again, as going back to the value read would give
    // "Mine".
    sql("UPDATE tblAct SET act_nme = 'Theirs'");
    c->revertRow();
    EXPECT_EQ(c->value("act_nme"), "Theirs");
}

TEST_P(CursorTest, DeletedRowsAreInvisibleHereAndInOtherWorkspaces)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Going'), ('Staying')");
    sql("INSERT INTO tblSongs (pksongid, songtitle, act_fk) VALUES (1, 'Of going', 1), (2, 'Of staying', 2), "
        "(3, 'Of no act', 0)");
    // Opened before the deletion, so this cursor already holds all three songs. It is not
    // refreshed by the test, yet has to lose the song of the deleted act.
    gw::Workspace other("other");
    gw::Cursor* songs = other.openTable("tblSongs");
    ASSERT_NE(songs, nullptr);
    ASSERT_EQ(songs->visibleCount(), 3);

    gw::Cursor* acts = open("tblAct");
    acts->setBufferMode(5);
    acts->first();
    acts->deleteRow();
    EXPECT_EQ(acts->visibleCount(), 1);
    acts->first();
    EXPECT_EQ(acts->value("act_nme"), "Staying") << "moves skip the deleted row";
    // Until here the deletion is only pending. Storing it takes along song 1, whose act_fk is 1;
    // song 2 belongs to the other act, and song 3 with 0 to none.
    ASSERT_TRUE(acts->commit().ok);
    EXPECT_EQ(acts->recordCount(), 2) << "the deleted row is held, invisible, until the cursor is read again";

    EXPECT_EQ(titles(songs), (QStringList{"Of staying", "Of no act"})) << "the cascade reached the other workspace";
}

TEST_P(CursorTest, RefreshReadsUnchangedRowsAndKeepsPendingOnes)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('A'), ('B'), ('C')");
    gw::Cursor* c = open("tblAct");
    c->setBufferMode(5);
    c->go(2);
    c->setValue("act_nme", "B mine");
    sql("UPDATE tblAct SET act_nme = 'A theirs' WHERE act_pk = 1");
    sql("UPDATE tblAct SET act_nme = 'B theirs' WHERE act_pk = 2");
    sql("DELETE FROM tblAct WHERE act_pk = 3");
    sql("INSERT INTO tblAct (act_nme) VALUES ('D')");
    // Row 1 is unchanged here and takes the other user's text, row 3 disappears and "D" is added.
    // Row 2 has a pending edit and is left alone.
    ASSERT_TRUE(c->refresh());
    EXPECT_EQ(titles(c, "act_nme"), (QStringList{"A theirs", "B mine", "D"}));
    EXPECT_EQ(c->recno(), 2);
    // The value read stays "B" and does not become "B theirs", so the pending row keeps the state
    // its edit was based on.
    EXPECT_EQ(c->readValue("act_nme"), "B");
}

TEST_P(CursorTest, ABusyDatabaseIsTheErrorRoutinesToWaitOut)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Band')");
    gw::Cursor* c = open("tblAct");
    c->setBufferMode(5);
    c->first();
    c->setValue("act_nme", "Renamed");
    // A short time-out, so that the commit gives up soon while the lock is held and the error
    // routine gets its turn.
    gw::setBusyTimeout(20);

    // Another connection holds what the save needs, as another process would: the file's write
    // lock, or the row's lock on a server.
    storetest::OtherWriter other;
    ASSERT_TRUE(other.hold("tblAct")) << other.error();
    std::vector<int> raised;
    gw::ErrorAction answer = gw::ErrorAction::Continue;
    gw::setErrorRoutine([&](const gw::ErrorInfo& e) {
        raised.push_back(e.number);
        return answer;
    });
    // Continue means giving up: the routine is called once, the commit fails as busy, and the edit
    // stays pending for the second attempt below.
    gw::CommitResult r = c->commit();
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(r.failures[0].kind, gw::CommitFailure::Kind::Busy);
    EXPECT_EQ(raised, std::vector<int>{gw::err::FileInUse});
    EXPECT_TRUE(c->hasPendingChanges());
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{"Band"});

    // The routine waits until the other user is done and asks to try again.
    raised.clear();
    // The lock has to be released before Retry is returned, or the repeated attempt would meet it
    // again. The repetition happens inside commit(), so one call and one raised error end in a
    // stored row.
    gw::setErrorRoutine([&](const gw::ErrorInfo& e) {
        raised.push_back(e.number);
        other.release();
        return gw::ErrorAction::Retry;
    });
    r = c->commit();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(raised, std::vector<int>{gw::err::FileInUse});
    EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{"Renamed"});
    // The routine refers to local variables of this test, so it is taken out before they go out of
    // scope.
    gw::setErrorRoutine({});
}

TEST_P(CursorTest, AnUnbufferedWriteThatIsRefusedGoesToTheErrorRoutineAndIsUndone)
{
    sql("INSERT INTO tblAct (act_nme) VALUES ('Fixed')");
    if (onServer()) {
        // Gives both engines a trigger that refuses every update of the table. The server needs
        // the function first, as the trigger names it.
        sql("CREATE FUNCTION no_renames() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION 'no renames'; "
            "END $f$");
        sql("CREATE TRIGGER no_renames BEFORE UPDATE ON tblAct FOR EACH ROW EXECUTE FUNCTION no_renames()");
    } else {
        sql("CREATE TRIGGER no_renames BEFORE UPDATE ON tblAct BEGIN SELECT RAISE(ABORT, 'no renames'); END");
    }
    std::vector<int> raised;
    gw::setErrorRoutine([&](const gw::ErrorInfo& e) {
        raised.push_back(e.number);
        return gw::ErrorAction::Continue;
    });
    gw::Cursor* c = open("tblAct");
    c->first();
    // A newly opened cursor is unbuffered, so setValue writes at once and can itself report the
    // refusal. The value goes back to "Fixed" and nothing is left pending, since there is no later
    // commit that could try it again.
    EXPECT_FALSE(c->setValue("act_nme", "Renamed"));
    EXPECT_EQ(raised, std::vector<int>{gw::err::TriggerFailed});
    EXPECT_EQ(c->value("act_nme"), "Fixed");
    EXPECT_FALSE(c->hasPendingChanges());
    gw::setErrorRoutine({});
}

GW_ON_BOTH_BACKENDS(CursorTest);

} // namespace
