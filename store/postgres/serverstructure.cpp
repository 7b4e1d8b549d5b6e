/*
 * Compares a live server table with its metadata and alters it until the fields fit.
 * serverColumnsOf reads the columns from the catalogue; checkServerTableStructure first has cut
 * names restored, then walks the fields, adding the missing ones and handing the others to
 * checkField. That one classifies the live type, counts the values that a conversion would lose
 * and only then calls retype. The first problem ends the check and is reported in the outcome;
 * statements that ran before it are not undone here, which is left to the caller's transaction.
 */
#include "store/postgres/serverstructure.h"

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/postgres/servercolumnorigins.h"
#include "store/schema/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

namespace gw {

namespace {

const Dialect& pg()
{
    return dialectFor(Backend::PostgreSQL);
}

enum class Kind { Text, Integer, Other };

// What checkField needs to know of a live column: the broad kind decides whether a conversion is
// needed, and engineText tells whether a text column is already in its final form.
struct LiveType {
    Kind kind = Kind::Other;
    bool engineText = false;  // TEXT of any length, compared by character code
};

LiveType typeOf(const LiveColumn& c)
{
    // Integer names must match whole, text names only by their start, since a length or collation
    // may follow. So CHARACTER VARYING(20) and TEXT COLLATE "en_US" are both Text without
    // engineText and will be converted, while plain TEXT is left alone. NUMERIC, for instance,
    // ends as Other.
    const QString t = c.declared.toUpper();
    LiveType type;
    if (t == QLatin1String("INTEGER") || t == QLatin1String("BIGINT") || t == QLatin1String("SMALLINT")) {
        type.kind = Kind::Integer;
    } else if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("CHARACTER"))) {
        type.kind = Kind::Text;
        type.engineText = t == QLatin1String("TEXT");
    }
    return type;
}

QString describe(const LiveColumn& c)
{
    switch (typeOf(c).kind) {
    case Kind::Text: return QStringLiteral("text (%1)").arg(c.declared.toLower());
    case Kind::Integer: return QStringLiteral("whole number");
    case Kind::Other: break;
    }
    return QStringLiteral("another type");
}

bool run(const QString& sql, QString* error)
{
    return runSchemaStatement(sql, error);
}

// The column definition of a field split into its type (with collation) and its default.
struct ColumnParts {
    QString type;
    QString defaultSql;
};

ColumnParts partsOf(const FieldMeta& f)
{
    // Relies on the definition starting with the quoted name and one blank. For a definition such
    // as qty INTEGER DEFAULT 0, from is 4 and at is 11, giving the type INTEGER and, 9 characters
    // further on, the default 0. Searching from the type onwards keeps the name out of the search.
    // Without a default, the length -1 takes the whole rest as the type.
    const QString sql = pg().columnSql(f);
    const int from = pg().quoteName(f.name).size() + 1;
    const int at = sql.indexOf(QLatin1String(" DEFAULT "), from);
    return {sql.mid(from, at < 0 ? -1 : at - from), at < 0 ? QString() : sql.mid(at + 9)};
}

// Gives a column the field's type, its values carried over by the expression.
bool retype(const QString& table, const FieldMeta& f, const QString& column, const QString& expression, QString* error)
{
    const ColumnParts parts = partsOf(f);
    // The column arrives already quoted, the table does not. The statements below are chained, so
    // the first one refused stops the rest and leaves its message in error.
    const QString alter = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 ").arg(pg().quoteName(table), column);
    // The old default may not take the new type: it goes first, the field's own comes after.
    return run(alter + QStringLiteral("DROP DEFAULT"), error)
        && run(alter + QStringLiteral("TYPE %1 USING %2").arg(parts.type, expression), error)
        && (parts.defaultSql.isEmpty() || run(alter + QStringLiteral("SET DEFAULT ") + parts.defaultSql, error));
}

// Brings one live column to its field. False (with the problem in the outcome) when a value would
// not survive the change.
bool checkField(const QString& table, const FieldMeta& f, const LiveColumn& live, TableCheckOutcome* outcome)
{
    QString error;
    // Fills the outcome and returns false, so that each problem can be reported and returned in
    // one step.
    auto fail = [&](const QString& problem) {
        outcome->ok = false;
        outcome->field = f.name;
        outcome->problem = problem;
        return false;
    };
    // Record-number fields and real numbers are accepted with whatever type the live column has.
    if (f.autoinc || f.type == FieldType::Real)
        return true;
    const LiveType have = typeOf(live);
    // The live column's own name is used for the SQL, the field's name for the messages.
    const QString column = pg().quoteName(live.name);
    const QString from = pg().quoteName(table);
    const QString asText = QStringLiteral("CAST(%1 AS TEXT)").arg(column);
    if (f.type == FieldType::Integer || f.type == FieldType::Flag) {
        // The width does not matter: SMALLINT and BIGINT are accepted as they are.
        if (have.kind == Kind::Integer)
            return true;
        // Counts the values that are not an optional sign and digits with blanks around them: '
        // -12 ' passes, while '12.5' and an empty text count as lost. NULL is left out, as it
        // stays NULL through the cast. A number too large for INTEGER passes this test, but the
        // cast in retype then fails and the field is reported with the server's message.
        const auto lost = numberAnswered(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND %3 !~ '^\\s*[-+]?[0-9]+\\s*$'")
                                    .arg(from, column, asText),
                                &error);
        // No answer means that the count itself failed, which is different from a count of 0.
        if (!lost)
            return fail(error);
        if (*lost > 0)
            return fail(QStringLiteral("%1 of its values are not whole numbers").arg(*lost));
        if (!retype(table, f, column, QStringLiteral("CAST(trim(%1) AS INTEGER)").arg(asText), &error))
            return fail(error);
        outcome->changes << QStringLiteral("%1.%2: %3 made a whole number").arg(table, f.name, describe(live));
        return true;
    }
    // Text, long text or a date: the engine's text takes any length, so nothing is ever cut.
    if (have.kind == Kind::Text && have.engineText)
        return true;
    // A number or other non-text value has no date reading here, so such a column is converted
    // only when it holds nothing but NULL. A text column goes straight on to the conversion, its
    // contents unchecked.
    if (f.type == FieldType::Date && have.kind != Kind::Text) {
        const auto notDates = numberAnswered(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL").arg(from, column), &error);
        if (!notDates)
            return fail(error);
        if (*notDates > 0)
            return fail(QStringLiteral("%1 of its values are not dates").arg(*notDates));
    }
    // Reached by text with a length limit or another collation, and by other kinds turned into
    // text: the number 12 becomes '12'.
    if (!retype(table, f, column, asText, &error))
        return fail(error);
    outcome->changes << QStringLiteral("%1.%2: %3 made text of any length").arg(table, f.name, describe(live));
    return true;
}

} // namespace

QList<LiveColumn> serverColumnsOf(const QString& table)
{
    QList<LiveColumn> columns;
    QSqlQuery q(database());
    // Only the current schema is searched, and the name is lowered to match the catalogue's
    // spelling. Positions above 0 leave out the system columns, and attisdropped those already
    // removed, which keep an entry in pg_attribute.
    q.prepare(QStringLiteral(
        "SELECT a.attname, upper(format_type(a.atttypid, a.atttypmod)), COALESCE(co.collname, ''), "
        "pg_get_expr(d.adbin, d.adrelid), "
        "EXISTS (SELECT 1 FROM pg_catalog.pg_index AS i WHERE i.indrelid = a.attrelid AND i.indisprimary "
        "AND a.attnum = ANY (i.indkey)) "
        "FROM pg_catalog.pg_attribute AS a "
        "JOIN pg_catalog.pg_class AS c ON c.oid = a.attrelid "
        "JOIN pg_catalog.pg_namespace AS n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_catalog.pg_attrdef AS d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "LEFT JOIN pg_catalog.pg_collation AS co ON co.oid = a.attcollation "
        "WHERE n.nspname = current_schema() AND c.relname = lower(?) AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY a.attnum"));
    q.addBindValue(table);
    // A refused query gives the same empty list as a table that does not exist.
    if (!q.exec())
        return columns;
    while (q.next()) {
        QString declared = q.value(1).toString();
        const QString collation = q.value(2).toString();
        // The added collation makes the declared type differ from plain TEXT, which is what leads
        // typeOf to ask for a conversion. Types without a collation arrive with an empty name and
        // stay as they are.
        if (!collation.isEmpty() && collation != QLatin1String("C") && collation != QLatin1String("POSIX"))
            declared += QStringLiteral(" COLLATE \"%1\"").arg(collation);
        columns.append({q.value(0).toString(), declared, q.value(4).toBool(),
                        q.value(3).isNull() ? QString() : q.value(3).toString()});
    }
    return columns;
}

TableCheckOutcome checkServerTableStructure(const TableMeta& table)
{
    TableCheckOutcome outcome;
    outcome.table = table.name;
    QString error;
    // Reports whatever message run has just left in error; the field is empty when the trouble
    // concerns the table as a whole.
    auto failed = [&](const QString& field) {
        outcome.ok = false;
        outcome.field = field;
        outcome.problem = error;
        return outcome;
    };
    const QString name = pg().quoteName(table.name);
    QList<LiveColumn> live = serverColumnsOf(table.name);
    // Must come before the loop: a field still under its cut name would not be found by its full
    // one, and a second column would be added beside the one with the values.
    if (!restoreCutFieldNames(table, serverColumnsOf, &live, &outcome))
        return outcome;
    for (const FieldMeta& f : table.fields) {
        if (const LiveColumn* c = findLiveColumn(live, f.name)) {
            if (!checkField(table.name, f, *c, &outcome))
                return outcome;
            continue;
        }
        // A record number added to rows that exist numbers them in the order the server keeps them.
        if (!run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(name, pg().columnSql(f)), &error))
            return failed(f.name);
        outcome.changes << QStringLiteral("%1.%2: added").arg(table.name, f.name);
    }
    // A record number that is itself a field was dealt with in the loop above, so only a separate
    // one is added here, and only when the table lacks it.
    if (!table.recno.isEmpty() && !table.recnoIsField() && !findLiveColumn(live, table.recno)) {
        if (!run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(name, pg().recnoColumnSql(table.recno)), &error))
            return failed({});
        outcome.changes << QStringLiteral("%1: given its record number").arg(table.name);
    }
    // Fields added or retyped: the cursors learn their names again.
    loadColumnOrigins(database());
    return outcome;
}

} // namespace gw
