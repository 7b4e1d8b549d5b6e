#pragma once
// Values of the layout expression language: empty, text, number, flag, date, date and time.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <variant>

namespace gw::rpt {

class Value {
public:
    enum class Kind { Empty, Text, Number, Flag, Date, DateTime };

    Value() = default;
    static Value text(const QString& t) { return Value(t); }
    static Value number(double n) { return Value(n); }
    static Value flag(bool b) { return Value(b); }
    static Value date(const QDate& d);          // an invalid date gives an empty value
    static Value dateTime(const QDateTime& dt); // likewise
    // From a data set value; types it does not know become their text.
    static Value fromVariant(const QVariant& v);

    Kind kind() const { return Kind(m_v.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    const QString& asText() const { return std::get<QString>(m_v); }
    double asNumber() const { return std::get<double>(m_v); }
    bool asFlag() const { return std::get<bool>(m_v); }
    const QDate& asDate() const { return std::get<QDate>(m_v); }
    const QDateTime& asDateTime() const { return std::get<QDateTime>(m_v); }

    // What a text element prints: numbers without needless decimals, flags as Yes/No, dates as
    // MM/DD/YYYY, dates with times as MM/DD/YYYY hh:mm:ss AM/PM, empty as "".
    QString display() const;

    static QString kindName(Kind kind); // "text", "a number", ...

private:
    explicit Value(const QString& t) : m_v(t) {}
    explicit Value(double n) : m_v(n) {}
    explicit Value(bool b) : m_v(b) {}
    explicit Value(const QDate& d) : m_v(d) {}
    explicit Value(const QDateTime& dt) : m_v(dt) {}

    std::variant<std::monostate, QString, double, bool, QDate, QDateTime> m_v;
};

// Equal in the sense of the layout language: same kind and value, texts compared without
// trailing blanks, two empty values equal.
bool sameValue(const Value& a, const Value& b);

// Number text: whole numbers without decimals, others with up to six, trailing zeros dropped.
QString numberText(double n);

// The types a layout can declare for its columns.
enum class ColumnType { Any, Text, Number, Flag, Date, DateTime };

// Name used in layouts ("text", "number", "flag", "date", "datetime"); parse returns false for
// an unknown name.
QString columnTypeName(ColumnType type);
bool parseColumnType(const QString& name, ColumnType* type);

// Brings a data value into a declared type: dates may come as QDate or "YYYY-MM-DD" text, dates
// with times as QDateTime or "YYYY-MM-DD hh:mm:ss" (also with a "T"); empty text and null are the
// empty value of every type. Returns false with a reason when the value does not fit.
bool convertToColumnType(const QVariant& in, ColumnType type, QVariant* out, QString* why);

} // namespace gw::rpt
