#pragma once
// The layout expression language: column names, literals, operators and a fixed list of
// functions. It has no way to run code, reach files or change anything: an expression only reads
// the row values, the group and report totals and the page numbers its context hands it.

#include "reports/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace gw::rpt {

struct ExprError {
    QString message;
    int position = -1; // 0-based character of the expression where the fault lies; -1 unknown
};

// Rows [start, end) of the data set.
struct RowRange {
    int start = 0;
    int end = 0;
};

// Totals over a range are computed once per run and kept here (the running totals of every row
// of that range with them). One cache belongs to one data set; clear it when the data changes.
class AggregateCache {
public:
    void clear() { m_sums.clear(); }

private:
    friend class Evaluator;
    struct Key {
        const void* node;
        int start;
        int end;
        bool operator==(const Key& o) const { return node == o.node && start == o.start && end == o.end; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.node, k.start, k.end); }
    QHash<Key, QVector<double>> m_sums; // running totals over the range, one per row
};

// What an expression reads while it is evaluated.
class EvalContext {
public:
    virtual ~EvalContext() = default;
    // The row being printed; -1 when there is none (an empty data set).
    virtual int currentRow() const = 0;
    virtual int rowCount() const = 0;
    virtual bool hasColumn(const QString& name) const = 0;
    virtual Value column(int row, const QString& name) const = 0;
    // The rows a total covers: "" is the default of the band being printed (its group, or the
    // whole report), "report" all rows, otherwise the named group that holds the current row.
    virtual bool scopeRows(const QString& scope, RowRange* rows) const = 0;
    virtual int page() const = 0;
    virtual int pages() const = 0;
    virtual QDate today() const = 0;
    virtual AggregateCache* aggregateCache() const { return nullptr; }
};

struct ExprNode;

class Expression {
public:
    Expression();
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);

    // Parses text; on failure returns false and says what is wrong and where.
    static bool parse(const QString& text, Expression* out, ExprError* error);

    bool isNull() const { return !m_root; }
    const QString& source() const { return m_source; }

    // Column names the expression reads, as written, each once.
    QStringList columns() const;
    struct ScopeUse {
        QString scope;
        int position = 0;
    };
    // The named scopes of its totals ("report" and group names).
    QList<ScopeUse> scopes() const;
    bool usesPageCount() const { return m_usesPages; }
    bool usesTotals() const { return m_usesTotals; }

    // An empty expression evaluates to the empty value.
    bool evaluate(const EvalContext& context, Value* result, ExprError* error) const;

private:
    std::shared_ptr<const ExprNode> m_root;
    QString m_source;
    QStringList m_columns;
    QList<ScopeUse> m_scopes;
    bool m_usesPages = false;
    bool m_usesTotals = false;
};

// The names of the functions, for documentation and error texts.
QStringList expressionFunctions();

} // namespace gw::rpt
