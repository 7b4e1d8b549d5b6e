// The layout expression language: what expressions give, and the messages for faulty ones.

#include "reports/dataset.h"
#include "reports/expression.h"

#include "support/qtprint.h"

#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace gw::rpt;

namespace {

// Four rows in two groups of two ("half"); the default scope is the whole report.
class TableContext : public EvalContext {
public:
    // The rows differ where the cases need it: row 1 is flagged, row 2 has blanks around and
    // inside its notes, and row 3 has a blank length, empty dates and a fraction. "nothing" is
    // null throughout. perfcount adds up to 8.5, as 2 in the first half and 6.5 in the second.
    TableContext()
        : m_data({"songtitle", "songlength", "act_fk_a", "act_fk_c", "place_flg", "dcreated", "ERROR_TIME",
                  "perfcount", "notes", "nothing"})
    {
        const QDateTime t(QDate(2015, 12, 21), QTime(14, 5, 9));
        m_data.addRow({"Harbour Lights", "04:15", 3, 0, false, QDate(2026, 3, 13), t, 2, "Capo 2   ", QVariant()});
        m_data.addRow({"Break", "15:00", 3, 0, true, QDate(2026, 3, 13), t, 0, "", QVariant()});
        m_data.addRow({"Neon Avenue", "03:28", 3, 5, false, QDate(2026, 3, 13), t, 5, "  two  words ", QVariant()});
        m_data.addRow({"Stompbox", "  :", 3, 0, false, QDate(), QDateTime(), 1.5, "", QVariant()});
    }
    // Also moves the "half" group, which scopeRows() works out from the current row.
    void setRow(int row) { m_row = row; }

    int currentRow() const override { return m_row; }
    int rowCount() const override { return m_data.rowCount(); }
    // A name that is not found has a negative index, which is how a misspelt column ends in "the
    // data has no column named" and not in an empty value.
    bool hasColumn(const QString& name) const override { return m_data.columnIndex(name) >= 0; }
    // fromVariant() turns the stored type into one of the language's kinds: text, number, flag,
    // date, or the empty value for a null QVariant.
    Value column(int row, const QString& name) const override
    {
        return Value::fromVariant(m_data.value(row, m_data.columnIndex(name)));
    }
    // Ranges run from the first row to one past the last, so {2, 4} is rows 2 and 3. An unknown
    // name returns false and leaves *rows alone; the evaluator turns that into "no group named".
    bool scopeRows(const QString& scope, RowRange* rows) const override
    {
        // A total written without a scope, such as sum(perfcount), arrives with an empty name and
        // means the same as 'report'.
        if (scope.isEmpty() || scope == QLatin1String("report")) {
            *rows = {0, m_data.rowCount()};
            return true;
        }
        // The group follows the current row: sum(perfcount, 'half') gives 2 + 0 = 2 at row 0 and 5
        // + 1.5 = 6.5 at row 3.
        if (scope == QLatin1String("half")) {
            *rows = m_row < 2 ? RowRange{0, 2} : RowRange{2, 4};
            return true;
        }
        return false;
    }
    int page() const override { return 2; }
    int pages() const override { return 5; }
    // A fixed day keeps date arithmetic repeatable: from 13 March to 1 April is 19 days, whenever
    // the test runs.
    QDate today() const override { return QDate(2026, 4, 1); }
    AggregateCache* aggregateCache() const override { return &m_cache; }

private:
    TableDataSet m_data;
    int m_row = 0;
    // Mutable because the const accessor hands out a cache that evaluation fills. It lives as long
    // as the context, so totals are kept for one set of rows.
    mutable AggregateCache m_cache;
};

// One line of a test table. Rows count from 0, and the texts are read as UTF-8, which the umlaut
// cases depend on.
struct Case {
    const char* expression;
    int row;
    const char* result;  // the printed text, or "!" followed by part of the error message
};

// Evaluates and says what came out: the printed text, or "!" and the message.
QString outcome(const QString& text, int row)
{
    // Parse and evaluation faults come out in the same form, message then " @" and a position
    // counted from 0, so a table can mix both kinds with ordinary results.
    Expression e;
    ExprError error;
    if (!Expression::parse(text, &e, &error))
        return QStringLiteral("!") + error.message + QStringLiteral(" @") + QString::number(error.position);
    // A new context for each outcome, so no cached total passes from one case to the next.
    TableContext context;
    context.setRow(row);
    Value v;
    if (!e.evaluate(context, &v, &error))
        return QStringLiteral("!") + error.message + QStringLiteral(" @") + QString::number(error.position);
    return v.display();
}

// A faulty case needs to match just a part of the message, so a table may name the position, as in
// "is empty @0", or leave it out. A proper result must match in full.
void check(const Case& c)
{
    const QString got = outcome(QString::fromUtf8(c.expression), c.row);
    const QString want = QString::fromUtf8(c.result);
    // The leading "!" marks an expected error, so a printed result that itself begins with "!"
    // cannot be written in these tables.
    if (want.startsWith(QLatin1Char('!')))
        EXPECT_TRUE(got.startsWith(QLatin1Char('!')) && got.contains(want.mid(1)))
            << c.expression << "\n  got: " << got.toStdString() << "\n want: " << c.result;
    else
        EXPECT_EQ(got, want) << c.expression;
}

} // namespace

TEST(Expressions, ValuesColumnsAndOperators)
{
    // Precedence shows in the numbers: 1.5 * 4 - 10 / 4 is 6 - 2.5 = 3.5, while (1 + 2) * 3 is 9.
    // A quote doubled inside its own kind of quotes stands for one. Adding to a date counts days,
    // so 13 March + 30 is 12 April.
    const Case cases[] = {
        {"songtitle", 0, "Harbour Lights"},
        {"SongTitle", 2, "Neon Avenue"},           // columns are found without regard to case
        {"act_fk_c", 2, "5"},                       // suffixed columns of a joined set list
        {"act_fk_a + act_fk_c", 2, "8"},
        {"'it''s' + \" \"\"so\"\"\"", 0, "it's \"so\""},
        {"\"Song: \" + songtitle", 0, "Song: Harbour Lights"},
        {"1.5 * 4 - 10 / 4", 0, "3.5"},
        {"7 % 3", 0, "1"},
        {"-perfcount", 2, "-5"},
        {"perfcount / 0", 0, ""},                   // an odd row cannot stop a report
        {"nothing + 'x'", 0, "x"},                  // an empty value joins as empty text
        {"nothing + 2", 0, "2"},
        {"place_flg", 1, "Yes"},
        {"place_flg", 0, "No"},
        {"perfcount", 3, "1.5"},
        {"dcreated", 0, "03/13/2026"},
        {"dcreated + 30", 0, "04/12/2026"},
        {"today() - dcreated", 0, "19"},
        {"dcreated + 999999999999", 0, ""},         // past any calendar: empty, not a wrapped date
        {"true and not false", 0, "Yes"},
        {"false or place_flg", 1, "Yes"},
        {"!place_flg && perfcount > 1", 0, "Yes"},
        {"(1 + 2) * 3", 0, "9"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Expressions, Comparisons)
{
    // An empty value takes the kind of the other side, which is why "nothing" equals both '' and
    // 0. Text compares by code, so 'a' (97) is not below 'B' (66). Different kinds are refused and
    // not converted.
    const Case cases[] = {
        {"notes = 'Capo 2'", 0, "Yes"},             // trailing blanks do not count
        {"notes == 'Capo'", 0, "No"},               // text equality is exact otherwise
        {"songtitle < 'Neon'", 0, "Yes"},
        {"'a' < 'B'", 0, "No"},                     // by character code
        {"perfcount >= 2", 0, "Yes"},
        {"perfcount <> 2", 0, "No"},
        {"perfcount != 2", 2, "Yes"},
        {"dcreated > today()", 0, "No"},
        {"dcreated < today()", 3, "Yes"},           // an empty date sorts first
        {"nothing = ''", 0, "Yes"},
        {"nothing = 0", 0, "Yes"},
        {"ERROR_TIME > dcreated", 0, "No"},
        {"'x' = 1", 0, "!cannot compare text with a number"},
        {"1 < 2 < 3", 0, "!cannot be chained"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Expressions, Functions)
{
    // val() reads the leading number and gives 0 where there is none: 12 - 3.5 + 0 + 0 = 8.5.
    // substr() counts from 1 and takes a start of 0 as the beginning. getsetlength() carries
    // seconds over: 317 s are 5 min 17 s, so 42:317 becomes 47:17.
    const Case cases[] = {
        {"iif(place_flg, 'cue', 'song')", 1, "cue"},
        {"iif(place_flg, 'cue', 'song')", 0, "song"},
        {"iif(true, 'ok', upper(1))", 0, "ok"},     // the branch not taken is not evaluated
        {"'[' + trim(notes) + ']'", 2, "[two  words]"},
        {"'[' + ltrim(notes) + ']'", 2, "[two  words ]"},
        {"'[' + rtrim(notes) + ']'", 2, "[  two  words]"},
        {"upper(songtitle)", 0, "HARBOUR LIGHTS"},
        {"lower('ÄB')", 0, "äb"},
        {"len(songtitle)", 2, "11"},
        {"left(songlength, 2) + '|' + right(songlength, 2)", 0, "04|15"},
        {"left('abc', 10) + left('abc', -1)", 0, "abc"},
        {"substr('songtitle', 5)", 0, "title"},
        {"substr('songtitle', 5, 2) + substr('ab', 0, 1)", 0, "tia"},
        {"val('  12abc') + val('-3.5') + val('') + val(' :')", 0, "8.5"},
        {"str(perfcount) + '/' + str(2.5, 2) + '/' + str(dcreated)", 0, "2/2.50/03/13/2026"},
        {"empty(nothing) and empty('   ') and empty(0) and not empty('x')", 0, "Yes"},
        {"datetext(dcreated)", 0, "03/13/2026"},
        {"datetext(dcreated)", 3, ""},
        {"datetext(ERROR_TIME)", 0, "12/21/2015 02:05:09 PM"},
        {"datetext(today())", 0, "04/01/2026"},
        {"getsetlength('42:317')", 0, "47:17"},
        {"'Page ' + str(page()) + ' of ' + str(pages())", 0, "Page 2 of 5"},
        {"TRIM(SongTitle)", 0, "Harbour Lights"},   // function names too
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Expressions, TotalsOverTheReportAndAGroup)
{
    // Running totals stop at the current row: runsum(perfcount) at row 2 is 2 + 0 + 5 = 7, but 5
    // within 'half', which starts there. The set length adds minutes 4 + 15 + 3 + 0 = 22 and
    // seconds 15 + 0 + 28 + 0 = 43, the blank length counting as 0. Row numbers in messages count
    // from 1.
    const Case cases[] = {
        {"sum(perfcount)", 0, "8.5"},
        {"sum(perfcount, 'half')", 0, "2"},
        {"sum(perfcount, 'half')", 3, "6.5"},
        {"count()", 0, "4"},
        {"count(not place_flg)", 0, "3"},
        {"count(true, 'half')", 2, "2"},
        {"runcount(not place_flg, 'report')", 0, "1"},
        {"runcount(not place_flg, 'report')", 1, "1"},   // a placeholder takes no number
        {"runcount(not place_flg, 'report')", 2, "2"},
        {"runsum(perfcount)", 2, "7"},
        {"runsum(perfcount, 'half')", 2, "5"},
        // A set's raw total, minutes and seconds summed apart, then normalised.
        {"getsetlength(str(sum(val(left(songlength, 2)))) + ':' + str(sum(val(right(songlength, 2)))))", 0,
         "22:43"},
        {"sum(songtitle)", 0, "!sum() adds numbers, but row 1 gives text"},
        {"count(perfcount)", 0, "!needs true or false"},
        {"sum(perfcount, 'nogroup')", 0, "!no group named 'nogroup'"},
        {"sum(perfcount, songtitle)", 0, "!must be written as text"},
        {"sum(sum(perfcount))", 0, "!cannot be used inside another total"},
        {"sum(page())", 0, "!cannot be used inside a total"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Expressions, TypeErrorsAreNamed)
{
    // These expressions parse; the fault shows when they meet values, so the row matters. In "not
    // place_flg and 1" the left side is true at row 0, so the right side decides and has to be
    // looked at. "title" is left out of the table's columns.
    const Case cases[] = {
        {"'Page ' + page()", 0, "!'+' cannot join text and a number; turn it into text with str()"},
        {"songtitle + place_flg", 0, "!'+' cannot join text and a flag"},
        {"upper(perfcount)", 0, "!upper() needs text, not a number"},
        {"getsetlength(42)", 0, "!getsetlength() needs text, not a number"},
        {"datetext(songtitle)", 0, "!datetext() needs a date, not text"},
        {"not songtitle", 0, "!'not' needs true or false, not text"},
        {"iif(perfcount, 1, 2)", 0, "!the condition of iif() needs true or false, not a number"},
        {"not place_flg and 1", 0, "!'and' needs true or false, not a number"},
        {"songtitle * 2", 0, "!'*' needs numbers, not text and a number"},
        {"-songtitle", 0, "!'-' needs a number, not text"},
        {"left(songtitle, 'x')", 0, "!argument 2 of left() must be a number, not text"},
        {"str('x', 2)", 0, "!str() with decimals needs a number"},
        {"title", 0, "!the data has no column named 'title'"},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(Expressions, SyntaxErrorsSayWhatAndWhere)
{
    // Positions count from 0: "upper(songtitle" has 15 characters, so its missing bracket is
    // reported at 15, the end. Character numbers inside a message count from 1, as in "the '(' at
    // character 1" for the very first one.
    const Case cases[] = {
        {"", 0, "!the expression is empty @0"},
        {"   ", 0, "!the expression is empty"},
        {"upper(songtitle", 0, "!expected ',' or ')' in the call of upper(), found end of the expression @15"},
        {"(1 + 2", 0, "!expected ')' to close the '(' at character 1"},
        {"1 +", 0, "!the expression ends where a value is expected @3"},
        {"'open", 0, "!text started with ' is not closed @0"},
        {"uper(songtitle)", 0, "!unknown function 'uper' @0"},
        {"trim()", 0, "!trim() takes 1 argument, not 0"},
        {"iif(true, 1)", 0, "!iif() takes 3 arguments, not 2"},
        {"substr('a')", 0, "!substr() takes 2 to 3 arguments, not 1"},
        {"songtitle songlength", 0, "!unexpected 'songlength' after the end of the expression @10"},
        {"1 $ 2", 0, "!unexpected character '$' @2"},
        {"2x", 0, "!a name cannot start with a digit"},
        {"1.", 0, "!needs digits after its decimal point"},
        {"and", 0, "!'and' needs a value before it"},
        {"system('rm -rf /')", 0, "!unknown function 'system'"},
        {"a, b", 0, "!unexpected ','"},
    };
    for (const Case& c : cases)
        check(c);

    // Deep nesting is refused instead of exhausting the stack.
    EXPECT_TRUE(outcome(QString(200, QLatin1Char('(')) + "1" + QString(200, QLatin1Char(')')), 0)
                    .contains("nested too deeply"));
    // Signs in a row nest like parentheses, each one the operand of the one before, so they meet
    // the same limit.
    EXPECT_TRUE(outcome(QString(100, QLatin1Char('-')) + "1", 0).contains("nested too deeply"));
    EXPECT_EQ(outcome(QString(30, QLatin1Char('(')) + "1" + QString(30, QLatin1Char(')')), 0), "1");
}

// What an expression reads is known from parsing alone, without a context or any rows. Column x
// exists in no table here.
TEST(Expressions, ReportWhatTheyRead)
{
    Expression e;
    ExprError error;
    ASSERT_TRUE(Expression::parse("iif(Place_flg, trim(songtitle), SONGTITLE + str(sum(x, 'set')))", &e, &error));
    // Names are collected in order of appearance, from both branches of iif() and from inside the
    // total. songtitle and SONGTITLE count once, in the spelling met first.
    EXPECT_EQ(e.columns(), QStringList({"Place_flg", "songtitle", "x"}));
    ASSERT_EQ(e.scopes().size(), 1);
    EXPECT_EQ(e.scopes()[0].scope, "set");
    EXPECT_FALSE(e.usesPageCount());
    ASSERT_TRUE(Expression::parse("str(page()) + '/' + str(pages())", &e, &error));
    EXPECT_TRUE(e.usesPageCount());
}

namespace {

// Runs work on a thread with a 1 MB stack, as small as a worker thread's can be, and waits.
void onSmallStack(const std::function<void()>& work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    // The stack size must be set before start(); a running thread keeps the one it has.
    thread->setStackSize(1024 * 1024);
    thread->start();
    // The work refers to the caller's local variables, so this must not return while the thread
    // runs. A failure here leaves this helper and not the test, so callers check the number of
    // results as well.
    ASSERT_TRUE(thread->wait(QDeadlineTimer(120000)));
}

// Joins the terms with the operator between them: chain("1", "+", 3) is "1+1+1", three terms and
// two operators.
QString chain(const QString& term, const QString& op, int terms)
{
    QStringList parts;
    for (int i = 0; i < terms; ++i)
        parts << term;
    return parts.join(op);
}

} // namespace

// A long chain of one operator is worked out in a loop: thousands of terms neither exhaust a small
// stack while evaluated nor while the parsed expression is freed.
TEST(Expressions, LongOperatorChainsEvaluateOnASmallStack)
{
    // Holds QString where Case holds literals, because these texts are built at run time.
    struct ChainCase {
        QString text;
        QString result;
    };
    // All texts stay below the limit of 20000 characters: 9000 ones with 8999 plus signs make
    // 17999. The values show that the whole chain was worked out from the left: 10 - 1899 * 10 =
    // -18980, and a last "false" or "true" still changes the outcome. Twenty twos give 2^20 =
    // 1048576.
    const QList<ChainCase> cases = {
        {chain("1", "+", 1900), "1900"},
        {chain("1", "+", 9000), "9000"},
        {chain("'a'", "+", 1900), QString(1900, QLatin1Char('a'))},
        {chain("true", "&&", 1900), "Yes"},
        {chain("true", " and ", 2000), "Yes"},
        {chain("true", "&&", 1899) + "&&false", "No"},
        {chain("false", "||", 2800), "No"},
        {chain("false", "||", 2799) + "||true", "Yes"},
        {chain("2", "*", 20) + "*" + chain("1", "*", 3000), "1048576"},
        {chain("10", "-", 1900), "-18980"},                       // (((10 - 10) - 10) ...)
        {chain("1 + 2 * 3", " - ", 1000), "5002"},                // 7, then 999 times - 1 + 6
        {chain("len(songtitle) = 14", " and ", 800), "Yes"},
        {chain("(" + chain("1", "+", 100) + ")", "*", 2), "10000"},
    };
    QList<QString> got;
    // outcome() parses, evaluates and frees the expression on the small stack, so all three are
    // covered. The list is read after the thread has finished and needs no lock.
    onSmallStack([&] {
        for (const ChainCase& c : cases)
            got.append(outcome(c.text, 0));
    });
    ASSERT_EQ(got.size(), cases.size());
    // The label is cut to 60 characters, since a failing text can be nearly 20000 long.
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].result) << cases[i].text.left(60).toStdString();
}

TEST(Expressions, ChainsPastTheLengthLimitAndFaultsInsideThemAreNamed)
{
    QList<QString> got;
    onSmallStack([&] {
        // 20000 ones and 19999 plus signs make 39999 characters, so the length is refused before
        // any term is looked at.
        got.append(outcome(chain("1", "+", 20000), 0));
        got.append(outcome(chain("true", "&&", 10000), 0));
        got.append(outcome(chain("1", " + ", 5) + " + 'x' + 1", 0));
        got.append(outcome(chain("true", " and ", 4) + " and 1 and true", 0));
        // The deepest nesting still accepted, with chains at every level.
        QString nested = "1";
        // Each pass adds one pair of parentheses and one to the value, so 31 passes give 1 + 31 =
        // 32.
        for (int i = 0; i < 31; ++i)
            nested = "(" + nested + " + 1)";
        got.append(outcome(nested, 0));
    });
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got[0], "!the expression is longer than 20000 characters @0");
    EXPECT_EQ(got[1], "!the expression is longer than 20000 characters @0");
    // The position is that of the operator at fault, not of the chain's start: five ones joined by
    // " + " take 17 characters, then a blank, so the plus before 'x' stands at 18.
    EXPECT_EQ(got[2], "!'+' cannot join text and a number; turn it into text with str() @18");
    // Likewise four "true" joined by " and " take 31 characters, which puts the "and" before the 1
    // at 32.
    EXPECT_EQ(got[3], "!'and' needs true or false, not a number @32");
    EXPECT_EQ(got[4], "32");
}

// The nesting the user guide states: 31 levels of parentheses or calls, not one more.
TEST(Expressions, NestingStopsWhereTheGuideSays)
{
    // Both helpers wrap the same text in n levels, so the result stays "x" and a failure can come
    // from the depth alone. A call costs one level, the same as a pair of parentheses.
    auto parens = [](int n) { return QString(n, QLatin1Char('(')) + "'x'" + QString(n, QLatin1Char(')')); };
    auto calls = [](int n) { return QString("trim(").repeated(n) + "'x'" + QString(n, QLatin1Char(')')); };
    EXPECT_EQ(outcome(parens(31), 0), "x");
    EXPECT_EQ(outcome(calls(31), 0), "x");
    EXPECT_TRUE(outcome(parens(32), 0).startsWith("!the expression is nested too deeply"));
    EXPECT_TRUE(outcome(calls(32), 0).startsWith("!the expression is nested too deeply"));
}
