// Random and damaged input: expressions, layout files and row files. Whatever comes in, the
// readers and the evaluator answer with a result or a message, never a crash or a hang.

#include "reportstest.h"

#include "reports/defaultlayouts.h"
#include "reports/expression.h"
#include "reports/paginator.h"
#include "reports/rowsjson.h"

#include "support/workfolder.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace gw::rpt;

namespace {

// Feeds random expressions, and shipped layouts and a row file with random damage, to the parsers,
// the evaluator and the paginator, and demands either success or a message. randomExpression()
// builds texts from grammar pieces and OneRow supplies the values they are evaluated against;
// mutate() cuts, inserts or overwrites a few bytes of a good file. Each test owns a generator with
// a fixed seed, so a failure can be repeated, and adding or removing one draw changes the inputs
// that follow it. Two of the tests also count successes, because a run in which everything failed
// at the first step would prove little.
class OneRow : public EvalContext {
public:
    int currentRow() const override { return 0; }
    int rowCount() const override { return 3; }
    // Only one-letter names exist, which also guarantees the first character that column() reads.
    bool hasColumn(const QString& name) const override { return name.size() == 1; }
    Value column(int row, const QString& name) const override
    {
        // The code unit modulo 4 picks the type: 'a' is 97, which leaves 1, a number; 'b' gives a
        // flag, 'c' a date and 'd' a text. The four column names among the atoms thus cover all
        // four types.
        switch (name.at(0).unicode() % 4) {
        case 0: return Value::text(QStringLiteral("t%1").arg(row));
        case 1: return Value::number(row - 1);
        case 2: return Value::flag(row % 2);
        default: return Value::date(QDate(2026, 1, 1 + row));
        }
    }
    // Accepts whatever scope name comes and answers with all three rows, in step with rowCount().
    bool scopeRows(const QString&, RowRange* rows) const override
    {
        *rows = {0, 3};
        return true;
    }
    int page() const override { return 1; }
    int pages() const override { return 1; }
    QDate today() const override { return QDate(2026, 1, 1); }
};

// A random expression from the grammar, of a bounded depth.
QString randomExpression(QRandomGenerator& rng, int depth)
{
    // "zz" has two letters, so hasColumn() refuses it and the unknown column gets tried as well.
    static const QStringList atoms = {"a", "b", "c", "d", "zz", "1", "0", "2.5", "'x'", "\"\"", "true", "false",
                                      "' 3:07 '", "page()", "pages()", "today()", "count()"};
    // The word operators carry their own spaces; without them "not " and "a" would run together
    // into the name "nota".
    static const QStringList unary = {"-", "not ", "!"};
    static const QStringList binary = {"+", "-", "*", "/", "%", "=", "==", "!=", "<>", "<", "<=", ">", ">=",
                                       " and ", " or ", "&&", "||"};
    static const QStringList functions = expressionFunctions();
    // The depth falls by one with each nesting, so the recursion ends at zero at the latest; one
    // time in four it ends early, which mixes short texts with deep ones.
    if (depth <= 0 || rng.bounded(4) == 0)
        return atoms[rng.bounded(int(atoms.size()))];
    switch (rng.bounded(4)) {
    case 0:
        return unary[rng.bounded(int(unary.size()))] + randomExpression(rng, depth - 1);
    case 1:
        // No parentheses are added here, so the parser has to sort out precedence in chains such
        // as a+b*c.
        return randomExpression(rng, depth - 1) + binary[rng.bounded(int(binary.size()))] + randomExpression(rng, depth - 1);
    case 2:
        return "(" + randomExpression(rng, depth - 1) + ")";
    default: {
        QStringList args;
        // Zero to three arguments, whatever the function takes, so calls with a wrong count come
        // up too.
        const int n = rng.bounded(4);
        for (int i = 0; i < n; ++i)
            args << (rng.bounded(5) == 0 ? "'report'" : randomExpression(rng, depth - 1));
        return functions[rng.bounded(int(functions.size()))] + "(" + args.join(", ") + ")";
    }
    }
}

QByteArray mutate(QRandomGenerator& rng, QByteArray bytes)
{
    static const QByteArray pieces[] = {"<", ">", "/>", "\"", "'", "&", "&amp;", "<text>", "</detail>", "(", ")",
                                        "=", " x=\"-1\"", " height=\"999in\"", "\n", "\xff", "\x00", "]]>", "<!--"};
    const int edits = 1 + rng.bounded(4);
    // The check for empty bytes comes before each edit because a removal can take the last byte,
    // and the next edit needs a position to work at.
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const int at = rng.bounded(int(bytes.size()));
        switch (rng.bounded(3)) {
        case 0:
            // A length that runs past the end is cut off there by QByteArray, so no clamping is
            // needed.
            bytes.remove(at, 1 + rng.bounded(8));
            break;
        case 1: {
            const QByteArray& p = pieces[rng.bounded(int(std::size(pieces)))];
            bytes.insert(at, p);
            break;
        }
        default:
            bytes[at] = char(rng.bounded(256));
        }
    }
    return bytes;
}

} // namespace

TEST(Robustness, RandomExpressionsParseAndEvaluateOrSayWhy)
{
    QRandomGenerator rng(20260313);
    OneRow context;
    int parsed = 0;
    int evaluated = 0;
    for (int i = 0; i < 4000; ++i) {
        QString text = randomExpression(rng, 5);
        if (rng.bounded(3) == 0) {
            // and some damaged ones
            const int at = rng.bounded(int(text.size()) + 1);
            text.insert(at, QChar(QLatin1Char("()',\"+$ \n"[rng.bounded(9)])));
        }
        Expression e;
        ExprError error;
        if (!Expression::parse(text, &e, &error)) {
            EXPECT_FALSE(error.message.isEmpty()) << text.toStdString();
            EXPECT_GE(error.position, 0) << text.toStdString();
            // A position equal to the length is valid: it marks a fault at the end of the text,
            // such as a missing operand.
            EXPECT_LE(error.position, text.size()) << text.toStdString();
            continue;
        }
        ++parsed;
        Value v;
        if (e.evaluate(context, &v, &error))
            ++evaluated;
        else
            EXPECT_FALSE(error.message.isEmpty()) << text.toStdString();
    }
    // The generator makes enough valid and well-typed expressions for the run to mean something.
    EXPECT_GT(parsed, 1000);
    EXPECT_GT(evaluated, 300);
}

TEST(Robustness, DamagedLayoutsLoadOrNameALine)
{
    QRandomGenerator rng(5150);
    TableDataSet data = gwtest::setlistRows({"One", "~Cue", "Two"}, {true, false, false});
    const QStringList names = defaultLayoutNames() << "rpterr";
    int loaded = 0;
    for (int i = 0; i < 1500; ++i) {
        // The remainder walks through the layouts in turn, so each gets nearly the same share of
        // the 1500 rounds.
        QFile file(defaultLayoutResource(names[i % names.size()]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = mutate(rng, file.readAll());
        Layout layout;
        QString error;
        if (!parseLayout(damaged, "/l/damaged.gwr", &layout, &error)) {
            EXPECT_TRUE(error.startsWith("/l/damaged.gwr line ")) << error.toStdString();
            continue;
        }
        ++loaded;
        RenderedReport report;
        RenderOptions options;
        // Damage can change heights and page sizes, so the page count is bounded to keep each
        // round short.
        options.maxPages = 50;
        if (paginateReport(layout, data, options, &report, &error)) {
            EXPECT_GE(report.pageCount(), 1);
        } else {
            // Less is asked than of the parser: a fault met while paginating must name the file,
            // but not a line.
            EXPECT_TRUE(error.startsWith("/l/damaged.gwr")) << error.toStdString();
        }
    }
    EXPECT_GT(loaded, 20);  // some damage leaves a layout that still reads, and it is drawn
}

TEST(Robustness, DamagedRowFilesLoadOrNameALine)
{
    QRandomGenerator rng(77);
    QFile file(gwtest::sourceDir() + "/tests/fixtures/reports/setlist.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read once for all rounds; mutate() takes its bytes by value, so the original stays intact.
    const QByteArray original = file.readAll();
    const Layout layout = gwtest::shippedLayout("rptSetlist");
    for (int i = 0; i < 1500; ++i) {
        TableDataSet rows;
        QString error;
        // The layout goes along so that its declared column types are checked against the damaged
        // values too. Success needs no check here.
        if (!parseRowsJson(mutate(rng, original), "rows.json", &layout, &rows, &error)) {
            EXPECT_TRUE(error.startsWith("rows.json line ")) << error.toStdString();
        }
    }
}
