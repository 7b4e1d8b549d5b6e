// Storing a cursor's pending changes: one immediate transaction per commit, update conflicts
// found inside it by comparing each row's file values with its read values.

#include "store/cursor.h"
#include "store/cursorcolumn.h"

#include "core/errors.h"
#include "store/database.h"
#include "store/enginefailure.h"
#include "store/nativestatement.h"
#include "store/rowcodec.h"
#include "store/transaction.h"
#include "store/workspace.h"

#include <QDate>
#include <QHash>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace gw {

namespace {

// The engine's result code of a failed statement (extended code as the driver reports it).
int resultCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : 1;
}

CommitFailure failureFor(int code, const QString& text, qint64 recno)
{
    CommitFailure f;
    f.recno = recno;
    f.message = text;
    f.engineCode = code;
    switch (code & 0xff) {
    case 5:  // busy: another process holds the database
        f.kind = CommitFailure::Kind::Busy;
        f.errorNumber = err::FileInUse;
        break;
    case 6:  // locked: another statement of this process holds it
        f.kind = CommitFailure::Kind::Busy;
        f.errorNumber = err::RecordInUse;
        break;
    case 19:  // a constraint: a trigger's RAISE, a unique index
        f.kind = CommitFailure::Kind::Integrity;
        f.errorNumber = err::TriggerFailed;
        break;
    case 11:  // corrupt
    case 26:  // not a database
        f.kind = CommitFailure::Kind::Failed;
        f.errorNumber = err::TableCorrupt;
        break;
    default:
        f.kind = CommitFailure::Kind::Failed;
        f.errorNumber = err::ProgramError;
        break;
    }
    return f;
}

ErrorAction raiseFailure(const CommitFailure& f, const QString& alias, const QString& statement)
{
    // A damaged database goes to the error routine with its file, so the repair is offered.
    ErrorInfo info = f.errorNumber == err::TableCorrupt ? corruptionError(f.engineCode, f.message) : ErrorInfo{};
    info.number = f.errorNumber;
    if (f.errorNumber != err::TableCorrupt)
        info.message = f.message;
    info.lineText = statement;
    info.routine = QStringLiteral("commit");
    info.alias = alias;
    return raiseError(info);
}

// The value as the database stores it.
QVariant sqlValue(const CursorField& f, const QVariant& v)
{
    switch (f.type) {
    case FieldType::Text:
    case FieldType::LongText: {
        const QString s = v.toString();
        return s.isNull() ? QString(QLatin1String("")) : s;
    }
    case FieldType::Integer: return v.toLongLong();
    case FieldType::Flag: return v.toBool() ? 1 : 0;
    case FieldType::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
    }
    case FieldType::Real: return v.toDouble();
    }
    return v;
}

// True when column i of the statement's row holds the value v of a field of the type, as
// columnValue() would give it. The usual cases compare the engine's own bytes and numbers
// without converting them; anything else goes through columnValue().
bool sameAsColumn(sqlite3_stmt* st, int i, FieldType type, const QVariant& v)
{
    const int kind = sqlite3_column_type(st, i);
    switch (type) {
    case FieldType::Text:
    case FieldType::LongText:
        if (kind == SQLITE_TEXT && v.typeId() == QMetaType::QString) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const QUtf8StringView file(text, sqlite3_column_bytes(st, i));
            return QAnyStringView::compare(file, *static_cast<const QString*>(v.constData())) == 0;
        }
        break;
    case FieldType::Integer:
        if (kind == SQLITE_INTEGER && v.typeId() == QMetaType::LongLong)
            return sqlite3_column_int64(st, i) == v.toLongLong();
        break;
    case FieldType::Flag:
        if (kind == SQLITE_INTEGER && v.typeId() == QMetaType::Bool)
            return (sqlite3_column_int64(st, i) != 0) == v.toBool();
        break;
    default: break;
    }
    return columnValue(st, i, type) == v;
}

} // namespace

// Statements prepared once per commit and reused for every row of the same shape (which fields
// an insert or update writes), and the one read-back of a row's file values that conflict
// detection runs for every changed row.
struct Cursor::CommitContext {
    struct Prepared {
        QString sql;
        std::unique_ptr<NativeStatement> statement;
    };
    std::unordered_map<std::string, Prepared> statements;
    QString lastStatement;
    std::unique_ptr<NativeStatement> readBack;
    std::string shape;
    std::string lastKey;

    // A statement that failed keeps its failure: the next try prepares it anew.
    void forgetLast() { statements.erase(lastKey); }

    // The statement of the shape, made by sql() the first time the shape occurs.
    template <typename MakeSql>
    NativeStatement& prepared(const std::string& key, MakeSql sql)
    {
        auto it = statements.find(key);
        if (it == statements.end()) {
            Prepared p;
            p.sql = sql();
            p.statement = std::make_unique<NativeStatement>(nativeHandle(), p.sql);
            it = statements.emplace(key, std::move(p)).first;
        } else if (it->second.statement->handle()) {
            sqlite3_reset(it->second.statement->handle());
            sqlite3_clear_bindings(it->second.statement->handle());
        }
        lastStatement = it->second.sql;
        lastKey = key;
        return *it->second.statement;
    }
};

CommitResult Cursor::commit(CommitScope scope, bool force)
{
    std::vector<int> rows;
    if (scope == CommitScope::CurrentRow) {
        const int row = currentRow();
        if (row >= 0 && rowPending(row))
            rows.push_back(row);
    } else {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (rowPending(int(i)))
                rows.push_back(int(i));
        }
    }
    if (rows.empty())
        return {};
    return commitRows(rows, scope, force);
}

CommitResult Cursor::commitRows(const std::vector<int>& rows, CommitScope scope, bool force)
{
    CommitResult result;
    if (!isTable()) {
        // A local cursor has no file: its buffer becomes its content.
        for (int row : rows)
            applyCommitted(row, 0);
        result.rowsWritten = int(rows.size());
        invalidateVisible();
        emit rowsReset();
        return result;
    }

    // The write lock is taken at once; while another process holds it, the error routine decides
    // whether to wait and try again.
    std::optional<Transaction> tx;
    for (;;) {
        tx.emplace(Transaction::Kind::Immediate);
        if (tx->active())
            break;
        const CommitFailure f = failureFor(resultCode(tx->lastError()), tx->lastError().text(),
                                           m_rows[size_t(rows.front())].recno);
        tx.reset();
        const ErrorAction action = raiseFailure(f, m_alias, QStringLiteral("BEGIN IMMEDIATE"));
        if (action == ErrorAction::Retry && f.kind == CommitFailure::Kind::Busy)
            continue;
        result.ok = false;
        result.failures.append(f);
        setPositionTo(rows.front());
        return result;
    }

    CommitContext context;
    std::vector<std::pair<int, qint64>> written;
    bool deletedRows = false;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int row = rows[k];
        std::optional<Transaction> savepoint;
        if (scope == CommitScope::AllRowsContinue)
            savepoint.emplace(Transaction::Kind::Deferred);
        qint64 newRecno = 0;
        CommitFailure failure;
        bool stored = writeRow(context, row, force, &newRecno, &failure);
        // A statement that met a busy database runs again for as long as the error routine
        // waits the other user out; the rows before it stay written in this transaction.
        while (!stored && failure.kind == CommitFailure::Kind::Busy
               && raiseFailure(failure, m_alias, context.lastStatement) == ErrorAction::Retry) {
            failure = CommitFailure{};
            newRecno = 0;
            stored = writeRow(context, row, force, &newRecno, &failure);
        }
        if (!stored) {
            if (failure.kind == CommitFailure::Kind::Failed)
                raiseFailure(failure, m_alias, context.lastStatement);
            result.ok = false;
            result.failures.append(failure);
            if (scope != CommitScope::AllRowsContinue) {
                context = CommitContext{};
                tx.reset();  // nothing of this commit is stored
                setPositionTo(row);
                return result;
            }
            savepoint->rollback();
            continue;
        }
        if (savepoint)
            savepoint->commit();
        written.emplace_back(row, newRecno);
        deletedRows = deletedRows || m_rows[size_t(row)].deleted;
        if (m_progress)
            m_progress(int(k) + 1, int(rows.size()));
    }
    context = CommitContext{};
    // COMMIT itself may find the database busy (a reader in rollback-journal mode): the
    // transaction stays open and COMMIT runs again while the error routine asks to retry.
    bool committed = tx->commit();
    CommitFailure commitFailure;
    while (!committed) {
        commitFailure = failureFor(resultCode(tx->lastError()), tx->lastError().text(),
                                   m_rows[size_t(rows.front())].recno);
        const ErrorAction action = raiseFailure(commitFailure, m_alias, QStringLiteral("COMMIT"));
        if (action != ErrorAction::Retry || commitFailure.kind != CommitFailure::Kind::Busy || !inTransaction())
            break;
        committed = tx->commit();
    }
    if (!committed) {
        tx.reset();
        result.ok = false;
        result.failures = {commitFailure};
        setPositionTo(rows.front());
        return result;
    }
    for (const auto& [row, newRecno] : written)
        applyCommitted(row, newRecno);
    result.rowsWritten = int(written.size());
    if (!result.failures.isEmpty()) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].recno == result.failures.front().recno) {
                setPositionTo(int(i));
                break;
            }
        }
    }
    if (deletedRows) {
        invalidateVisible();
        emit rowsReset();
        // Delete rules may have removed rows that other cursors still show.
        Workspace::rowsDeletedFrom(m_table, this);
    } else {
        invalidateVisible();
        for (const auto& entry : written) {
            const int p = positionOf(entry.first);
            const std::vector<int>& vis = visibleList();
            const auto it = std::lower_bound(vis.begin(), vis.end(), p);
            if (it != vis.end() && *it == p)
                emit rowChanged(int(it - vis.begin()));
        }
    }
    return result;
}

// Reads the row's file values with the commit's one prepared statement and compares them with
// the values read when editing began. 1: found and equal, 2: found and different, 0: the file
// no longer holds the row, -1: the read failed (the failure is filled in).
int Cursor::readBack(CommitContext& context, qint64 recno, const QVariantList& read, CommitFailure* failure) const
{
    if (!context.readBack) {
        QStringList names;
        for (const CursorField& f : m_fields)
            names.append(quoteIdentifier(f.name));
        context.readBack = std::make_unique<NativeStatement>(
            nativeHandle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                                .arg(names.join(QStringLiteral(", ")), quoteIdentifier(m_table), m_recnoColumn));
    }
    NativeStatement& st = *context.readBack;
    if (st.handle()) {
        sqlite3_reset(st.handle());
        sqlite3_clear_bindings(st.handle());
    }
    st.bind(1, recno);
    const bool found = st.step();
    if (!found && (st.failed() || !st.ok())) {
        *failure = failureFor(st.resultCode(), st.errorText(), recno);
        context.lastStatement = QStringLiteral("SELECT ... WHERE record number = ?");
        context.readBack.reset();
        return -1;
    }
    if (!found)
        return 0;
    bool same = true;
    for (int f = 0; same && f < m_fields.size(); ++f)
        same = sameAsColumn(st.handle(), f, m_fields[f].type, read[f]);
    sqlite3_reset(st.handle());
    return same ? 1 : 2;
}

bool Cursor::writeRow(CommitContext& context, int row, bool force, qint64* newRecno, CommitFailure* failure)
{
    Row& r = m_rows[size_t(row)];
    const RowEdit& e = *r.edit;
    if (r.added && r.deleted)
        return true;  // never stored: nothing to write
    bool restore = false;  // the file lost the row: store it again as a new row
    if (!r.added) {
        const int found = readBack(context, r.recno, e.read, failure);
        if (found < 0)
            return false;
        if (found == 0) {
            // Another user deleted the row. Deleting it too needs nothing more; a change to it
            // is a conflict (never lost in silence), and a forced save stores it again.
            if (r.deleted)
                return true;
            if (!force) {
                failure->kind = CommitFailure::Kind::Conflict;
                failure->vanished = true;
                failure->recno = r.recno;
                failure->errorNumber = 0;
                failure->message = QStringLiteral("The row was deleted by another user");
                return false;
            }
            restore = true;
        } else if (!force && found == 2) {
            failure->kind = CommitFailure::Kind::Conflict;
            failure->recno = r.recno;
            failure->errorNumber = 0;
            failure->message = QStringLiteral("Update conflict");
            return false;
        }
    }
    const QString table = quoteIdentifier(m_table);
    NativeStatement* st = nullptr;
    std::string& shape = context.shape;
    shape.clear();
    if (r.added || restore) {
        shape.push_back('I');
        for (int f = 0; f < m_fields.size(); ++f)
            shape.push_back(m_fields[f].autoinc && e.buffered[f].toLongLong() == 0 ? '0' : '1');
        st = &context.prepared(shape, [&] {
            QStringList names;
            QStringList marks;
            for (int f = 0; f < m_fields.size(); ++f) {
                if (shape[size_t(f) + 1] == '0')
                    continue;  // the database assigns it
                names.append(quoteIdentifier(m_fields[f].name));
                marks.append(QStringLiteral("?%1").arg(marks.size() + 1));
            }
            return names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        });
        int n = 0;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (shape[size_t(f) + 1] == '1')
                st->bind(++n, sqlValue(m_fields[f], e.buffered[f]));
        }
    } else if (r.deleted) {
        st = &context.prepared("D", [&] { return QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(table, m_recnoColumn); });
        st->bind(1, r.recno);
    } else {
        // Only the fields this user changed are written: what others changed in the other fields
        // stays.
        shape.push_back('U');
        bool any = false;
        for (int f = 0; f < m_fields.size(); ++f) {
            const bool write = !m_fields[f].autoinc && e.buffered[f] != e.read[f];
            shape.push_back(write ? '1' : '0');
            any = any || write;
        }
        if (!any)
            return true;
        st = &context.prepared(shape, [&] {
            QStringList sets;
            for (int f = 0; f < m_fields.size(); ++f) {
                if (shape[size_t(f) + 1] == '1')
                    sets.append(quoteIdentifier(m_fields[f].name) + QStringLiteral(" = ?%1").arg(sets.size() + 1));
            }
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                .arg(table, sets.join(QStringLiteral(", ")), m_recnoColumn)
                .arg(sets.size() + 1);
        });
        int n = 0;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (shape[size_t(f) + 1] == '1')
                st->bind(++n, sqlValue(m_fields[f], e.buffered[f]));
        }
        st->bind(n + 1, r.recno);
    }
    if (!st->ok() || st->failed()) {
        *failure = failureFor(st->resultCode(), st->errorText(), r.recno);
        context.forgetLast();
        return false;
    }
    st->step();
    if (st->failed()) {
        *failure = failureFor(st->resultCode(), st->errorText(), r.recno);
        context.forgetLast();
        return false;
    }
    if (r.added || restore)
        *newRecno = sqlite3_last_insert_rowid(nativeHandle());
    sqlite3_reset(st->handle());
    return true;
}

void Cursor::renumber(int row, qint64 recno)
{
    Row& r = m_rows[size_t(row)];
    if (m_rowIndexValid) {
        m_rowOfRecno.remove(r.recno);
        m_rowOfRecno.insert(recno, row);
    }
    r.recno = recno;
}

void Cursor::applyCommitted(int row, qint64 newRecno)
{
    Row& r = m_rows[size_t(row)];
    if (!r.edit)
        return;
    if (r.deleted) {
        r.gone = true;
        r.deleted = false;
        r.edit.reset();
        return;
    }
    if (!r.added && isTable() && newRecno != 0) {
        // Stored again after another user deleted it: the row has a record number of its own now.
        renumber(row, newRecno);
    }
    if (r.added) {
        if (isTable() && newRecno != 0) {
            renumber(row, newRecno);
            for (int f = 0; f < m_fields.size(); ++f) {
                if (m_fields[f].autoinc && r.edit->buffered[f].toLongLong() == 0)
                    r.edit->buffered[f] = qlonglong(newRecno);
            }
        }
        r.added = false;
    }
    r.data = pack(r.edit->buffered);
    for (int f = 0; f < m_fields.size(); ++f)
        m_deferredCache.remove((quint64(r.recno) << 8) | quint64(f));
    r.edit.reset();
    if (!m_orderTag.isEmpty())
        reposition(row);
}

bool Cursor::writeNow(int row)
{
    // Unbuffered: the change goes to the file at once, over whatever is there.
    const CommitResult result = commitRows({row}, CommitScope::CurrentRow, true);
    if (result.ok)
        return true;
    const CommitFailure& f = result.failures.front();
    if (f.kind == CommitFailure::Kind::Integrity)
        raiseFailure(f, m_alias, QString());
    if (row < int(m_rows.size()) && rowPending(row))
        revertRowAt(row);
    return false;
}

bool Cursor::leaveRow()
{
    if (m_mode != 2 && m_mode != 3)
        return true;
    const int row = currentRow();
    if (row < 0 || !rowPending(row))
        return true;
    // Row buffering: the row is written when the position leaves it.
    const CommitResult result = commitRows({row}, CommitScope::CurrentRow, false);
    if (result.ok)
        return true;
    const CommitFailure& f = result.failures.front();
    if (f.kind == CommitFailure::Kind::Integrity || f.kind == CommitFailure::Kind::Conflict) {
        CommitFailure raised = f;
        if (f.kind == CommitFailure::Kind::Conflict)
            raised.errorNumber = err::ProgramError;
        raiseFailure(raised, m_alias, QString());
    }
    return false;
}

} // namespace gw
