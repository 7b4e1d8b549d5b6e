/*
 * Brings one live table to its metadata in two stages: every field is planned first, then the
 * table is changed. Cut names are restored before that, since planning looks columns up by full
 * name. planField counts in SQL the values a change would lose and stops the check if there are
 * some. A changed column or a missing record number leads to rebuildTable, which copies the rows
 * into a scratch table that takes the old one's name; fields that are merely missing are added in
 * place. A PostgreSQL library goes to its own routines. Nothing is rolled back here, so after a
 * failed outcome the caller's transaction has to undo the steps already run.
 */
#include "store/schema/structurecheck.h"

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/postgres/serverstructure.h"
#include "store/engine/recnocolumn.h"
#include "store/schema/schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace gw {

namespace {

// What a declared type amounts to: text (of a width, 0 for any length), a whole number, or
// anything else (real, blob, numeric, none).
struct Declared {
    enum class Kind { Text, Integer, Other } kind = Kind::Other;
    int width = 0;
};

// Splits a declared type into its name and first number: "varchar(50)" gives Text with width 50,
// "TEXT" gives Text with width 0, and "NUMERIC(10,2)" gives Other with width 10, the 2 being
// matched but not kept.
Declared parseDeclared(const QString& declared)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
    Declared d;
    const QRegularExpressionMatch m = re.match(declared);
    // A declaration the pattern does not match, such as "INT8" with its digit outside brackets, is
    // still searched as a whole for the words below, but its width stays 0.
    const QString base = m.hasMatch() ? m.captured(1).toUpper() : declared.toUpper();
    // INT is looked for first, as in SQLite's own affinity rules, so it wins when a name holds
    // several of these words.
    if (base.contains(QLatin1String("INT")))
        d.kind = Declared::Kind::Integer;
    else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT"))
             || base.contains(QLatin1String("CLOB")))
        d.kind = Declared::Kind::Text;
    if (m.hasMatch() && !m.captured(2).isEmpty())
        d.width = m.captured(2).toInt();
    return d;
}

// The metadata's side of the comparison, in the same terms as parseDeclared. A date is text of 10
// characters (yyyy-mm-dd) and a flag is a whole number. Real becomes Other, which planField leaves
// as it finds it.
Declared expectedOf(const FieldMeta& f)
{
    switch (f.type) {
    case FieldType::Text: return {Declared::Kind::Text, f.width};
    case FieldType::Date: return {Declared::Kind::Text, 10};
    case FieldType::LongText: return {Declared::Kind::Text, 0};
    case FieldType::Integer:
    case FieldType::Flag: return {Declared::Kind::Integer, 0};
    case FieldType::Real: return {Declared::Kind::Other, 0};
    }
    return {};
}

// How the values of a changed field are carried into the table made anew.
enum class Conversion { None, ToText, ToInteger };

// The decision for one metadata field, made by planField or, for a missing field, by
// checkTableStructure, and carried out by rebuildTable or ALTER TABLE.
struct FieldPlan {
    FieldMeta target;       // as it is made (its width may be more than the metadata's)
    QString source;         // the live column it is filled from; "" for a new field
    Conversion conversion = Conversion::None;
    // Also true for a new field; a plain field forces a rebuild only when it is changed and has a
    // source too.
    bool changed = false;
};

bool run(const QString& sql, QString* error)
{
    return runSchemaStatement(sql, error);
}

QString describe(const Declared& d)
{
    switch (d.kind) {
    case Declared::Kind::Text: return d.width > 0 ? QStringLiteral("text of %1 characters").arg(d.width)
                                                  : QStringLiteral("long text");
    case Declared::Kind::Integer: return QStringLiteral("whole number");
    case Declared::Kind::Other: return QStringLiteral("another type");
    }
    return {};
}

// Decides what becomes of a live column under its metadata row. False (with the problem) when a
// value would not survive the change and the field cannot be widened instead.
bool planField(const QString& table, const FieldMeta& f, const LiveColumn& live, FieldPlan* plan,
               TableCheckOutcome* outcome)
{
    // The plan starts out as "keep the column"; the early returns of true below leave it that way.
    plan->target = f;
    plan->source = live.name;
    const Declared have = parseDeclared(live.declared);
    const Declared want = expectedOf(f);
    const QString column = quoteIdentifier(live.name);
    const QString from = quoteIdentifier(table);
    QString error;
    auto fail = [&](const QString& problem) {
        outcome->ok = false;
        outcome->field = f.name;
        outcome->problem = problem;
        return false;
    };
    if (f.autoinc) {
        // The key the database assigns stays the table's record number (checked by the caller).
        return true;
    }
    if (want.kind == Declared::Kind::Integer) {
        if (have.kind == Declared::Kind::Integer)
            return true;
        // Counts the values that do not come back the same after a cast to a whole number and back
        // to text: '12' does, while '007' returns as '7', '3.5' as '3' and an empty text as '0',
        // so those three count as lost. NULL is left out because it stays NULL through the cast.
        const auto lost = numberAnswered(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND (typeof(%2) = 'blob' "
                                                "OR CAST(CAST(%2 AS INTEGER) AS TEXT) <> CAST(%2 AS TEXT))")
                                     .arg(from, column),
                                 &error);
        if (!lost)
            return fail(error);
        if (*lost > 0)
            return fail(QStringLiteral("%1 of its values are not whole numbers").arg(*lost));
        plan->conversion = Conversion::ToInteger;
        plan->changed = true;
        outcome->changes << QStringLiteral("%1.%2: %3 made a whole number").arg(table, f.name, describe(have));
        return true;
    }
    if (want.kind != Declared::Kind::Text)
        return true;
    // Text, long text or a date.
    const bool sameKind = have.kind == Declared::Kind::Text && (have.width == 0) == (want.width == 0);
    // With 50 wanted, TEXT(60) stays and TEXT(30) goes on to be widened. Plain TEXT also goes on,
    // because long text and text of a set width count as different kinds here.
    if (sameKind && have.width >= want.width)
        return true;  // as wide or wider: left alone
    // A single blob stops the field, because casting it would turn arbitrary bytes into text.
    const auto blobs = numberAnswered(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE typeof(%2) = 'blob'").arg(from, column), &error);
    if (!blobs)
        return fail(error);
    if (*blobs > 0)
        return fail(QStringLiteral("%1 of its values are binary data, not text").arg(*blobs));
    // A date column of another kind must already hold its values as text of the form 2024-01-31; a
    // number such as 20240131 stops the field, since its text would not be a date. Columns that
    // are text already skip this test and have only their length checked below.
    if (f.type == FieldType::Date && have.kind != Declared::Kind::Text) {
        const auto notDates = numberAnswered(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NOT NULL AND NOT (typeof(%2) = "
                                                    "'text' AND %2 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')")
                                         .arg(from, column),
                                     &error);
        if (!notDates)
            return fail(error);
        if (*notDates > 0)
            return fail(QStringLiteral("%1 of its values are not dates").arg(*notDates));
    }
    plan->changed = true;
    // Values of a text column are copied as they stand; those of other columns are cast.
    plan->conversion = have.kind == Declared::Kind::Text ? Conversion::None : Conversion::ToText;
    if (want.width > 0) {
        // MAX over no rows, or over NULLs alone, is NULL; IFNULL makes that 0, so an empty table
        // takes the metadata's width.
        const auto longest = numberAnswered(QStringLiteral("SELECT IFNULL(MAX(LENGTH(CAST(%2 AS TEXT))), 0) FROM %1").arg(from, column),
                                    &error);
        if (!longest)
            return fail(error);
        // With 50 wanted and a longest value of 73, the target becomes 73 wide. The next check
        // then finds 73 against 50 and leaves the column alone, so the table is not rebuilt at
        // each start for this field.
        if (*longest > want.width) {
            // A date cannot be widened as other text can: more than 10 characters means the value
            // is something else.
            if (f.type == FieldType::Date)
                return fail(QStringLiteral("values of %1 characters are not dates").arg(*longest));
            // Never cut: the field keeps room for its longest value.
            plan->target.width = static_cast<int>(*longest);
            outcome->changes << QStringLiteral("%1.%2: kept %3 characters wide, not %4, for the values it holds")
                                    .arg(table, f.name)
                                    .arg(*longest)
                                    .arg(want.width);
        }
    }
    // The line takes its width from the plan, so a field kept at 73 is reported as 73. It is
    // written before the table is touched and holds only if the later steps succeed.
    outcome->changes << QStringLiteral("%1.%2: %3 made %4").arg(table, f.name, describe(have),
                                                                describe({want.kind, plan->target.type == FieldType::Date
                                                                                         ? 10
                                                                                         : plan->target.width}));
    return true;
}

// The SELECT expression that fills the field in the rebuilt table. The plan must have a source; a
// new field is not copied.
QString valueExpression(const FieldPlan& plan)
{
    const QString column = quoteIdentifier(plan.source);
    switch (plan.conversion) {
    case Conversion::ToText: return QStringLiteral("CAST(%1 AS TEXT)").arg(column);
    case Conversion::ToInteger: return QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
    case Conversion::None: break;
    }
    return column;
}

// The table made anew with the planned fields, the live columns the metadata does not list, and
// the record number; every row keeps its record number and the counter of numbers handed out is
// carried over, so that no number is ever handed out twice.
bool rebuildTable(const TableMeta& table, const QList<FieldPlan>& plans, const QList<LiveColumn>& live,
                  QString* error)
{
    // targets and sources are matched by position in the INSERT below, so they must grow together.
    // A new field adds only a definition, and its rows then get the column's default.
    QStringList definitions, targets, sources;
    for (const FieldPlan& plan : plans) {
        definitions << fieldColumnSql(plan.target);
        if (plan.target.autoinc) {
            targets << quoteIdentifier(plan.target.name);
            // A key field the table did not have yet takes each row's rowid, so the rows keep the
            // numbers they were known by.
            sources << (plan.source.isEmpty() ? QStringLiteral("rowid") : quoteIdentifier(plan.source));
        } else if (!plan.source.isEmpty()) {
            targets << quoteIdentifier(plan.target.name);
            sources << valueExpression(plan);
        }
    }
    // The live type goes into the SQL unquoted, so only letters, spaces and a plain width such as
    // (10,2) are let through. With another form the column is made without a type.
    static const QRegularExpression plainType(QStringLiteral("^[A-Za-z ]*(\\(\\d+(,\\d+)?\\))?$"));
    for (const LiveColumn& c : live) {
        // The record number is left out here because it is defined either with the planned fields
        // or after this loop; a second definition would make CREATE TABLE fail.
        bool planned = c.name.compare(table.recno, Qt::CaseInsensitive) == 0;
        for (const FieldPlan& plan : plans)
            planned = planned || plan.source.compare(c.name, Qt::CaseInsensitive) == 0;
        if (planned)
            continue;
        QString sql = quoteIdentifier(c.name);
        if (plainType.match(c.declared).hasMatch() && !c.declared.isEmpty())
            sql += QLatin1Char(' ') + c.declared;
        // The default goes along when it is a plain literal of the schema (a number, a quoted
        // text, NULL).
        static const QRegularExpression literal(QStringLiteral("^(NULL|-?\\d+(\\.\\d+)?|'([^']|'')*')$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // 0, -1.5 and 'it''s' match and are carried over; an expression such as CURRENT_TIMESTAMP
        // does not and is left off. A column without a default has an empty text here, which does
        // not match either.
        if (literal.match(c.defaultSql).hasMatch())
            sql += QStringLiteral(" DEFAULT ") + c.defaultSql;
        definitions << sql;
        targets << quoteIdentifier(c.name);
        sources << quoteIdentifier(c.name);
    }
    // A record number that is itself a field was defined in the first loop. Otherwise it gets its
    // own column, filled from rowid, which in SQLite is the same value as an existing INTEGER
    // PRIMARY KEY.
    if (!table.recno.isEmpty() && !table.recnoIsField()) {
        definitions << quoteIdentifier(table.recno) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        targets << quoteIdentifier(table.recno);
        sources << QStringLiteral("rowid");
    }
    const QString target = quoteIdentifier(table.name);
    const QString scratch = quoteIdentifier(table.name + QStringLiteral("_gwcheck"));
    // SQLite makes sqlite_sequence only with the first AUTOINCREMENT table, and reading it before
    // then would be an error.
    const bool hasSequence = numberAnswered(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"),
                                    error)
                                 .value_or(0)
                             > 0;
    qint64 handedOut = 0;
    // The counter has to be read now, because dropping the table also deletes its row in
    // sqlite_sequence.
    if (hasSequence) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"));
        q.addBindValue(table.name);
        if (q.exec() && q.next())
            handedOut = q.value(0).toLongLong();
    }
    // The order protects the rows: the live table is dropped only after the copy has succeeded,
    // and the rename needs the name that the drop sets free. The first DROP clears a scratch table
    // left behind earlier. The first failure ends the chain. Dropping the live table takes its
    // indexes along, so they must be made again afterwards.
    if (!run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(scratch), error)
        || !run(QStringLiteral("CREATE TABLE %1 (%2)").arg(scratch, definitions.join(QStringLiteral(", "))), error)
        || (!targets.isEmpty()
            && !run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                        .arg(scratch, targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), target),
                    error))
        || !run(QStringLiteral("DROP TABLE %1").arg(target), error)
        || !run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(scratch, target), error))
        return false;
    // The copy sets the counter to the highest number still present. If 45 had been handed out but
    // the highest row left is 40, this raises it from 40 to 45 and the next row gets 46.
    if (handedOut > 0) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?"));
        q.addBindValue(handedOut);
        q.addBindValue(table.name);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        // No row changed means the remade table has no counter entry yet, so one is inserted.
        if (q.numRowsAffected() == 0) {
            QSqlQuery insert(database());
            insert.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
            insert.addBindValue(table.name);
            insert.addBindValue(handedOut);
            if (!insert.exec()) {
                if (error)
                    *error = insert.lastError().text();
                return false;
            }
        }
    }
    return true;
}

// The list of triggers is read in full before the first is dropped. The first failure ends the
// work, with the earlier triggers already gone.
bool dropTriggersOn(const QString& table, QString* error)
{
    for (const QString& trigger : liveTriggers(table)) {
        if (!run(QStringLiteral("DROP TRIGGER %1").arg(quoteIdentifier(trigger)), error))
            return false;
    }
    return true;
}

} // namespace

// A failed query gives an empty list, the same as a table that does not exist; no error is
// reported.
QList<LiveColumn> liveColumnsOf(const QString& table)
{
    if (dialectOf().backend() == Backend::PostgreSQL)
        return serverColumnsOf(table);
    QList<LiveColumn> columns;
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table))))
        return columns;
    // In table_info, cell 1 is the name, 2 the type, 4 the default and 5 the column's place in the
    // primary key. That place counts from 1, and 0 means outside the key, hence the test for more
    // than 0.
    while (q.next())
        columns.append({q.value(1).toString(), q.value(2).toString(), q.value(5).toInt() > 0,
                        q.value(4).isNull() ? QString() : q.value(4).toString()});
    return columns;
}

// Cuts the type out of the column definition, so it cannot differ from what CREATE TABLE uses. If
// the quoted name takes 7 characters, the type starts at index 8, after one space, and runs to "
// DEFAULT " or to the end.
QString declaredTypeOf(const FieldMeta& field)
{
    const QString sql = fieldColumnSql(field);
    const int from = quoteIdentifier(field.name).size() + 1;
    const int to = sql.indexOf(QLatin1String(" DEFAULT "), from);
    return sql.mid(from, to < 0 ? -1 : to - from);
}

// All fields are planned before the first column is added or rebuilt, so a field that cannot be
// converted stops the check with only the renames done.
TableCheckOutcome checkTableStructure(const TableMeta& table)
{
    // A server changes columns in place; the embedded file makes a changed table anew.
    if (dialectOf().backend() == Backend::PostgreSQL)
        return checkServerTableStructure(table);
    TableCheckOutcome outcome;
    outcome.table = table.name;
    QString error;
    auto failed = [&](const QString& field) {
        outcome.ok = false;
        outcome.field = field;
        outcome.problem = error;
        return outcome;
    };
    // Names come first: a column still under its cut name would be taken for an unlisted one, and
    // its field would be added empty beside it. The call also refreshes live, which the planning
    // below relies on.
    QList<LiveColumn> live = liveColumnsOf(table.name);
    if (!restoreCutFieldNames(table, liveColumnsOf, &live, &outcome))
        return outcome;

    QList<FieldPlan> plans;
    // A missing record number is reason enough for a rebuild, since SQLite cannot add a primary
    // key column with ALTER TABLE.
    bool remake = !hasRecnoColumn(table);
    if (remake)
        outcome.changes << QStringLiteral("%1: given its record number").arg(table.name);
    for (const FieldMeta& f : table.fields) {
        FieldPlan plan;
        plan.target = f;
        if (const LiveColumn* c = findLiveColumn(live, f.name)) {
            if (!planField(table.name, f, *c, &plan, &outcome))
                return outcome;
        } else {
            // A plain missing field can be added in place; a missing autoinc field is a primary
            // key and so needs the rebuild.
            plan.changed = true;
            outcome.changes << QStringLiteral("%1.%2: added").arg(table.name, f.name);
            remake = remake || f.autoinc;
        }
        remake = remake || (plan.changed && !plan.source.isEmpty());
        plans << plan;
    }
    // The rebuild defines the new fields as well, so nothing is left to add after it. Its errors
    // concern the whole table, so no field is named.
    if (remake) {
        if (!dropTriggersOn(table.name, &error) || !rebuildTable(table, plans, live, &error))
            return failed({});
        return outcome;
    }
    // Here no existing column needs changing; only the fields without a source have work to do.
    for (const FieldPlan& plan : plans) {
        if (plan.source.isEmpty()
            && !run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdentifier(table.name), fieldColumnSql(plan.target)),
                    &error))
            return failed(plan.target.name);
    }
    return outcome;
}

// The pointer leads into the given list and is valid only until that list is changed or read anew.
const LiveColumn* findLiveColumn(const QList<LiveColumn>& columns, const QString& name)
{
    for (const LiveColumn& c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Reads the first cell of the first row. A statement that answers no row counts as failed too, and
// a NULL answer reads as 0.
std::optional<qint64> numberAnswered(const QString& sql, QString* error)
{
    QSqlQuery q(database());
    if (!q.exec(sql) || !q.next()) {
        if (error)
            *error = q.lastError().text();
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

bool restoreCutFieldNames(const TableMeta& table, QList<LiveColumn> (*columnsOf)(const QString&),
                          QList<LiveColumn>* live, TableCheckOutcome* outcome)
{
    const Dialect& d = dialectOf();
    QString error;
    auto failed = [&](const QString& field) {
        outcome->ok = false;
        outcome->field = field;
        outcome->problem = error;
        return false;
    };
    for (const FieldMeta& f : table.fields) {
        // A name of ten characters or fewer cannot have been cut, and a field present under its
        // full name needs nothing. For "venueaddress" the column looked for is "venueaddre".
        if (f.name.size() <= 10 || findLiveColumn(*live, f.name))
            continue;
        const LiveColumn* cut = findLiveColumn(*live, f.name.left(10));
        if (!cut)
            continue;
        for (const QString& index : liveIndexes(table.name)) {
            if (index.compare(cut->name, Qt::CaseInsensitive) == 0
                && !runSchemaStatement(QStringLiteral("DROP INDEX %1").arg(d.quoteName(index)), &error))
                return failed(f.name);
        }
        if (!runSchemaStatement(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                                    .arg(d.quoteName(table.name), d.quoteName(cut->name), d.quoteName(f.name)),
                                &error))
            return failed(f.name);
        // cut points into *live, so its name is used before the list is read again.
        outcome->changes << QStringLiteral("%1.%2: renamed from %3").arg(table.name, f.name, cut->name);
        *live = columnsOf(table.name);
    }
    return true;
}

} // namespace gw
