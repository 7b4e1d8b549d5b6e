/*
 * Turns loosely typed QVariant data into the tagged values of the layout language, and compares
 * and prints those values. A QVariant can come in two ways: fromVariant picks a kind from the
 * variant's own type and does not fail, while convertToColumnType checks it against a declared
 * type, answers with another QVariant and gives a reason when it does not fit. The switches over
 * kind() read a value only through the getter of its own kind, since std::get throws on any other.
 */
#include "reports/value.h"

#include "core/datetext.h"
#include "core/varianttypes.h"

#include <cmath>

namespace gw::rpt {

Value Value::date(const QDate& d)
{
    // The constructors are private and dates are built only here, so a value of kind Date holds a
    // valid date and its readers need no check.
    return d.isValid() ? Value(d) : Value();
}

Value Value::dateTime(const QDateTime& dt)
{
    return dt.isValid() ? Value(dt) : Value();
}

Value Value::fromVariant(const QVariant& v)
{
    // A variant holding an empty string is not null: it goes on to become an empty Text, which
    // sameValue tells apart from an Empty value.
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return text(v.toString());
    case QMetaType::Bool:
        return flag(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        // Integers become double too, so beyond 2^53 neighbours can merge: 9007199254740993 turns
        // into 9007199254740992.
        return number(v.toDouble());
    case QMetaType::QDate:
        return date(v.toDate());
    case QMetaType::QDateTime:
        return dateTime(v.toDateTime());
    default:
        return text(v.toString());
    }
}

bool sameValue(const Value& a, const Value& b)
{
    // Nothing is converted between kinds, so the number 1 differs from the flag true. Past this
    // point both sides can be read with the same getter.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Value::Kind::Empty:
        return true;
    case Value::Kind::Text: {
        // Only spaces at the end are ignored: "AB  " equals "AB", but " AB" or "AB" with a tab
        // after it does not. The view spares a copy of the text.
        auto cut = [](const QString& s) {
            qsizetype n = s.size();
            while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
                --n;
            return QStringView(s).left(n);
        };
        return cut(a.asText()) == cut(b.asText());
    }
    case Value::Kind::Number:
        // Exact comparison: 0.1 + 0.2 and 0.3 are different here although both print as 0.3.
        return a.asNumber() == b.asNumber();
    case Value::Kind::Flag:
        return a.asFlag() == b.asFlag();
    case Value::Kind::Date:
        return a.asDate() == b.asDate();
    case Value::Kind::DateTime:
        return a.asDateTime() == b.asDateTime();
    }
    return false;
}

QString numberText(double n)
{
    if (!std::isfinite(n))
        return QString();
    // The limit keeps the cast within the range of qint64. Going through an integer also prints
    // negative zero as "0".
    if (n == std::floor(n) && std::fabs(n) < 1e15)
        return QString::number(qint64(n));
    // 2.5 becomes "2.500000", then "2.5". For whole numbers from 1e15 up the decimal point stops
    // the loop, so the zeros before it survive.
    QString t = QString::number(n, 'f', 6);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

QString Value::display() const
{
    switch (kind()) {
    case Kind::Empty:
        return QString();
    case Kind::Text:
        return asText();
    case Kind::Number:
        return numberText(asNumber());
    case Kind::Flag:
        return asFlag() ? QStringLiteral("Yes") : QStringLiteral("No");
    case Kind::Date:
        return gw::dateText(asDate());
    case Kind::DateTime:
        return gw::dateTimeText(asDateTime());
    }
    return QString();
}

QString Value::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Empty: return QStringLiteral("an empty value");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Number: return QStringLiteral("a number");
    case Kind::Flag: return QStringLiteral("a flag");
    case Kind::Date: return QStringLiteral("a date");
    case Kind::DateTime: return QStringLiteral("a date and time");
    }
    return QString();
}

QString columnTypeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Any: return QStringLiteral("any");
    case ColumnType::Text: return QStringLiteral("text");
    case ColumnType::Number: return QStringLiteral("number");
    case ColumnType::Flag: return QStringLiteral("flag");
    case ColumnType::Date: return QStringLiteral("date");
    case ColumnType::DateTime: return QStringLiteral("datetime");
    }
    return QString();
}

bool parseColumnType(const QString& name, ColumnType* type)
{
    // Any is left out, so "any" is refused like an unknown name. The match is case-sensitive, and
    // *type stays untouched on failure.
    for (ColumnType t : {ColumnType::Text, ColumnType::Number, ColumnType::Flag, ColumnType::Date,
                         ColumnType::DateTime}) {
        if (name == columnTypeName(t)) {
            *type = t;
            return true;
        }
    }
    return false;
}

namespace {

bool isBlankText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

QDate isoDate(const QString& text)
{
    static const QString format = QStringLiteral("yyyy-MM-dd");
    const QString t = text.trimmed();
    // Demands padded digits: "2024-3-5" has 8 characters and is refused before parsing.
    if (t.size() != 10)
        return {};
    return QDate::fromString(t, format);
}

QDateTime isoDateTime(const QString& text)
{
    QString t = text.trimmed();
    // The length test comes first because at(10) needs a text that long. It also turns away
    // fractions of a second and zone suffixes.
    if (t.size() == 19 && (t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T'))) {
        t[10] = QLatin1Char('T');
        return QDateTime::fromString(t, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return {};
}

} // namespace

// Writes *out only on success and *why only on failure, neither checked for null.
bool convertToColumnType(const QVariant& in, ColumnType type, QVariant* out, QString* why)
{
    if (type == ColumnType::Any) {
        *out = in;
        return true;
    }
    // Blank text in a number, flag or date column counts as no value rather than an error; a text
    // column keeps its blanks as they are.
    if (in.isNull() || !in.isValid() || (type != ColumnType::Text && isBlankText(in))) {
        *out = QVariant();
        return true;
    }
    const int id = in.typeId();
    switch (type) {
    case ColumnType::Any:
        break;
    case ColumnType::Text:
        // Other types are not turned into text: the number 42 is refused in a text column.
        if (id == QMetaType::QString) {
            *out = in;
            return true;
        }
        *why = QStringLiteral("expected text");
        return false;
    case ColumnType::Number:
        if (isNumberType(id)) {
            *out = in;
            return true;
        }
        *why = QStringLiteral("expected a number");
        return false;
    case ColumnType::Flag:
        if (id == QMetaType::Bool) {
            *out = in;
            return true;
        }
        // Flags stored as numbers: 0 is false, 1 true.
        if (isNumberType(id) && (in.toDouble() == 0 || in.toDouble() == 1)) {
            *out = QVariant(in.toDouble() == 1);
            return true;
        }
        *why = QStringLiteral("expected true or false");
        return false;
    case ColumnType::Date:
        if (id == QMetaType::QDate) {
            *out = in;
            return true;
        }
        // The time of day is dropped, not rounded: 23:59 stays on the same date.
        if (id == QMetaType::QDateTime) {
            *out = in.toDateTime().date();
            return true;
        }
        if (id == QMetaType::QString) {
            const QDate d = isoDate(in.toString());
            if (d.isValid()) {
                *out = d;
                return true;
            }
        }
        *why = QStringLiteral("expected a date written YYYY-MM-DD");
        return false;
    case ColumnType::DateTime:
        if (id == QMetaType::QDateTime) {
            *out = in;
            return true;
        }
        if (id == QMetaType::QDate) {
            *out = QDateTime(in.toDate(), QTime(0, 0));
            return true;
        }
        if (id == QMetaType::QString) {
            const QDateTime dt = isoDateTime(in.toString());
            if (dt.isValid()) {
                *out = dt;
                return true;
            }
            // A text without a time is taken as midnight: "2024-03-05" gives 2024-03-05 00:00:00.
            const QDate d = isoDate(in.toString());
            if (d.isValid()) {
                *out = QDateTime(d, QTime(0, 0));
                return true;
            }
        }
        *why = QStringLiteral("expected a date and time written YYYY-MM-DD hh:mm:ss");
        return false;
    }
    *why = QStringLiteral("unknown type");
    return false;
}

} // namespace gw::rpt
