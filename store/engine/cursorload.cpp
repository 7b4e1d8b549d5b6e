// Reading rows from gigwright.db into cursors: whole tables, query results, single rows and the
// long texts that are read only when needed.

#include "store/engine/cursor.h"

#include "store/schema/metadata.h"
#include "store/dialect.h"
#include "store/engine/enginestatement.h"
#include "store/engine/rowcodec.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace gw {

namespace {

// The result codes a failure of the cursor's own is reported with (the embedded engine's codes
// for a statement in error and for a missing parameter, which the error routine maps).
constexpr int kNoSuchTableCode = 1;
constexpr int kMissingParameterCode = 25;

// The tests run in order and the first match decides. VARCHAR(40) gives Text with width 40, plain
// TEXT gives LongText with width 0, and a declaration that matches none of the tests gives Text
// with width 0. The width is written on every path, so the caller need not clear it.
FieldType typeFromDeclaration(const QString& declared, int* width)
{
    const QString d = declared.toUpper();
    *width = 0;
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
        return FieldType::Real;
    if (d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB"))) {
        static const QRegularExpression widthRe(QStringLiteral("\\((\\d+)\\)"));
        const QRegularExpressionMatch m = widthRe.match(d);
        if (m.hasMatch()) {
            *width = m.captured(1).toInt();
            return FieldType::Text;
        }
        return FieldType::LongText;
    }
    return FieldType::Text;
}

// The table's name as the metadata spells it (as the database does for a table the metadata
// does not know), or "" when there is no such table.
QString liveTableName(const QString& table)
{
    // The database is asked even about a table the metadata knows, so one that is described there
    // but absent from the database still comes back as "".
    const auto st = EngineStatement::prepare(dialectOf().tableNameSql());
    st->bind(1, table);
    if (!st->next())
        return {};
    QByteArray one;
    st->appendColumn(one, 0);
    const QString live = rowcodec::toVariant(rowcodec::slot(one, 0), FieldType::Text).toString();
    const TableMeta* meta = shippedSchema().table(live);
    return meta ? meta->name : live;
}

QString textOf(const EngineStatement& st, int column)
{
    return st.isNull(column) ? QString() : st.value(column, FieldType::Text).toString();
}

} // namespace

// Works in a fixed sequence: settle the name, read the columns, create the cursor, turn indexes
// into tags, load the rows. Each refusal returns null with both *error and *errorCode filled in,
// and a cursor half built by then is destroyed with its unique_ptr.
std::unique_ptr<Cursor> Cursor::fromTable(Workspace* workspace, const QString& table, const QString& alias,
                                          QString* error, int* errorCode)
{
    const Dialect& dialect = dialectOf();
    *errorCode = 0;
    // A name that is no plain identifier never reaches the database; it ends in the same "does not
    // exist" error as an unknown table.
    const QString name = isPlainIdentifier(table) ? liveTableName(table) : QString();
    if (name.isEmpty()) {
        *error = QStringLiteral("The table %1 does not exist.").arg(table);
        *errorCode = kNoSuchTableCode;
        return nullptr;
    }
    const TableMeta* meta = shippedSchema().table(name);
    QList<CursorField> fields;
    // Rows are addressed by the column that numbers them (a table without one by the engine's
    // own row numbers, where it has them).
    QString recnoColumn;
    {
        // Each row describes one column: its name, its declared type, and a number that is not
        // zero for the column that numbers the rows.
        const auto info = EngineStatement::prepare(dialect.columnsSql());
        info->bind(1, name);
        while (info->next()) {
            CursorField f;
            f.name = textOf(*info, 0);
            const QString declared = textOf(*info, 1);
            // Noted before the skip below, because a record-number column that is no field must
            // still be known for addressing rows.
            const bool numbersRows = info->int64(2) != 0;
            if (numbersRows)
                recnoColumn = f.name;
            // The record-number column of its own is no field: nothing but the engine sees it.
            if (meta && !meta->recnoIsField() && meta->recno.compare(f.name, Qt::CaseInsensitive) == 0)
                continue;
            // Where the metadata knows the field, its spelling, type and width win over the
            // database's declaration. For other columns the declaration is interpreted, and the
            // column that numbers the rows counts as the one the database assigns.
            if (const FieldMeta* fm = meta ? meta->field(f.name) : nullptr) {
                f.name = fm->name;
                f.type = fm->type;
                f.width = fm->width;
                f.autoinc = fm->autoinc;
                f.defaultValue = fm->defaultValue;
            } else {
                f.type = typeFromDeclaration(declared, &f.width);
                f.autoinc = numbersRows;
            }
            // A long text is read one value at a time by loadDeferred, by record number, when it
            // is asked for.
            f.deferred = f.type == FieldType::LongText;
            // One unusable name refuses the whole table. refreshWhere relies on this check having
            // passed for every field of a table cursor.
            if (!isPlainIdentifier(f.name)) {
                *error = QStringLiteral("The table %1 has a field named %2, which this program cannot use.")
                             .arg(name, f.name);
                *errorCode = kNoSuchTableCode;
                return nullptr;
            }
            fields.append(f);
        }
        // next() returns false at the end and on an error alike, so the failure has to be asked
        // for after the loop; otherwise a broken read would pass for a table with fewer columns.
        if (info->failed()) {
            *error = info->errorText();
            *errorCode = info->resultCode();
            return nullptr;
        }
    }
    if (recnoColumn.isEmpty() && dialect.implicitRecnoColumn().isEmpty()) {
        *error = QStringLiteral("The table %1 has no column that numbers its rows.").arg(name);
        *errorCode = kNoSuchTableCode;
        return nullptr;
    }
    std::unique_ptr<Cursor> cursor(new Cursor(workspace, alias.isEmpty() ? name : alias, name, fields));
    // From here on m_recnoColumn is finished SQL text, already quoted where it is a real column.
    // Every statement that uses it inserts it as it is; quoting it again would name a different
    // column.
    cursor->m_recnoColumn = recnoColumn.isEmpty() ? dialect.implicitRecnoColumn() : dialect.quoteName(recnoColumn);
    // The table's indexes are its tags (indexes on expressions cannot order a cursor).
    {
        // The rows come as pairs of index and column, and a change of index name closes the tag
        // before it, so the rows of one index must follow each other. For example (a, X), (a, Y),
        // (b, NULL) gives a tag for a with the fields X and Y, and none for b.
        const auto list = EngineStatement::prepare(dialect.indexColumnsSql());
        list->bind(1, name);
        QString current;
        Tag tag;
        bool usable = true;
        // Adds the tag collected so far, unless no index has been seen yet or the index was found
        // unusable. The name comes from the metadata if it knows the index, else from the index
        // itself.
        const auto finish = [&] {
            if (!current.isEmpty() && usable && !tag.fields.isEmpty()) {
                const IndexMeta* im = shippedSchema().index(name, current);
                tag.name = im ? im->tag : current;
                cursor->m_tags.append(tag);
            }
        };
        while (list->next()) {
            const QString index = textOf(*list, 0);
            if (index != current) {
                finish();
                current = index;
                tag = Tag{};
                usable = true;
            }
            // A NULL column name or a column that is no field of the cursor spoils the whole
            // index: a tag with a part missing would promise an order it does not give.
            const int f = list->isNull(1) ? -1 : cursor->fieldIndex(textOf(*list, 1));
            if (f < 0)
                usable = false;
            else
                tag.fields.append(f);
        }
        // The last index has no change of name after it to close it.
        finish();
    }
    // Comes last because the SELECT in loadRows needs m_recnoColumn.
    if (!cursor->loadRows(error, errorCode))
        return nullptr;
    return cursor;
}

// Lists all fields in field order, deferred ones included. readFileRow, readBack and the prefetch
// of a commit take column f of the result for field f, so the order must stay that of m_fields.
QString Cursor::allFieldsList() const
{
    QStringList names;
    for (const CursorField& f : m_fields)
        names.append(dialectOf().quoteName(f.name));
    return names.join(QStringLiteral(", "));
}

// Lists just the fields that have a slot in the packed row. When there is none, the constant 1
// stands in, since the callers write a comma before this list and an empty one would break the
// statement.
QString Cursor::selectList() const
{
    QStringList names;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_slotOf[f] >= 0)
            names.append(dialectOf().quoteName(m_fields[f].name));
    }
    return names.isEmpty() ? QStringLiteral("1") : names.join(QStringLiteral(", "));
}

// Builds the new rows aside and puts them in m_rows only once the read is known to have succeeded.
// The order, the cache of long texts and the position are then set anew, so a caller who wants to
// keep the current row must remember its record number first.
bool Cursor::loadRows(QString* error, int* errorCode)
{
    const auto statement = EngineStatement::prepare(
        QStringLiteral("SELECT %1, %2 FROM %3").arg(m_recnoColumn, selectList(), dialectOf().quoteName(m_table)));
    EngineStatement& st = *statement;
    std::vector<Row> rows;
    // With no field held, the one column after the record number is the constant from selectList,
    // which must not be packed as if it were a value.
    const bool noneHeld = m_slotOf.count(-1) == m_fields.size();
    std::string data;
    data.reserve(1024);
    bool inRecordOrder = true;
    while (st.next()) {
        Row r;
        r.recno = st.int64(0);
        if (!rows.empty() && r.recno < rows.back().recno)
            inRecordOrder = false;
        data.clear();
        if (!noneHeld)
            st.appendColumns(data, 1);
        // The bytes are copied here, which is what lets the one buffer be cleared and filled again
        // for the next row.
        r.data = QByteArray(data.data(), qsizetype(data.size()));
        rows.push_back(std::move(r));
    }
    // The database may read the rows through an index that carries every field held here,
    // which gives them in that index's order.
    if (!inRecordOrder)
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.recno < b.recno; });
    if (st.failed()) {
        *error = st.errorText();
        *errorCode = st.resultCode();
        return false;
    }
    m_rows = std::move(rows);
    m_deferredCache.clear();
    rebuildOrder();
    // Three cases: 0 without rows, one past the last row when there are rows but none is visible,
    // else the first visible row.
    m_pos = m_order.empty() ? 0 : visibleList().empty() ? int(m_order.size()) : visibleList().front();
    m_bof = false;
    return true;
}

// Makes a local cursor: it gets no table name, and its rows are numbered 1, 2, 3 in the order the
// query returns them.
std::unique_ptr<Cursor> Cursor::fromQuery(Workspace* workspace, const QString& alias, const QString& sql,
                                          const QVariantMap& params, QString* error, int* errorCode)
{
    const auto statement = EngineStatement::prepare(sql);
    EngineStatement& st = *statement;
    *errorCode = 0;
    if (!st.ok()) {
        *error = st.errorText();
        *errorCode = st.resultCode();
        return nullptr;
    }
    // Names are matched without regard to case. If the map holds keys that differ only in case,
    // the last in key order wins: of "ID" and "id" it is "id". Parameters the query does not
    // mention are ignored.
    for (const QString& name : st.parameterNames()) {
        auto it = params.constEnd();
        for (auto p = params.constBegin(); p != params.constEnd(); ++p) {
            if (p.key().compare(name, Qt::CaseInsensitive) == 0)
                it = p;
        }
        if (it == params.constEnd()) {
            *error = QStringLiteral("The query needs the parameter :%1.").arg(name);
            *errorCode = kMissingParameterCode;
            return nullptr;
        }
        st.bind(name, it.value());
    }
    // The first row is fetched before the fields are known, because the type of an expression may
    // have to come from its value. The statement then already stands on that row, so the loop
    // below must pack it before it calls next().
    const bool first = st.next();
    if (st.failed()) {
        *error = st.errorText();
        *errorCode = st.resultCode();
        return nullptr;
    }
    // The fields: a column that comes straight from a table field takes that field's type and
    // width; an expression takes its declared type, else the type of its first value.
    QList<CursorField> fields;
    for (int c = 0; c < st.columnCount(); ++c) {
        CursorField f;
        const EngineStatement::ColumnInfo info = st.columnInfo(c);
        f.name = info.name;
        const TableMeta* table = shippedSchema().table(info.table);
        const FieldMeta* meta = table ? table->field(info.origin) : nullptr;
        if (meta) {
            f.type = meta->type;
            f.width = meta->width;
            f.defaultValue = meta->defaultValue;
        } else if (!info.declaredType.isEmpty()) {
            f.type = typeFromDeclaration(info.declaredType, &f.width);
        } else if (first) {
            // A NULL in the first row tells nothing about the type, so the field becomes Text.
            // Later rows are packed as the type chosen here, whatever kind of value they hold.
            f.type = st.isNull(c) ? FieldType::Text : st.valueKind(c);
        }
        fields.append(f);
    }
    std::unique_ptr<Cursor> cursor(new Cursor(workspace, alias, QString(), fields));
    if (first) {
        std::string data;
        data.reserve(1024);
        do {
            Row r;
            r.recno = ++cursor->m_lastLocal;
            data.clear();
            for (int c = 0; c < fields.size(); ++c)
                st.appendAs(data, c, fields[c].type);
            r.data = QByteArray(data.data(), qsizetype(data.size()));
            cursor->m_rows.push_back(std::move(r));
        } while (st.next());
        // A query can fail after some rows were delivered; a partial result is dropped rather than
        // returned.
        if (st.failed()) {
            *error = st.errorText();
            *errorCode = st.resultCode();
            return nullptr;
        }
    }
    cursor->rebuildOrder();
    cursor->m_pos = cursor->m_order.empty() ? 0 : cursor->visibleList().front();
    return cursor;
}

// Takes over the content of the source while this cursor keeps its own fields: they are matched by
// name, a field the source lacks gets its default value, and extra source fields are left out.
// Pending changes here are given up first. The source's packed rows may be moved out, so it must
// not be used for its data afterwards.
bool Cursor::replaceRows(Cursor&& source)
{
    revertAll();
    QList<int> from;
    bool same = source.fieldCount() == fieldCount() && !isTable();
    // Packed bytes can be taken as they are only if the fields agree in number, order and type.
    // With fields A, B here and B, A in the source, from becomes 1, 0 and each row is converted.
    // For a missing field j is -1, and testing j != f first keeps it from being used as an index.
    for (int f = 0; f < m_fields.size(); ++f) {
        const int j = source.fieldIndex(m_fields[f].name);
        from.append(j);
        if (j != f || source.m_fields[j].type != m_fields[f].type)
            same = false;
    }
    std::vector<Row> rows;
    rows.reserve(source.m_rows.size());
    // The numbers start again at 1 and count visible rows only: if the second of three source rows
    // is hidden, the result has the rows 1 and 2.
    m_lastLocal = 0;
    for (size_t i = 0; i < source.m_rows.size(); ++i) {
        if (!source.visible(int(i)))
            continue;
        Row r;
        r.recno = ++m_lastLocal;
        // A row with an edit has newer values than its packed data, so it goes through cell() even
        // when the layouts agree.
        if (same && !source.m_rows[i].edit) {
            r.data = std::move(source.m_rows[i].data);
        } else {
            QVariantList values;
            for (int f = 0; f < m_fields.size(); ++f)
                values.append(from[f] >= 0 ? rowcodec::normalise(m_fields[f].type, source.cell(int(i), from[f]),
                                                                 m_fields[f].width)
                                           : defaultValue(f));
            r.data = pack(values);
        }
        rows.push_back(std::move(r));
    }
    m_rows = std::move(rows);
    // The record numbers were just given out again, so an old cache entry would answer for a
    // different row.
    m_deferredCache.clear();
    orderFromTheFirstRow();
    return true;
}

bool Cursor::readFileRow(qint64 recno, QVariantList* values) const
{
    const auto st = EngineStatement::prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                 .arg(allFieldsList(), dialectOf().quoteName(m_table), m_recnoColumn));
    st->bind(1, recno);
    if (!st->next())
        return false;
    values->clear();
    for (int f = 0; f < m_fields.size(); ++f)
        values->append(st->value(f, m_fields[f].type));
    return true;
}

QVariant Cursor::loadDeferred(qint64 recno, int field) const
{
    // The low eight bits hold the field, the rest the record number: record 5, field 3 gives 5 *
    // 256 + 3 = 1283. Field indexes must therefore stay below 256. applyCommitted and refreshRow
    // build the same key to remove entries, so all of them have to change together.
    const quint64 key = (quint64(recno) << 8) | quint64(field);
    const auto hit = m_deferredCache.constFind(key);
    if (hit != m_deferredCache.constEnd())
        return *hit;
    QVariant value = rowcodec::emptyValue(m_fields[field].type);
    // Rows not yet stored have no positive record number and nothing in the file to read; they get
    // the type's empty value.
    if (recno > 0) {
        const Dialect& dialect = dialectOf();
        const auto st = EngineStatement::prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                     .arg(dialect.quoteName(m_fields[field].name),
                                                          dialect.quoteName(m_table), m_recnoColumn));
        st->bind(1, recno);
        if (st->next())
            value = st->value(0, m_fields[field].type);
    }
    // A few recent long texts are kept, so a window that shows one row does not read it again
    // and again; the library's long texts as a whole are never kept. Those of the current row
    // stay: they are what the user sees, and editing starts from them.
    if (m_deferredCache.size() >= 64) {
        // Runs before the new value is inserted, so that value is not swept out with the others.
        // Shifting the key right by eight gives the record number back: 1283 becomes 5. With no
        // current row, keep is 0 and the cache is emptied.
        const int current = currentRow();
        const qint64 keep = current >= 0 ? m_rows[size_t(current)].recno : 0;
        for (auto it = m_deferredCache.begin(); it != m_deferredCache.end();) {
            if (keep != 0 && qint64(it.key() >> 8) == keep)
                ++it;
            else
                it = m_deferredCache.erase(it);
        }
    }
    m_deferredCache.insert(key, value);
    return value;
}

bool Cursor::refresh()
{
    if (!isTable())
        return true;
    // Remembered by record number, because loading and merging change the row indexes.
    const int current = currentRow();
    const qint64 currentRecno = current >= 0 ? m_rows[size_t(current)].recno : 0;
    std::vector<Row> pending;
    for (Row& r : m_rows) {
        if (r.edit && !r.gone)
            pending.push_back(std::move(r));
    }
    QString error;
    int code = 0;
    if (!loadRows(&error, &code)) {
        // Keep what the cursor had rather than an empty cursor.
        return false;
    }
    // Rows with pending changes stay as they are, in place of their file version; those the file
    // no longer holds, and the added ones, follow the stored rows.
    std::unordered_map<qint64, size_t> pendingAt;
    for (size_t i = 0; i < pending.size(); ++i)
        pendingAt.emplace(pending[i].recno, i);
    std::vector<bool> placed(pending.size(), false);
    std::vector<Row> merged;
    merged.reserve(m_rows.size() + pending.size());
    // If 2 is changed and -1 added here, and the file now holds 1, 3 and 4, the result is 1, 3, 4,
    // 2, -1. Had the file still held 2, the changed row would stand in its place.
    for (Row& r : m_rows) {
        const auto it = pendingAt.find(r.recno);
        // A pending row is moved out once at most; the flag also tells the loop below which ones
        // still need a place.
        if (it != pendingAt.end() && !placed[it->second]) {
            placed[it->second] = true;
            merged.push_back(std::move(pending[it->second]));
        } else {
            merged.push_back(std::move(r));
        }
    }
    for (size_t i = 0; i < pending.size(); ++i) {
        if (!placed[i])
            merged.push_back(std::move(pending[i]));
    }
    m_rows = std::move(merged);
    m_deferredCache.clear();
    // loadRows built the order for the file's rows alone; the merged list has other indexes.
    rebuildOrder();
    // Past the end unless the former current row is found again and is visible.
    m_pos = int(m_order.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].recno == currentRecno && visible(int(i))) {
            m_pos = positionOf(int(i));
            break;
        }
    }
    emit rowsReset();
    emit positionChanged();
    return true;
}

// Brings the rows whose field has the value up to date without reading the whole table. True also
// means that nothing had changed, in which case no signal is sent and the position stays.
bool Cursor::refreshWhere(const QString& field, const QVariant& value)
{
    if (!isTable())
        return true;
    const int f = fieldIndex(field);
    // The field must be held in the packed rows, since the rows that lost the value are found by
    // comparing the stored cell.
    if (f < 0 || m_slotOf[f] < 0)
        return false;
    const QVariant wanted = rowcodec::normalise(m_fields[f].type, value, m_fields[f].width);
    // The field's name is the cursor's own (checked when the table was opened), the value a
    // bound parameter.
    const Dialect& dialect = dialectOf();
    const auto statement = EngineStatement::prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                                        .arg(m_recnoColumn, selectList(), dialect.quoteName(m_table),
                                                             dialect.quoteName(m_fields[f].name)));
    EngineStatement& st = *statement;
    // Flags are stored as 0 and 1, so the comparison value has to take that form too.
    st.bind(1, m_fields[f].type == FieldType::Flag ? QVariant(wanted.toBool() ? 1 : 0) : wanted);
    std::unordered_map<qint64, QByteArray> file;
    std::string data;
    while (st.next()) {
        data.clear();
        st.appendColumns(data, 1);
        file.emplace(st.int64(0), QByteArray(data.data(), qsizetype(data.size())));
    }
    if (st.failed())
        return false;
    const int current = currentRow();
    const qint64 currentRecno = current >= 0 ? m_rows[size_t(current)].recno : 0;
    bool changed = false;
    // Say 1 and 2 are held with the value, 3 with another, and the file now gives it to 2, 3 and
    // 4. Row 1 is read singly and updated or marked gone, 2 and 3 are compared and take the file's
    // data where it differs, and 4 is left over for the loop below.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (r.gone || r.added || rowPending(int(i)))
            continue;
        const auto it = file.find(r.recno);
        if (it == file.end()) {
            // Read before with the value and no longer holding it in the file: moved out of the
            // set of rows, or deleted by another user.
            if (storedCell(int(i), f) == wanted) {
                QVariantList values;
                if (!readFileRow(r.recno, &values)) {
                    r.gone = true;
                } else {
                    r.data = pack(values);
                }
                changed = true;
            }
            continue;
        }
        if (it->second != r.data) {
            r.data = it->second;
            changed = true;
        }
        // What remains in the map after the loop is what was not matched to a row here.
        file.erase(it);
    }
    // Rows another user added (or gave the value) join the cursor in record order, before the
    // rows added here and not yet stored.
    for (auto& [recno, packed] : file) {
        const int known = rowOfRecno(recno);
        if (known >= 0)
            continue;  // held here with pending changes
        Row r;
        r.recno = recno;
        r.data = std::move(packed);
        m_rows.push_back(std::move(r));
        changed = true;
    }
    if (!changed)
        return true;
    // The map gives the new rows in no particular order, hence the sort: 2, 5, -1, 4 becomes 2, 4,
    // 5, -1. Rows not yet stored compare as equal among themselves, and the stable sort keeps them
    // in the order they were added.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
        const bool aAdded = a.recno <= 0 || a.added;
        const bool bAdded = b.recno <= 0 || b.added;
        if (aAdded != bAdded)
            return bAdded;
        return !aAdded && a.recno < b.recno;
    });
    m_deferredCache.clear();
    // The sort moved rows, so the order must be rebuilt before the current row is looked up, and
    // by record number, as its old index may now belong to another row.
    rebuildOrder();
    m_pos = int(m_order.size());
    const int again = currentRecno != 0 ? rowOfRecno(currentRecno) : -1;
    if (again >= 0 && visible(again))
        m_pos = positionOf(again);
    emit rowsReset();
    emit positionChanged();
    return true;
}

// Leaves a row with pending changes alone; what others did to it is found when it is committed.
void Cursor::refreshRow()
{
    const int row = currentRow();
    if (row < 0 || !isTable() || rowPending(row))
        return;
    Row& r = m_rows[size_t(row)];
    QVariantList file;
    if (!readFileRow(r.recno, &file)) {
        r.gone = true;
        invalidateVisible();
        emit rowsReset();
        return;
    }
    // Done before the comparison: a long text that is not part of the packed row can change
    // without the bytes differing, and the early return would then leave the old text in the
    // cache.
    for (int f = 0; f < m_fields.size(); ++f)
        m_deferredCache.remove((quint64(r.recno) << 8) | quint64(f));
    const QByteArray packed = pack(file);
    if (packed == r.data)
        return;
    r.data = packed;
    // The new values may belong elsewhere in the current order, so the row is placed before its
    // visible position is reported.
    reposition(row);
    emit rowChanged(visiblePosition());
}

// Reads nothing but record numbers, so it neither updates values nor adds rows. Vanished rows are
// marked, not erased, which keeps the row indexes valid.
void Cursor::dropVanishedRows()
{
    if (!isTable())
        return;
    std::unordered_set<qint64> stored;
    {
        const auto st = EngineStatement::prepare(
            QStringLiteral("SELECT %1 FROM %2").arg(m_recnoColumn, dialectOf().quoteName(m_table)));
        while (st->next())
            stored.insert(st->int64(0));
        // After a failed read the set may be incomplete, and rows that still exist would be marked
        // as gone.
        if (st->failed())
            return;
    }
    bool changed = false;
    for (Row& r : m_rows) {
        // Rows with an edit stay, so that the commit can report the deletion as a conflict or
        // store the row again. Rows without a positive record number were never in the file and
        // cannot have vanished from it.
        if (!r.gone && !r.edit && r.recno > 0 && !stored.count(r.recno)) {
            r.gone = true;
            changed = true;
        }
    }
    if (changed) {
        invalidateVisible();
        emit rowsReset();
    }
}

} // namespace gw
