/*
 * Turns the text of a report expression into a tree and computes its value for a row of data.
 * Expression::parse runs a Parser, which pulls tokens from a Lexer, builds ExprNodes by recursive
 * descent and notes the columns, scopes and page use it meets. Expression::evaluate walks that
 * tree with a fresh Evaluator; the EvalContext supplies column values, the current row, the rows
 * of a scope and possibly a cache of totals. Errors travel inside as exceptions with a message and
 * a character position, and both entry points turn them into a false return.
 */
#include "reports/expression.h"

#include "core/getsetlength.h"

#include <cmath>
#include <vector>

namespace gw::rpt {

namespace {

constexpr int kMaxLength = 20000;  // characters of one expression
constexpr int kMaxDepth = 64;      // nesting of parentheses, operators and calls

// A new function needs a value here, a row in kFunctions and a case in Evaluator::call(); one that
// adds up rows also belongs in isAggregate().
enum class Fn {
    Iif, Trim, Ltrim, Rtrim, Upper, Lower, Len, Left, Right, Substr, Val, Str, Empty, DateText,
    Today, GetSetLength, Sum, Count, RunSum, RunCount, Page, Pages
};

// One row of the function table. The argument limits count a scope name too, so sum(price, "city")
// has two. Names are in lower case, because parseCall() folds what was written before it searches.
struct FnInfo {
    const char* name;
    Fn fn;
    int minArgs;
    int maxArgs;
};

// count() and runcount() take an optional condition; every total takes an optional scope name.
constexpr FnInfo kFunctions[] = {
    {"iif", Fn::Iif, 3, 3},
    {"trim", Fn::Trim, 1, 1},
    {"ltrim", Fn::Ltrim, 1, 1},
    {"rtrim", Fn::Rtrim, 1, 1},
    {"upper", Fn::Upper, 1, 1},
    {"lower", Fn::Lower, 1, 1},
    {"len", Fn::Len, 1, 1},
    {"left", Fn::Left, 2, 2},
    {"right", Fn::Right, 2, 2},
    {"substr", Fn::Substr, 2, 3},
    {"val", Fn::Val, 1, 1},
    {"str", Fn::Str, 1, 2},
    {"empty", Fn::Empty, 1, 1},
    {"datetext", Fn::DateText, 1, 1},
    {"today", Fn::Today, 0, 0},
    {"getsetlength", Fn::GetSetLength, 1, 1},
    {"sum", Fn::Sum, 1, 2},
    {"count", Fn::Count, 0, 2},
    {"runsum", Fn::RunSum, 1, 2},
    {"runcount", Fn::RunCount, 0, 2},
    {"page", Fn::Page, 0, 0},
    {"pages", Fn::Pages, 0, 0},
};

bool isAggregate(Fn fn)
{
    return fn == Fn::Sum || fn == Fn::Count || fn == Fn::RunSum || fn == Fn::RunCount;
}

const FnInfo* findFunction(const QString& lowerName)
{
    for (const auto& f : kFunctions)
        if (lowerName == QLatin1String(f.name))
            return &f;
    return nullptr;
}

enum class BinOp { Add, Sub, Mul, Div, Mod, Eq, Ne, Lt, Le, Gt, Ge };

QString opText(BinOp op)
{
    switch (op) {
    case BinOp::Add: return QStringLiteral("+");
    case BinOp::Sub: return QStringLiteral("-");
    case BinOp::Mul: return QStringLiteral("*");
    case BinOp::Div: return QStringLiteral("/");
    case BinOp::Mod: return QStringLiteral("%");
    case BinOp::Eq: return QStringLiteral("=");
    case BinOp::Ne: return QStringLiteral("!=");
    case BinOp::Lt: return QStringLiteral("<");
    case BinOp::Le: return QStringLiteral("<=");
    case BinOp::Gt: return QStringLiteral(">");
    case BinOp::Ge: return QStringLiteral(">=");
    }
    return QString();
}

} // namespace

// One node of the parsed tree. literal is used by Literal nodes, name by Column and Call, fn and
// scope by Call, and ops by Binary alone; And and Or fill opPos without ops. Neg and Not hold one
// operand in args.
struct ExprNode {
    enum class Type { Literal, Column, Neg, Not, Binary, And, Or, Call };
    Type type = Type::Literal;
    // Index of a character in the source text, from 0; for a chain it is that of the first
    // operator.
    int pos = 0;
    Value literal;
    QString name;     // column name as written, or function name
    // A chain of operators of one precedence (a + b - c, a and b and c) is one node with every
    // operand in args: ops[i] and opPos[i] join args[i] and args[i + 1]. Evaluating a long chain
    // then takes a loop, not a tree as deep as the chain.
    std::vector<BinOp> ops;
    std::vector<int> opPos;
    Fn fn = Fn::Iif;
    QString scope;    // totals: "" default, "report" or a group name
    std::vector<std::unique_ptr<ExprNode>> args;
};

namespace {

// Thrown by Lexer::fail() and caught in Expression::parse(), so the parsing methods need no error
// results.
struct ParseFailure {
    ExprError error;
};

// A piece of the text with the index where it starts. number is set for Number only, and the text
// of a String comes without its quotes, doubled ones already reduced to one.
struct Token {
    enum Kind { End, Number, String, Ident, Op, LParen, RParen, Comma };
    Kind kind = End;
    QString text;
    double number = 0;
    int pos = 0;
};

// Cuts the text into tokens on demand. It keeps a reference to the text, so the string must
// outlive the lexer.
class Lexer {
public:
    explicit Lexer(const QString& text) : m_text(text) {}

    // Returns the next token and moves past it. At the end of the text it gives End, and goes on
    // giving it if called again.
    Token next()
    {
        while (m_i < m_text.size() && m_text.at(m_i).isSpace())
            ++m_i;
        Token t;
        t.pos = int(m_i);
        if (m_i >= m_text.size())
            return t;
        const QChar c = m_text.at(m_i);
        // The sign is not part of a number: -5 becomes the operator - and the number 5. A number
        // has to begin with a digit, so .5 ends in the error for an unexpected character.
        if (c.isDigit()) {
            qsizetype j = m_i;
            while (j < m_text.size() && m_text.at(j).isDigit())
                ++j;
            if (j < m_text.size() && m_text.at(j) == QLatin1Char('.')) {
                ++j;
                if (j >= m_text.size() || !m_text.at(j).isDigit())
                    fail(t.pos, QStringLiteral("a number needs digits after its decimal point"));
                while (j < m_text.size() && m_text.at(j).isDigit())
                    ++j;
            }
            if (j < m_text.size() && (m_text.at(j).isLetter() || m_text.at(j) == QLatin1Char('_')))
                fail(t.pos, QStringLiteral("a name cannot start with a digit"));
            t.kind = Token::Number;
            t.text = m_text.mid(m_i, j - m_i);
            t.number = t.text.toDouble();
            m_i = j;
            return t;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = m_i;
            while (j < m_text.size()
                   && (m_text.at(j).isLetterOrNumber() || m_text.at(j) == QLatin1Char('_')))
                ++j;
            t.kind = Token::Ident;
            t.text = m_text.mid(m_i, j - m_i);
            m_i = j;
            return t;
        }
        // Either quote may open a text and the same one has to close it, so the other can stand
        // inside freely. In 'it''s' the loop meets the quote after the t, sees a second one, adds
        // a single quote and goes on, which gives it's.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString s;
            qsizetype j = m_i + 1;
            for (;;) {
                if (j >= m_text.size())
                    fail(t.pos, QStringLiteral("text started with %1 is not closed").arg(c));
                if (m_text.at(j) == c) {
                    if (j + 1 < m_text.size() && m_text.at(j + 1) == c) {
                        s += c;  // a doubled quote stands for itself
                        j += 2;
                        continue;
                    }
                    break;
                }
                s += m_text.at(j);
                ++j;
            }
            t.kind = Token::String;
            t.text = s;
            m_i = j + 1;
            return t;
        }
        switch (c.unicode()) {
        case '(':
            ++m_i;
            t.kind = Token::LParen;
            return t;
        case ')':
            ++m_i;
            t.kind = Token::RParen;
            return t;
        case ',':
            ++m_i;
            t.kind = Token::Comma;
            return t;
        default:
            break;
        }
        // These must be tried before the single characters; otherwise <= would come out as <
        // followed by =. A lone & or | is in neither list and is refused.
        static const char* const twoChar[] = {"==", "!=", "<>", "<=", ">=", "&&", "||"};
        for (const char* op : twoChar) {
            if (m_text.mid(m_i, 2) == QLatin1String(op)) {
                t.kind = Token::Op;
                t.text = QLatin1String(op);
                m_i += 2;
                return t;
            }
        }
        if (QStringLiteral("+-*/%=<>!").contains(c)) {
            t.kind = Token::Op;
            t.text = c;
            ++m_i;
            return t;
        }
        fail(t.pos, QStringLiteral("unexpected character '%1'").arg(c));
    }

    [[noreturn]] static void fail(int pos, const QString& message) { throw ParseFailure{{message, pos}}; }

private:
    const QString& m_text;
    qsizetype m_i = 0;
};

// Recursive descent with one token of lookahead: m_tok is the token not yet used up, and a parse
// method leaves it on the first token it could not take. The levels call each other from loose to
// tight binding: or, and, not, comparison, + and -, then * / and %, unary minus, single value. So
// 1 + 2 * 3 = 7 and ok is read as ((1 + (2 * 3)) = 7) and ok.
class Parser {
public:
    explicit Parser(const QString& text) : m_lexer(text) { advance(); }

    std::unique_ptr<ExprNode> parseAll()
    {
        if (m_tok.kind == Token::End)
            Lexer::fail(0, QStringLiteral("the expression is empty"));
        auto node = parseOr();
        if (m_tok.kind != Token::End)
            Lexer::fail(m_tok.pos, QStringLiteral("unexpected %1 after the end of the expression")
                                       .arg(describe(m_tok)));
        return node;
    }

    // Filled while parsing and complete once parseAll() has returned; Expression::parse() then
    // takes them over.
    QStringList columns;
    QList<Expression::ScopeUse> scopes;
    bool usesPages = false;
    bool usesTotals = false;

private:
    void advance() { m_tok = m_lexer.next(); }

    static QString describe(const Token& t)
    {
        switch (t.kind) {
        case Token::End: return QStringLiteral("end of the expression");
        case Token::Number: return QStringLiteral("number %1").arg(t.text);
        case Token::String: return QStringLiteral("text \"%1\"").arg(t.text);
        case Token::Ident: return QStringLiteral("'%1'").arg(t.text);
        case Token::Op: return QStringLiteral("'%1'").arg(t.text);
        case Token::LParen: return QStringLiteral("'('");
        case Token::RParen: return QStringLiteral("')'");
        case Token::Comma: return QStringLiteral("','");
        }
        return QString();
    }

    // The lexer delivers and, or and not as plain names; they become operators here, in upper or
    // lower case.
    bool isKeyword(const char* word) const
    {
        return m_tok.kind == Token::Ident && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return m_tok.kind == Token::Op && m_tok.text == QLatin1String(op); }

    // Counts nesting for as long as it lives and so bounds the recursion of the parser, and with
    // it the depth of the tree that eval() walks. A pair of parentheses takes two levels, one in
    // parsePrimary() and one in parseOr(): 31 nested pairs reach 1 + 2 * 31 = 63 and pass, 32
    // would need 65.
    struct DepthGuard {
        explicit DepthGuard(Parser& p, int pos) : parser(p)
        {
            if (++parser.m_depth > kMaxDepth)
                Lexer::fail(pos, QStringLiteral("the expression is nested too deeply"));
        }
        ~DepthGuard() { --parser.m_depth; }
        Parser& parser;
    };

    static std::unique_ptr<ExprNode> make(ExprNode::Type type, int pos)
    {
        auto n = std::make_unique<ExprNode>();
        n->type = type;
        n->pos = pos;
        return n;
    }

    // With a single operand no Or node is made and the operand itself goes up; the other chain
    // levels do the same. Later operands join the same node, so a long chain costs no depth.
    std::unique_ptr<ExprNode> parseOr()
    {
        DepthGuard guard(*this, m_tok.pos);
        auto left = parseAnd();
        if (!(isKeyword("or") || isOp("||")))
            return left;
        auto n = make(ExprNode::Type::Or, m_tok.pos);
        n->args.push_back(std::move(left));
        while (isKeyword("or") || isOp("||")) {
            n->opPos.push_back(m_tok.pos);
            advance();
            n->args.push_back(parseAnd());
        }
        return n;
    }

    std::unique_ptr<ExprNode> parseAnd()
    {
        auto left = parseNot();
        if (!(isKeyword("and") || isOp("&&")))
            return left;
        auto n = make(ExprNode::Type::And, m_tok.pos);
        n->args.push_back(std::move(left));
        while (isKeyword("and") || isOp("&&")) {
            n->opPos.push_back(m_tok.pos);
            advance();
            n->args.push_back(parseNot());
        }
        return n;
    }

    // 'not' takes in a whole comparison: not a = b means not (a = b). It calls itself so that not
    // not a works, and each step counts against the depth limit.
    std::unique_ptr<ExprNode> parseNot()
    {
        if (isKeyword("not") || isOp("!")) {
            DepthGuard guard(*this, m_tok.pos);
            auto n = make(ExprNode::Type::Not, m_tok.pos);
            advance();
            n->args.push_back(parseNot());
            return n;
        }
        return parseComparison();
    }

    // Allows one comparison operator at most. After the right side the token is tested once more,
    // so that a < b < c gets a message of its own instead of a general one.
    std::unique_ptr<ExprNode> parseComparison()
    {
        auto left = parseAdditive();
        static const std::pair<const char*, BinOp> ops[] = {
            {"=", BinOp::Eq}, {"==", BinOp::Eq}, {"!=", BinOp::Ne}, {"<>", BinOp::Ne},
            {"<", BinOp::Lt}, {"<=", BinOp::Le}, {">", BinOp::Gt}, {">=", BinOp::Ge}};
        for (const auto& [text, op] : ops) {
            if (isOp(text)) {
                auto n = make(ExprNode::Type::Binary, m_tok.pos);
                n->ops.push_back(op);
                n->opPos.push_back(m_tok.pos);
                advance();
                n->args.push_back(std::move(left));
                n->args.push_back(parseAdditive());
                for (const auto& [text2, op2] : ops) {
                    (void)op2;
                    if (isOp(text2))
                        Lexer::fail(m_tok.pos, QStringLiteral("comparisons cannot be chained; join them with 'and'"));
                }
                return n;
            }
        }
        return left;
    }

    // a - b + c becomes one node with args a, b, c and ops Sub, Add; Evaluator::eval() applies
    // them from left to right.
    std::unique_ptr<ExprNode> parseAdditive()
    {
        auto left = parseMultiplicative();
        if (!(isOp("+") || isOp("-")))
            return left;
        auto n = make(ExprNode::Type::Binary, m_tok.pos);
        n->args.push_back(std::move(left));
        while (isOp("+") || isOp("-")) {
            n->ops.push_back(isOp("+") ? BinOp::Add : BinOp::Sub);
            n->opPos.push_back(m_tok.pos);
            advance();
            n->args.push_back(parseMultiplicative());
        }
        return n;
    }

    std::unique_ptr<ExprNode> parseMultiplicative()
    {
        auto left = parseUnary();
        if (!(isOp("*") || isOp("/") || isOp("%")))
            return left;
        auto n = make(ExprNode::Type::Binary, m_tok.pos);
        n->args.push_back(std::move(left));
        while (isOp("*") || isOp("/") || isOp("%")) {
            n->ops.push_back(isOp("*") ? BinOp::Mul : isOp("/") ? BinOp::Div : BinOp::Mod);
            n->opPos.push_back(m_tok.pos);
            advance();
            n->args.push_back(parseUnary());
        }
        return n;
    }

    // A minus binds tighter than * and /, so -a * b is (-a) * b.
    std::unique_ptr<ExprNode> parseUnary()
    {
        if (isOp("-")) {
            DepthGuard guard(*this, m_tok.pos);
            auto n = make(ExprNode::Type::Neg, m_tok.pos);
            advance();
            n->args.push_back(parseUnary());
            return n;
        }
        return parsePrimary();
    }

    std::unique_ptr<ExprNode> parsePrimary()
    {
        // A copy, because advance() overwrites m_tok while the name, value and position are still
        // needed.
        const Token t = m_tok;
        switch (t.kind) {
        case Token::Number: {
            advance();
            auto n = make(ExprNode::Type::Literal, t.pos);
            n->literal = Value::number(t.number);
            return n;
        }
        case Token::String: {
            advance();
            auto n = make(ExprNode::Type::Literal, t.pos);
            n->literal = Value::text(t.text);
            return n;
        }
        case Token::LParen: {
            DepthGuard guard(*this, t.pos);
            advance();
            auto n = parseOr();
            if (m_tok.kind != Token::RParen)
                Lexer::fail(m_tok.pos, QStringLiteral("expected ')' to close the '(' at character %1, found %2")
                                           .arg(t.pos + 1).arg(describe(m_tok)));
            advance();
            return n;
        }
        case Token::Ident: {
            advance();
            // A name whose next token is '(' is taken as a function, whatever the name; blanks
            // between the two make no difference.
            if (m_tok.kind == Token::LParen)
                return parseCall(t);
            const QString lower = t.text.toLower();
            if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
                auto n = make(ExprNode::Type::Literal, t.pos);
                n->literal = Value::flag(lower == QLatin1String("true"));
                return n;
            }
            if (lower == QLatin1String("and") || lower == QLatin1String("or") || lower == QLatin1String("not"))
                Lexer::fail(t.pos, QStringLiteral("'%1' needs a value before it").arg(t.text));
            auto n = make(ExprNode::Type::Column, t.pos);
            n->name = t.text;
            // A column is listed once, in the spelling met first: Price + PRICE gives just Price.
            bool known = false;
            for (const QString& c : std::as_const(columns))
                known = known || c.compare(t.text, Qt::CaseInsensitive) == 0;
            if (!known)
                columns.append(t.text);
            return n;
        }
        case Token::End:
            Lexer::fail(t.pos, QStringLiteral("the expression ends where a value is expected"));
        default:
            Lexer::fail(t.pos, QStringLiteral("expected a value, found %1").arg(describe(t)));
        }
    }

    // Reads a call, starting with m_tok on the '('. The name is checked before the arguments and
    // their number after them, so an error inside an argument is reported ahead of a wrong count.
    std::unique_ptr<ExprNode> parseCall(const Token& nameTok)
    {
        DepthGuard guard(*this, nameTok.pos);
        const FnInfo* info = findFunction(nameTok.text.toLower());
        if (!info)
            Lexer::fail(nameTok.pos, QStringLiteral("unknown function '%1'").arg(nameTok.text));
        auto n = make(ExprNode::Type::Call, nameTok.pos);
        n->fn = info->fn;
        n->name = QLatin1String(info->name);
        advance(); // '('
        const bool aggregate = isAggregate(info->fn);
        if (aggregate) {
            usesTotals = true;
            // The flag stays set until the closing parenthesis, so a total nested deeper in the
            // arguments is caught too, as in sum(iif(a, count(), 0)).
            if (m_inAggregate)
                Lexer::fail(nameTok.pos, QStringLiteral("%1() cannot be used inside another total").arg(n->name));
            m_inAggregate = true;
        }
        std::vector<Token> argStarts;
        // An empty pair of parentheses gives no arguments; after a comma parseOr() demands another
        // one, so left(a,) fails.
        if (m_tok.kind != Token::RParen) {
            for (;;) {
                argStarts.push_back(m_tok);
                n->args.push_back(parseOr());
                if (m_tok.kind == Token::Comma) {
                    advance();
                    continue;
                }
                if (m_tok.kind != Token::RParen)
                    Lexer::fail(m_tok.pos, QStringLiteral("expected ',' or ')' in the call of %1(), found %2")
                                               .arg(n->name, describe(m_tok)));
                break;
            }
        }
        advance(); // ')'
        if (aggregate)
            m_inAggregate = false;
        const int count = int(n->args.size());
        if (count < info->minArgs || count > info->maxArgs) {
            const QString wanted = info->minArgs == info->maxArgs
                ? QString::number(info->minArgs)
                : QStringLiteral("%1 to %2").arg(info->minArgs).arg(info->maxArgs);
            Lexer::fail(nameTok.pos, QStringLiteral("%1() takes %2 argument%3, not %4")
                                         .arg(n->name, wanted, info->maxArgs == 1 ? QString() : QStringLiteral("s"))
                                         .arg(count));
        }
        // Of two arguments the last is the scope, so the rows of a group are counted with
        // count(true, "city"). A lone argument is the value or the condition, not a scope.
        if (aggregate && count == 2) {
            // The scope is a name written as text: it must be known when the layout is read.
            const ExprNode& scope = *n->args.back();
            if (scope.type != ExprNode::Type::Literal || scope.literal.kind() != Value::Kind::Text)
                Lexer::fail(scope.pos, QStringLiteral("the last argument of %1() names a group or \"report\" and must be written as text")
                                           .arg(n->name));
            // Text and position have to be taken before pop_back(), which destroys the node that
            // scope refers to. After that args holds just the value or condition, as
            // runningTotals() expects.
            n->scope = scope.literal.asText();
            scopes.append({n->scope, scope.pos});
            n->args.pop_back();
        }
        // Page numbers are kept out of totals: a cached total is found by node and rows, so it
        // would keep the number of the page that filled it. usesPages notes pages() alone, not
        // page().
        if (info->fn == Fn::Page || info->fn == Fn::Pages) {
            if (m_inAggregate)
                Lexer::fail(nameTok.pos, QStringLiteral("%1() cannot be used inside a total").arg(n->name));
            usesPages = usesPages || info->fn == Fn::Pages;
        }
        return n;
    }

    Lexer m_lexer;
    Token m_tok;
    int m_depth = 0;
    bool m_inAggregate = false;
};

} // namespace

// ---- evaluation ---------------------------------------------------------------------------

struct EvalFailure {
    ExprError error;
};

// Computes one value. m_row starts as the context's current row, but runningTotals() moves it from
// row to row, so column values must be read through m_row. Failures leave as EvalFailure and are
// caught in Expression::evaluate().
class Evaluator {
public:
    explicit Evaluator(const EvalContext& context)
        : m_ctx(context), m_row(context.currentRow())
    {
    }

    Value eval(const ExprNode& n)
    {
        switch (n.type) {
        case ExprNode::Type::Literal:
            return n.literal;
        case ExprNode::Type::Column:
            // Tested before the row, so that a wrong name is reported even when there is no
            // current row (m_row below 0), where a known column is empty.
            if (!m_ctx.hasColumn(n.name))
                fail(n, QStringLiteral("the data has no column named '%1'").arg(n.name));
            return m_row < 0 ? Value() : m_ctx.column(m_row, n.name);
        case ExprNode::Type::Neg: {
            const Value v = eval(*n.args[0]);
            if (v.isEmpty())
                return v;
            if (v.kind() != Value::Kind::Number)
                fail(n, QStringLiteral("'-' needs a number, not %1").arg(Value::kindName(v.kind())));
            return Value::number(-v.asNumber());
        }
        case ExprNode::Type::Not:
            return Value::flag(!condition(*n.args[0], n, QStringLiteral("'not'")));
        case ExprNode::Type::And:
            // Left to right, stopping at the first false operand.
            for (size_t i = 0; i < n.args.size(); ++i)
                if (!condition(*n.args[i], operatorPos(n, i), QStringLiteral("'and'")))
                    return Value::flag(false);
            return Value::flag(true);
        case ExprNode::Type::Or:
            // Stops at the first true operand; what follows is not evaluated and cannot fail.
            for (size_t i = 0; i < n.args.size(); ++i)
                if (condition(*n.args[i], operatorPos(n, i), QStringLiteral("'or'")))
                    return Value::flag(true);
            return Value::flag(false);
        case ExprNode::Type::Binary: {
            // The operators of a chain bind to the left: ((a + b) - c) + d.
            Value result = eval(*n.args[0]);
            for (size_t i = 1; i < n.args.size(); ++i)
                result = binary(n.ops[i - 1], n.opPos[i - 1], std::move(result), eval(*n.args[i]));
            return result;
        }
        case ExprNode::Type::Call:
            return call(n);
        }
        return {};
    }

    [[noreturn]] static void fail(const ExprNode& n, const QString& message) { fail(n.pos, message); }
    [[noreturn]] static void fail(int pos, const QString& message) { throw EvalFailure{{message, pos}}; }

private:
    // The operator that takes operand i of a chain: the first one for the first two operands.
    static int operatorPos(const ExprNode& chain, size_t operand)
    {
        // In a and b and c, operands 0 and 1 belong to the first operator and operand 2 to the
        // second. A node without operators falls back on its own position.
        return chain.opPos.empty() ? chain.pos : chain.opPos[operand == 0 ? 0 : operand - 1];
    }

    bool condition(const ExprNode& arg, const ExprNode& at, const QString& what)
    {
        return condition(arg, at.pos, what);
    }

    // Empty counts as false, but numbers and text are refused rather than converted, so a number
    // qty has to be written as iif(qty <> 0, ...).
    bool condition(const ExprNode& arg, int at, const QString& what)
    {
        const Value v = eval(arg);
        if (v.isEmpty())
            return false;
        if (v.kind() != Value::Kind::Flag)
            fail(at, QStringLiteral("%1 needs true or false, not %2").arg(what, Value::kindName(v.kind())));
        return v.asFlag();
    }

    // What an empty value counts as beside one of the given kind. Dates have no such substitute;
    // the value stays empty and compare() orders it itself.
    static Value emptyOf(Value::Kind kind)
    {
        switch (kind) {
        case Value::Kind::Text: return Value::text(QString());
        case Value::Kind::Number: return Value::number(0);
        case Value::Kind::Flag: return Value::flag(false);
        default: return Value();
        }
    }

    // Strips blanks only, not tabs or line breaks. The result is a view into s and must not
    // outlive it.
    static QStringView withoutTrailingBlanks(const QString& s)
    {
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        return QStringView(s).left(n);
    }

    // -1, 0, 1; fails for values that cannot be compared.
    int compare(int pos, Value a, Value b)
    {
        using K = Value::Kind;
        // Two empty values are equal. Beside another kind an empty one takes that kind's empty
        // form, so empty = 0 and empty = "" are both true.
        if (a.isEmpty() && b.isEmpty())
            return 0;
        if (a.isEmpty())
            a = emptyOf(b.kind());
        if (b.isEmpty())
            b = emptyOf(a.kind());
        // An empty date sorts before every date.
        if (a.isEmpty())
            return -1;
        if (b.isEmpty())
            return 1;
        // A date beside a date with time counts as midnight of that day, so 1 May is less than 1
        // May 08:00.
        if (a.kind() == K::Date && b.kind() == K::DateTime)
            a = Value::dateTime(QDateTime(a.asDate(), QTime(0, 0)));
        if (b.kind() == K::Date && a.kind() == K::DateTime)
            b = Value::dateTime(QDateTime(b.asDate(), QTime(0, 0)));
        if (a.kind() != b.kind())
            fail(pos, QStringLiteral("cannot compare %1 with %2").arg(Value::kindName(a.kind()), Value::kindName(b.kind())));
        switch (a.kind()) {
        case K::Text: {
            // Case matters here, trailing blanks do not: "ab " equals "ab" but not "AB".
            const int c = withoutTrailingBlanks(a.asText()).compare(withoutTrailingBlanks(b.asText()));
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case K::Number:
            return a.asNumber() < b.asNumber() ? -1 : a.asNumber() > b.asNumber() ? 1 : 0;
        case K::Flag:
            return int(a.asFlag()) - int(b.asFlag());
        case K::Date:
            return a.asDate() < b.asDate() ? -1 : a.asDate() > b.asDate() ? 1 : 0;
        case K::DateTime:
            return a.asDateTime() < b.asDateTime() ? -1 : a.asDateTime() > b.asDateTime() ? 1 : 0;
        case K::Empty:
            break;
        }
        return 0;
    }

    // A date some days later (or earlier); beyond any calendar the result is empty.
    static Value shifted(const QDate& date, double days)
    {
        // The range is tested before the cast, since converting a double that does not fit into
        // the integer is undefined. floor() rounds down on both sides of zero: a date + 1.5 moves
        // on one day, a date - 1.5 goes back two.
        if (!std::isfinite(days) || std::fabs(days) > 100'000'000)
            return Value();
        return Value::date(date.addDays(qint64(std::floor(days))));
    }

    // One operator of a chain applied to its two values; pos is the operator's.
    Value binary(BinOp op, int pos, Value a, Value b)
    {
        using K = Value::Kind;
        // Comparisons come first because compare() has its own rules for empty values: two empty
        // operands give true for =, whereas the arithmetic below gives an empty result.
        switch (op) {
        case BinOp::Eq: return Value::flag(compare(pos, a, b) == 0);
        case BinOp::Ne: return Value::flag(compare(pos, a, b) != 0);
        case BinOp::Lt: return Value::flag(compare(pos, a, b) < 0);
        case BinOp::Le: return Value::flag(compare(pos, a, b) <= 0);
        case BinOp::Gt: return Value::flag(compare(pos, a, b) > 0);
        case BinOp::Ge: return Value::flag(compare(pos, a, b) >= 0);
        default: break;
        }
        if (a.isEmpty() && b.isEmpty())
            return Value();
        if (op == BinOp::Add) {
            // An empty operand leaves text or a number as it is. Flags are left out on both sides,
            // so they run on to the failure at the end of this block.
            if (a.isEmpty() && (b.kind() == K::Text || b.kind() == K::Number))
                return b;
            if (b.isEmpty() && a.kind() != K::Flag)
                return a;
            if (a.kind() == K::Text && b.kind() == K::Text)
                return Value::text(a.asText() + b.asText());
            if (a.kind() == K::Number && b.kind() == K::Number)
                return Value::number(a.asNumber() + b.asNumber());
            if (a.kind() == K::Date && b.kind() == K::Number)
                return shifted(a.asDate(), b.asNumber());
            if (a.kind() == K::Number && b.kind() == K::Date)
                return shifted(b.asDate(), a.asNumber());
            if ((a.kind() == K::Text && b.kind() != K::Text) || (b.kind() == K::Text && a.kind() != K::Text))
                fail(pos, QStringLiteral("'+' cannot join text and %1; turn it into text with str()")
                            .arg(Value::kindName(a.kind() == K::Text ? b.kind() : a.kind())));
            fail(pos, QStringLiteral("'+' cannot add %1 and %2").arg(Value::kindName(a.kind()), Value::kindName(b.kind())));
        }
        if (op == BinOp::Sub) {
            // daysTo() counts from b to a: 3 May - 1 May is 2, and the reverse is -2.
            if (a.kind() == K::Date && b.kind() == K::Date)
                return Value::number(double(b.asDate().daysTo(a.asDate())));
            if (a.kind() == K::Date && (b.kind() == K::Number || b.isEmpty()))
                return shifted(a.asDate(), b.isEmpty() ? 0 : -b.asNumber());
        }
        // Reached by - * / and % alone. One empty operand counts as 0: 5 - empty is 5, empty * 3
        // is 0, and 5 / empty divides by zero and is empty.
        if (a.isEmpty())
            a = Value::number(0);
        if (b.isEmpty())
            b = Value::number(0);
        if (a.kind() != K::Number || b.kind() != K::Number)
            fail(pos, QStringLiteral("'%1' needs numbers, not %2 and %3")
                        .arg(opText(op), Value::kindName(a.kind()), Value::kindName(b.kind())));
        const double x = a.asNumber();
        const double y = b.asNumber();
        switch (op) {
        case BinOp::Sub: return Value::number(x - y);
        case BinOp::Mul: return Value::number(x * y);
        // Dividing by zero gives an empty value, so one odd row cannot stop a whole report.
        case BinOp::Div: return y == 0 ? Value() : Value::number(x / y);
        // fmod() keeps the sign of the left side: -7 % 3 is -1.
        case BinOp::Mod: return y == 0 ? Value() : Value::number(std::fmod(x, y));
        default: break;
        }
        return Value();
    }

    // Evaluates argument i as text. An empty value becomes "", so the functions built on it give
    // text, or a length of 0, and not an empty value.
    QString textArg(const ExprNode& n, int i)
    {
        const Value v = eval(*n.args[i]);
        if (v.isEmpty())
            return QString();
        if (v.kind() != Value::Kind::Text)
            fail(n, QStringLiteral("%1() needs text, not %2; turn it into text with str()")
                        .arg(n.name, Value::kindName(v.kind())));
        return v.asText();
    }

    double numberArg(const ExprNode& n, int i)
    {
        const Value v = eval(*n.args[i]);
        if (v.isEmpty())
            return 0;
        if (v.kind() != Value::Kind::Number)
            fail(n, QStringLiteral("argument %1 of %2() must be a number, not %3")
                        .arg(i + 1).arg(n.name, Value::kindName(v.kind())));
        return v.asNumber();
    }

    // Turns a number into a whole count between 0 and limit. Fractions are cut (2.9 gives 2);
    // negative numbers and NaN fail the test n > 0 and give 0. Capping before the cast keeps the
    // conversion within range.
    static qsizetype count(double n, qsizetype limit)
    {
        if (!(n > 0))
            return 0;
        return n >= double(limit) ? limit : qsizetype(n);
    }

    // Gives 0 where no number can be read, so val() does not fail on odd text. "12.5 km" reads as
    // 12.5, "1e5" as 1 and "abc" as 0. Only the digits 0 to 9 count.
    static double readNumber(const QString& text)
    {
        // Leading blanks, a sign, digits and an optional fraction; reading stops at the first
        // character that cannot continue the number.
        qsizetype i = 0;
        while (i < text.size() && text.at(i) == QLatin1Char(' '))
            ++i;
        const qsizetype start = i;
        if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
            ++i;
        while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
            ++i;
        if (i < text.size() && text.at(i) == QLatin1Char('.')) {
            ++i;
            while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128)
                ++i;
        }
        bool ok = false;
        const double v = text.mid(start, i - start).toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0;
    }

    Value call(const ExprNode& n)
    {
        switch (n.fn) {
        // Just the chosen branch is evaluated, so the other may hold something that would fail for
        // this row.
        case Fn::Iif:
            return condition(*n.args[0], n, QStringLiteral("the condition of iif()")) ? eval(*n.args[1])
                                                                                     : eval(*n.args[2]);
        case Fn::Trim: return Value::text(textArg(n, 0).trimmed());
        case Fn::Ltrim: {
            const QString t = textArg(n, 0);
            qsizetype i = 0;
            while (i < t.size() && t.at(i).isSpace())
                ++i;
            return Value::text(t.mid(i));
        }
        case Fn::Rtrim: {
            const QString t = textArg(n, 0);
            qsizetype i = t.size();
            while (i > 0 && t.at(i - 1).isSpace())
                --i;
            return Value::text(t.left(i));
        }
        case Fn::Upper: return Value::text(textArg(n, 0).toUpper());
        case Fn::Lower: return Value::text(textArg(n, 0).toLower());
        case Fn::Len: return Value::number(double(textArg(n, 0).size()));
        case Fn::Left: {
            const QString t = textArg(n, 0);
            return Value::text(t.left(count(numberArg(n, 1), t.size())));
        }
        case Fn::Right: {
            const QString t = textArg(n, 0);
            return Value::text(t.right(count(numberArg(n, 1), t.size())));
        }
        case Fn::Substr: {
            const QString t = textArg(n, 0);
            const double start = numberArg(n, 1);
            // Positions count from 1, while mid() counts from 0: substr("abcdef", 3, 2) takes from
            // = 2 and gives "cd". A start of 1 or less means the beginning; one past the end gives
            // "".
            const qsizetype from = start <= 1 ? 0 : count(start - 1, t.size());
            if (n.args.size() < 3)
                return Value::text(t.mid(from));
            return Value::text(t.mid(from, count(numberArg(n, 2), t.size())));
        }
        case Fn::Val: {
            const Value v = eval(*n.args[0]);
            if (v.isEmpty())
                return Value::number(0);
            if (v.kind() == Value::Kind::Number)
                return v;
            if (v.kind() != Value::Kind::Text)
                fail(n, QStringLiteral("val() needs text, not %1").arg(Value::kindName(v.kind())));
            return Value::number(readNumber(v.asText()));
        }
        case Fn::Str: {
            const Value v = eval(*n.args[0]);
            // Decimals are limited to 0 to 10: str(2.5, 2) gives "2.50". Without the second
            // argument a value of whatever kind takes its display form.
            if (n.args.size() == 2) {
                const double decimals = numberArg(n, 1);
                if (v.isEmpty())
                    return Value::text(QString());
                if (v.kind() != Value::Kind::Number)
                    fail(n, QStringLiteral("str() with decimals needs a number, not %1").arg(Value::kindName(v.kind())));
                return Value::text(QString::number(v.asNumber(), 'f', int(count(decimals, 10))));
            }
            return Value::text(v.display());
        }
        case Fn::Empty: {
            const Value v = eval(*n.args[0]);
            // Blank text, 0 and false count as empty too; a date or a date with time that is
            // present does not.
            switch (v.kind()) {
            case Value::Kind::Empty: return Value::flag(true);
            case Value::Kind::Text: return Value::flag(v.asText().trimmed().isEmpty());
            case Value::Kind::Number: return Value::flag(v.asNumber() == 0);
            case Value::Kind::Flag: return Value::flag(!v.asFlag());
            default: return Value::flag(false);
            }
        }
        case Fn::DateText: {
            const Value v = eval(*n.args[0]);
            if (v.isEmpty())
                return Value::text(QString());
            // The output is the same as that of str() with one argument, but a column that came in
            // as text is refused here instead of being printed as it stands.
            if (v.kind() != Value::Kind::Date && v.kind() != Value::Kind::DateTime)
                fail(n, QStringLiteral("datetext() needs a date, not %1 (declare the column as a date in <columns>)")
                            .arg(Value::kindName(v.kind())));
            return Value::text(v.display());
        }
        case Fn::Today: return Value::date(m_ctx.today());
        case Fn::GetSetLength: return Value::text(getsetlength(textArg(n, 0)));
        case Fn::Page: return Value::number(m_ctx.page());
        case Fn::Pages: return Value::number(m_ctx.pages());
        case Fn::Sum:
        case Fn::Count:
        case Fn::RunSum:
        case Fn::RunCount:
            return aggregate(n);
        }
        return Value();
    }

    // The running totals of the scope's rows: entry i holds the total of rows start..start+i.
    QVector<double> runningTotals(const ExprNode& n, const RowRange& range)
    {
        // One pass over the rows serves the whole scope: values 5, empty and 7 give 5, 5, 12. The
        // last entry is the sum() of the scope, and the entries row by row are its runsum(). A
        // count adds 1 where its condition holds, or for each row when it has none.
        const bool isCount = n.fn == Fn::Count || n.fn == Fn::RunCount;
        QVector<double> totals;
        totals.reserve(qMax(0, range.end - range.start));
        // Arguments are evaluated with m_row on the row being added. It has to be put back,
        // because aggregate() picks its entry by the current row, and in sum(x) + x the second x
        // belongs to that row.
        const int saved = m_row;
        double total = 0;
        for (int r = range.start; r < range.end; ++r) {
            m_row = r;
            if (isCount) {
                if (n.args.empty() || condition(*n.args[0], n, QStringLiteral("the condition of %1()").arg(n.name)))
                    total += 1;
            } else {
                const Value v = eval(*n.args[0]);
                if (!v.isEmpty()) {
                    if (v.kind() != Value::Kind::Number) {
                        m_row = saved;
                        fail(n, QStringLiteral("%1() adds numbers, but row %2 gives %3")
                                    .arg(n.name).arg(r + 1).arg(Value::kindName(v.kind())));
                    }
                    total += v.asNumber();
                }
            }
            totals.append(total);
        }
        m_row = saved;
        return totals;
    }

    Value aggregate(const ExprNode& n)
    {
        RowRange range;
        if (!m_ctx.scopeRows(n.scope, &range))
            fail(n, QStringLiteral("no group named '%1' holds this row").arg(n.scope));
        // Cuts the range to the data and makes start <= end: with 10 rows, 8 to 15 becomes 8 to
        // 10. end is exclusive.
        range.start = qBound(0, range.start, m_ctx.rowCount());
        range.end = qBound(range.start, range.end, m_ctx.rowCount());
        QVector<double> local;
        const QVector<double>* totals = nullptr;
        if (AggregateCache* cache = m_ctx.aggregateCache()) {
            // The key is the node's address plus the rows, so the same total over another group is
            // an entry of its own. An entry holds good as long as the node lives and the data
            // stays unchanged. Other rows of the scope then find their totals here without another
            // pass.
            const AggregateCache::Key key{&n, range.start, range.end};
            auto it = cache->m_sums.find(key);
            if (it == cache->m_sums.end())
                it = cache->m_sums.insert(key, runningTotals(n, range));
            totals = &it.value();
        } else {
            local = runningTotals(n, range);
            totals = &local;
        }
        const bool running = n.fn == Fn::RunSum || n.fn == Fn::RunCount;
        // An empty scope gives 0, and last() below needs at least one entry.
        if (totals->isEmpty())
            return Value::number(0);
        if (!running)
            return Value::number(totals->last());
        // The current row can lie outside the scope: before it nothing has been added yet, behind
        // it everything has. Inside, with rows 4 to 8 and the current row 6, entry 2 is read, the
        // total of rows 4, 5 and 6.
        if (m_row < range.start)
            return Value::number(0);
        if (m_row >= range.end)
            return Value::number(totals->last());
        return Value::number(totals->at(m_row - range.start));
    }

    const EvalContext& m_ctx;
    int m_row;
};

// ---- Expression ---------------------------------------------------------------------------

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(const Expression&) = default;
Expression& Expression::operator=(const Expression&) = default;

// Clears *out first, so that after a failure it holds no tree and no leftovers of an earlier
// parse. *error is written on failure alone, and both pointers must be valid.
bool Expression::parse(const QString& text, Expression* out, ExprError* error)
{
    *out = Expression();
    if (text.size() > kMaxLength) {
        *error = {QStringLiteral("the expression is longer than %1 characters").arg(kMaxLength), 0};
        return false;
    }
    try {
        Parser parser(text);
        // The tree is const from here on, so copies of an Expression can share it.
        std::shared_ptr<const ExprNode> root = parser.parseAll();
        out->m_root = std::move(root);
        out->m_source = text;
        out->m_columns = parser.columns;
        out->m_scopes = parser.scopes;
        out->m_usesPages = parser.usesPages;
        out->m_usesTotals = parser.usesTotals;
        return true;
    } catch (const ParseFailure& f) {
        *error = f.error;
        return false;
    }
}

QStringList Expression::columns() const
{
    return m_columns;
}

QList<Expression::ScopeUse> Expression::scopes() const
{
    return m_scopes;
}

// On failure *result keeps its old value, because eval() throws before the assignment.
bool Expression::evaluate(const EvalContext& context, Value* result, ExprError* error) const
{
    // An Expression that was not parsed, or whose parse failed, counts as an empty value and not
    // as an error.
    if (!m_root) {
        *result = Value();
        return true;
    }
    try {
        Evaluator evaluator(context);
        *result = evaluator.eval(*m_root);
        return true;
    } catch (const EvalFailure& f) {
        *error = f.error;
        return false;
    }
}

// The names come in the order of the table, in lower case.
QStringList expressionFunctions()
{
    QStringList names;
    for (const auto& f : kFunctions)
        names.append(QLatin1String(f.name));
    return names;
}

} // namespace gw::rpt
