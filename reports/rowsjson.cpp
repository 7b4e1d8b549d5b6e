/*
 * Reads report rows from JSON text in two stages. A hand-written parser first walks the whole text
 * with one forward cursor and a line counter, and returns each row as a list of named values with
 * their lines. Only when all of it has parsed are the columns set up, the values brought into the
 * types a layout declares, and the rows stored. A syntax error leaves the parser as an exception,
 * which is caught here and turned into a false result with a message.
 */
#include "reports/rowsjson.h"

#include "reports/inputfile.h"
#include "reports/layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <cstring>

namespace gw::rpt {

namespace {

// Only loadRowsJson applies this limit, of 268435456 bytes; parseRowsJson takes text of whatever
// size it is given. The message passed to readInputFile states the same size in words, so change
// both together.
constexpr qint64 kMaxJsonBytes = 256LL * 1024 * 1024;

// Thrown by RowsParser::fail and caught in parseRowsJson, so the parsing methods can return plain
// values without passing an error back through each level.
struct JsonFailure {
    int line;
    QString message;
};

// Serves for one parse: the cursor and the line counter only move forward and are not reset. Each
// method starts at the cursor and leaves it just after what it has read.
class RowsParser {
public:
    explicit RowsParser(const QByteArray& bytes) : m_text(QString::fromUtf8(bytes))
    {
        // skipSpace does not count a byte order mark as a blank, so one left in place would make
        // parse miss the opening bracket.
        if (m_text.startsWith(QChar(0xFEFF)))
            m_i = 1;
    }

    // Each row as (column, value, line) triples.
    struct Field {
        QString name;
        QVariant value;
        int line;
    };

    // Accepts an empty array as no rows. A comma must be followed by another row: after "[{}," a
    // closing bracket reaches parseRow, which reports that row 2 must be an object.
    QList<QList<Field>> parse()
    {
        QList<QList<Field>> rows;
        skipSpace();
        if (!take(QLatin1Char('[')))
            fail(QStringLiteral("the file must hold an array of rows, starting with ["));
        skipSpace();
        if (take(QLatin1Char(']'))) {
            end();
            return rows;
        }
        for (;;) {
            skipSpace();
            rows.append(parseRow(int(rows.size()) + 1));
            skipSpace();
            if (take(QLatin1Char(',')))
                continue;
            if (take(QLatin1Char(']')))
                break;
            fail(QStringLiteral("expected , or ] after row %1").arg(rows.size()));
        }
        end();
        return rows;
    }

private:
    // Being noreturn lets value-returning methods such as parseValue end in a call to it. Callers
    // skip blanks before most checks, so the line given is that of the unexpected character, not
    // of the text before it.
    [[noreturn]] void fail(const QString& message) const { throw JsonFailure{m_line, message}; }

    void end()
    {
        skipSpace();
        if (m_i < m_text.size())
            fail(QStringLiteral("unexpected text after the closing ]"));
    }

    // The only place that counts lines. That is enough because parseString refuses a raw line
    // break, so no other method moves past one. Windows line ends count once, since the carriage
    // return is passed as a blank.
    void skipSpace()
    {
        while (m_i < m_text.size()) {
            const QChar c = m_text.at(m_i);
            if (c == QLatin1Char('\n'))
                ++m_line;
            else if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
                break;
            ++m_i;
        }
    }

    bool take(QChar c)
    {
        if (m_i < m_text.size() && m_text.at(m_i) == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    // Number counts from 1 and serves the messages only. An empty object is a valid row and gives
    // an empty list, which still becomes a row of the report.
    QList<Field> parseRow(int number)
    {
        if (!take(QLatin1Char('{')))
            fail(QStringLiteral("row %1 must be an object {\"column\": value, ...}").arg(number));
        QList<Field> fields;
        // The set is shared by all rows, so it must be emptied here; otherwise the second row
        // would be refused for repeating the names of the first.
        m_rowNames.clear();
        skipSpace();
        if (take(QLatin1Char('}')))
            return fields;
        for (;;) {
            skipSpace();
            // Taken at the column name, so that a later type error points there even when the
            // value stands on a line further down.
            const int line = m_line;
            if (m_i >= m_text.size() || m_text.at(m_i) != QLatin1Char('"'))
                fail(QStringLiteral("row %1: expected a column name in double quotes").arg(number));
            const QString name = parseString();
            if (name.trimmed().isEmpty())
                fail(QStringLiteral("row %1: a column name is empty").arg(number));
            // Names are compared without regard to case, through a hash: a row of many columns
            // is checked in time proportional to its length.
            const QString key = name.toCaseFolded();
            if (m_rowNames.contains(key))
                fail(QStringLiteral("row %1 names column \"%2\" twice").arg(number).arg(name));
            m_rowNames.insert(key);
            skipSpace();
            if (!take(QLatin1Char(':')))
                fail(QStringLiteral("row %1: expected : after \"%2\"").arg(number).arg(name));
            skipSpace();
            fields.append({name, parseValue(number, name), line});
            skipSpace();
            if (take(QLatin1Char(',')))
                continue;
            if (take(QLatin1Char('}')))
                break;
            fail(QStringLiteral("row %1: expected , or } after the value of \"%2\"").arg(number).arg(name));
        }
        return fields;
    }

    // Expects blanks already skipped. A null gives an invalid QVariant, yet the field stays in the
    // row, so its column is still created.
    QVariant parseValue(int row, const QString& name)
    {
        if (m_i >= m_text.size())
            fail(QStringLiteral("the file ends inside row %1").arg(row));
        const QChar c = m_text.at(m_i);
        if (c == QLatin1Char('"'))
            return parseString();
        if (c == QLatin1Char('{') || c == QLatin1Char('['))
            fail(QStringLiteral("row %1, \"%2\": a value must be text, a number, true, false or null, not a nested %3")
                     .arg(row).arg(name, c == QLatin1Char('{') ? QStringLiteral("object") : QStringLiteral("array")));
        for (const char* word : {"true", "false", "null"}) {
            // The end of the word is not checked here: in "truex" the x stays unread, and parseRow
            // then refuses it because it is neither a comma nor a closing brace.
            if (m_text.mid(m_i, qsizetype(strlen(word))) == QLatin1String(word)) {
                m_i += qsizetype(strlen(word));
                if (word[0] == 'n')
                    return QVariant();
                return QVariant(word[0] == 't');
            }
        }
        // isDigit also accepts digits of other scripts; parseNumber takes only ASCII ones and
        // reports the rest as not a number.
        if (c == QLatin1Char('-') || c.isDigit())
            return parseNumber(row, name);
        fail(QStringLiteral("row %1, \"%2\": a value must be text, a number, true, false or null").arg(row).arg(name));
    }

    // Gives a 64-bit integer where the text has no fraction or exponent and fits, else a double:
    // 42 stays an integer, while 1e3 becomes the double 1000.
    QVariant parseNumber(int row, const QString& name)
    {
        const qsizetype start = m_i;
        take(QLatin1Char('-'));
        auto digits = [&] {
            const qsizetype from = m_i;
            while (m_i < m_text.size() && m_text.at(m_i).isDigit() && m_text.at(m_i).unicode() < 128)
                ++m_i;
            return m_i > from;
        };
        bool ok = digits();
        bool integral = true;
        if (ok && take(QLatin1Char('.'))) {
            integral = false;
            ok = digits();
        }
        if (ok && (take(QLatin1Char('e')) || take(QLatin1Char('E')))) {
            integral = false;
            if (!take(QLatin1Char('+')))
                take(QLatin1Char('-'));
            ok = digits();
        }
        const QString text = m_text.mid(start, m_i - start);
        if (!ok)
            fail(QStringLiteral("row %1, \"%2\": \"%3\" is not a number").arg(row).arg(name, text));
        if (integral) {
            bool fits = false;
            // A whole number too large for 64 bits, such as 9223372036854775808, falls through to
            // the double below and may lose its last digits.
            const qlonglong n = text.toLongLong(&fits);
            if (fits)
                return QVariant(n);
        }
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            fail(QStringLiteral("row %1, \"%2\": \"%3\" is not a number this program can hold").arg(row).arg(name, text));
        return QVariant(d);
    }

    // Called with the cursor on the opening quote, for column names and values alike.
    QString parseString()
    {
        ++m_i;  // opening quote
        QString out;
        for (;;) {
            if (m_i >= m_text.size())
                fail(QStringLiteral("a text in double quotes is not closed"));
            const QChar c = m_text.at(m_i++);
            if (c == QLatin1Char('"'))
                return out;
            if (c == QLatin1Char('\n'))
                fail(QStringLiteral("a text runs over the end of its line; write line breaks as \\n"));
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            if (m_i >= m_text.size())
                fail(QStringLiteral("a text in double quotes is not closed"));
            const QChar e = m_text.at(m_i++);
            switch (e.unicode()) {
            case '"': out += QLatin1Char('"'); break;
            case '\\': out += QLatin1Char('\\'); break;
            case '/': out += QLatin1Char('/'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u': {
                bool ok = false;
                const uint code = m_text.mid(m_i, 4).toUInt(&ok, 16);
                // At the end of the text mid returns fewer than four characters, which could still
                // read as a number, so the length is checked too.
                if (!ok || m_text.mid(m_i, 4).size() != 4)
                    fail(QStringLiteral("\\u must be followed by four hexadecimal digits"));
                m_i += 4;
                out += QChar(char16_t(code));
                break;
            }
            default:
                fail(QStringLiteral("unknown escape \\%1 in a text").arg(e));
            }
        }
    }

    QString m_text;
    qsizetype m_i = 0;
    int m_line = 1;
    QSet<QString> m_rowNames;  // case-folded column names of the row being read
};

} // namespace

// A syntax error leaves rows untouched. A failed conversion comes after they were reset, so they
// then hold all the columns but only the rows before the bad one.
bool parseRowsJson(const QByteArray& json, const QString& path, const Layout* layout, TableDataSet* rows,
                   QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QList<QList<RowsParser::Field>> parsed;
    try {
        parsed = RowsParser(json).parse();
    } catch (const JsonFailure& f) {
        *error = QStringLiteral("%1 line %2: %3").arg(shown).arg(f.line).arg(f.message);
        return false;
    }
    *rows = TableDataSet();
    // Columns need a pass of their own over all rows, since a later row may bring a new one and
    // the column indexes are looked up while rows are stored.
    for (const auto& row : std::as_const(parsed))
        for (const auto& field : row)
            rows->addColumn(field.name);
    // Each row keeps the values it has; columns it lacks read as empty.
    for (int r = 0; r < parsed.size(); ++r) {
        QList<QPair<int, QVariant>> values;
        values.reserve(parsed.at(r).size());
        for (const auto& field : parsed.at(r)) {
            // Starts as the parsed value, which stands when there is no layout or the layout does
            // not declare the column.
            QVariant value = field.value;
            if (layout) {
                if (const ColumnDecl* decl = layout->column(field.name)) {
                    QString why;
                    if (!convertToColumnType(field.value, decl->type, &value, &why)) {
                        *error = QStringLiteral("%1 line %2: row %3, \"%4\" holds \"%5\", but the layout declares "
                                                "it as %6: %7")
                                     .arg(shown).arg(field.line).arg(r + 1)
                                     .arg(field.name, field.value.toString(), columnTypeName(decl->type), why);
                        return false;
                    }
                }
            }
            values.append({rows->columnIndex(field.name), value});
        }
        rows->addSparseRow(values);
        parsed[r].clear();  // the parsed fields are not needed any more
    }
    return true;
}

bool loadRowsJson(const QString& path, const Layout* layout, TableDataSet* rows, QString* error)
{
    QByteArray bytes;
    if (!readInputFile(path, QStringLiteral("data file"), kMaxJsonBytes,
                       QStringLiteral("the data file is larger than 256 MB"), &bytes, error))
        return false;
    return parseRowsJson(bytes, path, layout, rows, error);
}

} // namespace gw::rpt
