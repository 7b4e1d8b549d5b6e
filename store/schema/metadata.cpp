/*
 * Parses the three schema texts into tables, indexes and triggers and answers lookups on the
 * result. The table text comes first, because the index and trigger parsers check their names
 * against the parsed tables and take over their spelling. Each parser clears its output, stops at
 * the first error and reports it with a line number. shippedText reads the embedded files, and
 * shipped() runs the three parsers once, on first use, and keeps both the schema and the error for
 * the two public accessors. Names are compared without regard to case throughout.
 */
#include "store/schema/metadata.h"

#include <QFile>
#include <QRegularExpression>

#include <sqlite3.h>

// The shipped files are embedded in this library; a static library must register them itself.
static void initSchemaResources()
{
    // Q_INIT_RESOURCE declares an external function and so cannot be used inside a namespace; this
    // wrapper therefore stands outside gw.
    Q_INIT_RESOURCE(schema);
}

namespace gw {

namespace {

// Splits a metadata text into its data lines (comments and blank lines dropped), each with its
// line number, as lists of trimmed columns.
struct DataLine {
    // Counted from 1 over the raw text, dropped lines included, so that an error message points at
    // the line an editor shows.
    int number;
    QStringList columns;
};

QList<DataLine> dataLines(const QString& text)
{
    QList<DataLine> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        // Trimming also removes the carriage return of a file with Windows line ends.
        const QString line = raw[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Empty columns are kept, so the parsers can insist on an exact count: "T | F | integer |
        // 0 | |" has six columns, the last two empty. A | inside a comment would add a column and
        // make the line fail.
        QStringList columns = line.split(QLatin1Char('|'));
        for (QString& c : columns)
            c = c.trimmed();
        lines.append({i + 1, columns});
    }
    return lines;
}

QString lineError(int number, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(number).arg(what);
}

// On an unknown word the target stays untouched. Real is missing from the list, so a metadata text
// cannot declare such a field.
bool parseType(const QString& word, FieldType* type)
{
    static const QList<QPair<QString, FieldType>> names = {
        {QStringLiteral("text"), FieldType::Text},       {QStringLiteral("longtext"), FieldType::LongText},
        {QStringLiteral("integer"), FieldType::Integer}, {QStringLiteral("flag"), FieldType::Flag},
        {QStringLiteral("date"), FieldType::Date},
    };
    for (const auto& [name, t] : names) {
        if (word.compare(name, Qt::CaseInsensitive) == 0) {
            *type = t;
            return true;
        }
    }
    return false;
}

} // namespace

int TableMeta::fieldIndex(const QString& fieldName) const
{
    // A recno column that is no field is not in this list and gives -1.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The pointer leads into the fields list and holds until that list is changed or destroyed.
const FieldMeta* TableMeta::field(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    return i < 0 ? nullptr : &fields[i];
}

// The pointer belongs to this schema's list; nullptr means there is no such table.
const TableMeta* SchemaMeta::table(const QString& name) const
{
    for (const TableMeta& t : tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Returns copies in the order of the metadata text, and an empty list for an unknown table.
QList<IndexMeta> SchemaMeta::indexesOf(const QString& tableName) const
{
    QList<IndexMeta> result;
    for (const IndexMeta& i : indexes) {
        if (i.table.compare(tableName, Qt::CaseInsensitive) == 0)
            result.append(i);
    }
    return result;
}

QList<TriggerMeta> SchemaMeta::triggersOf(const QString& tableName) const
{
    QList<TriggerMeta> result;
    for (const TriggerMeta& t : triggers) {
        if (t.table.compare(tableName, Qt::CaseInsensitive) == 0)
            result.append(t);
    }
    return result;
}

// Both table and tag must match, so a tag that belongs to another table gives nullptr.
const IndexMeta* SchemaMeta::index(const QString& tableName, const QString& tag) const
{
    for (const IndexMeta& i : indexes) {
        if (i.table.compare(tableName, Qt::CaseInsensitive) == 0 && i.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return &i;
    }
    return nullptr;
}

bool isPlainIdentifier(const QString& name)
{
    // A digit may not come first: "a1" passes, while "1a", "a-b" and an empty name fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Doubling is SQL's escape for a quote inside a quoted name: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString fieldTypeName(FieldType type)
{
    // The words for the first five kinds are those parseType reads, so a change here has to be
    // made there too. Real has a name here although parseType does not accept it.
    switch (type) {
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::LongText: return QStringLiteral("longtext");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Flag: return QStringLiteral("flag");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Real: return QStringLiteral("real");
    }
    return {};
}

// Each data line describes one column: table, name, type, width, options, comment. Checks on the
// line itself come first, then those that need the table collected so far.
bool parseTableMetaData(const QString& text, QList<TableMeta>* tables, QString* error)
{
    tables->clear();
    for (const DataLine& line : dataLines(text)) {
        if (line.columns.size() != 6) {
            *error = lineError(line.number, QStringLiteral("expected 6 columns, found %1").arg(line.columns.size()));
            return false;
        }
        FieldMeta f;
        f.table = line.columns[0];
        f.name = line.columns[1];
        if (!isPlainIdentifier(f.table) || !isPlainIdentifier(f.name)) {
            *error = lineError(line.number, QStringLiteral("table and field names are letters, digits and _"));
            return false;
        }
        if (!parseType(line.columns[2], &f.type)) {
            *error = lineError(line.number, QStringLiteral("unknown type \"%1\"").arg(line.columns[2]));
            return false;
        }
        bool ok = false;
        f.width = line.columns[3].toInt(&ok);
        // The two sides must agree: text with width 0 compares true with false and is refused, as
        // is an integer with width 5, while an integer with width 0 passes.
        if (!ok || f.width < 0 || (f.type == FieldType::Text) != (f.width > 0)) {
            *error = lineError(line.number, QStringLiteral("a text field has a width above 0, other fields 0"));
            return false;
        }
        // The starting default depends on the kind: a null string for texts, 0 for numbers and
        // flags, an invalid QVariant for a date. A default= option below replaces it.
        switch (f.type) {
        case FieldType::Text:
        case FieldType::LongText: f.defaultValue = QString(); break;
        case FieldType::Integer:
        case FieldType::Flag: f.defaultValue = 0; break;
        case FieldType::Date:
        case FieldType::Real: f.defaultValue = QVariant(); break;
        }
        bool recnoOnly = false;
        // Options are separated by spaces, so a default cannot contain one. Their words are
        // case-sensitive, and autoinc or recno on a field that is not an integer ends up as an
        // unknown option.
        for (const QString& option : line.columns[4].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (option == QLatin1String("autoinc") && f.type == FieldType::Integer) {
                f.autoinc = true;
            } else if (option == QLatin1String("recno") && f.type == FieldType::Integer) {
                recnoOnly = true;
            } else if (option.startsWith(QLatin1String("default="))) {
                // 8 is the length of "default=", so "default=5" leaves "5". Numbers and flags
                // store it as a number, other kinds as text.
                const QString value = option.mid(8);
                if (f.type == FieldType::Integer || f.type == FieldType::Flag) {
                    f.defaultValue = value.toLongLong(&ok);
                    if (!ok) {
                        *error = lineError(line.number, QStringLiteral("a numeric default must be a number"));
                        return false;
                    }
                } else {
                    f.defaultValue = value;
                }
            } else {
                *error = lineError(line.number, QStringLiteral("unknown option \"%1\"").arg(option));
                return false;
            }
        }
        f.comment = line.columns[5];
        TableMeta* table = nullptr;
        // The lines of one table must follow each other. A name differing from the last table's
        // starts a new table, unless it occurred earlier, which means that its lines are split up.
        if (!tables->isEmpty() && tables->last().name.compare(f.table, Qt::CaseInsensitive) == 0) {
            table = &tables->last();
        } else {
            for (const TableMeta& t : *tables) {
                if (t.name.compare(f.table, Qt::CaseInsensitive) == 0) {
                    *error = lineError(line.number, QStringLiteral("the fields of %1 are not together").arg(f.table));
                    return false;
                }
            }
            tables->append(TableMeta{f.table, {}, {}});
            // The pointer into the list stays good for the rest of this line, since the next
            // append happens on a later one.
            table = &tables->last();
        }
        // The recno has to be compared separately, because a column marked recno is not in the
        // field list.
        if (table->fieldIndex(f.name) >= 0 || table->recno.compare(f.name, Qt::CaseInsensitive) == 0) {
            *error = lineError(line.number, QStringLiteral("field %1 is listed twice").arg(f.name));
            return false;
        }
        if (f.autoinc && !table->fields.isEmpty()) {
            *error = lineError(line.number, QStringLiteral("an autoinc field must be the table's first field"));
            return false;
        }
        // A table has one record number at most, whichever of the two options names it.
        if ((recnoOnly || f.autoinc) && !table->recno.isEmpty()) {
            *error = lineError(line.number, QStringLiteral("%1 has two record numbers").arg(table->name));
            return false;
        }
        if (recnoOnly && f.autoinc) {
            *error = lineError(line.number, QStringLiteral("a field is either autoinc or recno"));
            return false;
        }
        // Both options set the table's recno, but an autoinc key also becomes a field while a
        // recno column does not. recnoIsField() tells the two cases apart.
        if (recnoOnly || f.autoinc)
            table->recno = f.name;
        if (!recnoOnly)
            table->fields.append(f);
    }
    // This also catches an embedded file that could not be opened, for which shippedText returns
    // an empty text.
    if (tables->isEmpty()) {
        *error = QStringLiteral("no tables");
        return false;
    }
    return true;
}

// The tables must already be parsed. Unlike the table parser, this one accepts a text without data
// lines and leaves the list empty.
bool parseIndexMetaData(const QString& text, const QList<TableMeta>& tables, QList<IndexMeta>* indexes,
                        QString* error)
{
    indexes->clear();
    for (const DataLine& line : dataLines(text)) {
        if (line.columns.size() != 4) {
            *error = lineError(line.number, QStringLiteral("expected 4 columns, found %1").arg(line.columns.size()));
            return false;
        }
        IndexMeta index;
        index.tag = line.columns[0];
        index.table = line.columns[1];
        if (!isPlainIdentifier(index.tag)) {
            *error = lineError(line.number, QStringLiteral("a tag is letters, digits and _"));
            return false;
        }
        const TableMeta* table = nullptr;
        for (const TableMeta& t : tables) {
            if (t.name.compare(index.table, Qt::CaseInsensitive) == 0)
                table = &t;
        }
        if (!table) {
            *error = lineError(line.number, QStringLiteral("unknown table %1").arg(index.table));
            return false;
        }
        // From here on the index carries the table metadata's spelling of table and fields,
        // whatever case the index line used.
        index.table = table->name;
        for (const QString& field : line.columns[2].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // The lookup covers fields alone, so an index on a recno column that is no field is
            // refused.
            const FieldMeta* f = table->field(field.trimmed());
            if (!f) {
                *error = lineError(line.number, QStringLiteral("%1 has no field %2").arg(table->name, field.trimmed()));
                return false;
            }
            index.fields.append(f->name);
        }
        if (index.fields.isEmpty()) {
            *error = lineError(line.number, QStringLiteral("no expression"));
            return false;
        }
        if (line.columns[3] == QLatin1String("unique")) {
            index.unique = true;
        } else if (line.columns[3] != QLatin1String("regular")) {
            *error = lineError(line.number, QStringLiteral("kind is unique or regular"));
            return false;
        }
        // Tags are compared across all tables, because SQLite index names are unique in the whole
        // database, not per table.
        for (const IndexMeta& other : *indexes) {
            if (other.tag.compare(index.tag, Qt::CaseInsensitive) == 0) {
                *error = lineError(line.number, QStringLiteral("tag %1 is listed twice").arg(index.tag));
                return false;
            }
        }
        indexes->append(index);
    }
    return true;
}

// Collects lines until they form a complete statement, then takes the trigger's name and table
// from its head. The tables must already be parsed.
bool parseStoredProcedures(const QString& text, const QList<TableMeta>& tables, QList<TriggerMeta>* triggers,
                           QString* error)
{
    triggers->clear();
    // The lazy gap stops at the first ON followed by a name, which in "CREATE TRIGGER x AFTER
    // DELETE ON T" captures x and T. The dot also matches line breaks, so the head may run over
    // several lines.
    static const QRegularExpression header(
        QStringLiteral("^\\s*CREATE\\s+TRIGGER\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s.*?\\bON\\s+"
                       "([A-Za-z_][A-Za-z0-9_]*)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Statements are cut where SQLite itself sees a complete statement, so the semicolons inside a
    // trigger's body do not end it.
    QString pending;
    // lineNo follows the text, while startLine holds the first line of the statement being
    // collected; errors name the latter.
    int lineNo = 0;
    int startLine = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString trimmed = line.trimmed();
        // Blank and comment lines are skipped only between statements. Inside one they are kept
        // and become part of the stored SQL.
        if (pending.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))))
            continue;
        if (pending.isEmpty())
            startLine = lineNo;
        pending += line + QLatin1Char('\n');
        // For a trigger, SQLite counts the text as complete only after the closing END and its
        // semicolon. The test runs after each whole line.
        if (!sqlite3_complete(pending.toUtf8().constData()))
            continue;
        const QString statement = pending.trimmed();
        pending.clear();
        const QRegularExpressionMatch m = header.match(statement);
        if (!m.hasMatch()) {
            *error = lineError(startLine, QStringLiteral("only CREATE TRIGGER statements belong here"));
            return false;
        }
        TriggerMeta trigger{m.captured(1), m.captured(2), statement};
        const TableMeta* table = nullptr;
        for (const TableMeta& t : tables) {
            if (t.name.compare(trigger.table, Qt::CaseInsensitive) == 0)
                table = &t;
        }
        if (!table) {
            *error = lineError(startLine, QStringLiteral("trigger %1 is on unknown table %2").arg(trigger.name, trigger.table));
            return false;
        }
        // Only the table member takes the metadata's spelling; the SQL text stays as written.
        trigger.table = table->name;
        for (const TriggerMeta& other : *triggers) {
            if (other.name.compare(trigger.name, Qt::CaseInsensitive) == 0) {
                *error = lineError(startLine, QStringLiteral("trigger %1 is listed twice").arg(trigger.name));
                return false;
            }
        }
        triggers->append(trigger);
    }
    // Text left over here never became complete, for instance because END; is missing.
    if (!pending.trimmed().isEmpty()) {
        *error = lineError(startLine, QStringLiteral("the last statement does not end"));
        return false;
    }
    return true;
}

QString shippedText(const QString& fileName)
{
    // The static's initialiser registers the resources on the first call and not again, before the
    // first file is opened.
    static const bool registered = (initSchemaResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/schema/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

namespace {

struct Shipped {
    SchemaMeta schema;
    QString error;
};

// Holds the parse result together with its error; an empty error means that all three texts were
// read.
const Shipped& shipped()
{
    static const Shipped s = [] {
        Shipped r;
        QString error;
        if (!parseTableMetaData(shippedText(QString::fromLatin1(kTableMetaDataFile)), &r.schema.tables, &error))
            r.error = QStringLiteral("%1, %2").arg(QString::fromLatin1(kTableMetaDataFile), error);
        else if (!parseIndexMetaData(shippedText(QString::fromLatin1(kIndexMetaDataFile)), r.schema.tables,
                                     &r.schema.indexes, &error))
            r.error = QStringLiteral("%1, %2").arg(QString::fromLatin1(kIndexMetaDataFile), error);
        else if (!parseStoredProcedures(shippedText(QString::fromLatin1(kStoredProcFile)), r.schema.tables,
                                        &r.schema.triggers, &error))
            r.error = QStringLiteral("%1, %2").arg(QString::fromLatin1(kStoredProcFile), error);
        return r;
    }();
    return s;
}

} // namespace

// The reference stays valid because the result is a static. After a failed parse it leads to a
// partly filled schema, so callers need shippedSchemaError() to be empty before relying on it.
const SchemaMeta& shippedSchema()
{
    return shipped().schema;
}

QString shippedSchemaError()
{
    return shipped().error;
}

} // namespace gw
