// Storing a cursor's pending changes: one immediate transaction per commit, update conflicts
// found inside it by comparing each row's file values with its read values.

#include "store/cursor.h"
#include "store/cursorcolumn.h"

#include "core/errors.h"
#include "store/database.h"
#include "store/nativestatement.h"
#include "store/rowcodec.h"
#include "store/transaction.h"
#include "store/workspace.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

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
    ErrorInfo info;
    info.number = f.errorNumber;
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

} // namespace

// Statements prepared once per commit and reused for every row of the same shape, and the one
// read-back of a row's file values that conflict detection runs for every changed row.
struct Cursor::CommitContext {
    QHash<QString, QSqlQuery> statements;
    QString lastStatement;
    std::unique_ptr<NativeStatement> readBack;
    QSqlQuery& prepared(const QString& sql)
    {
        lastStatement = sql;
        auto it = statements.find(sql);
        if (it == statements.end()) {
            QSqlQuery q(database());
            q.prepare(sql);
            it = statements.insert(sql, q);
        }
        return *it;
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

// Reads the row's file values with the commit's one prepared statement. 1: found, 0: the file
// no longer holds the row, -1: the read failed (the failure is filled in).
int Cursor::readBack(CommitContext& context, qint64 recno, QVariantList* values, CommitFailure* failure) const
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
        return -1;
    }
    if (!found)
        return 0;
    values->clear();
    values->reserve(m_fields.size());
    for (int f = 0; f < m_fields.size(); ++f)
        values->append(columnValue(st.handle(), f, m_fields[f].type));
    sqlite3_reset(st.handle());
    return 1;
}

bool Cursor::writeRow(CommitContext& context, int row, bool force, qint64* newRecno, CommitFailure* failure)
{
    Row& r = m_rows[size_t(row)];
    const RowEdit& e = *r.edit;
    if (r.added && r.deleted)
        return true;  // never stored: nothing to write
    bool restore = false;  // the file lost the row: store it again as a new row
    if (!r.added) {
        QVariantList file;
        const int found = readBack(context, r.recno, &file, failure);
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
        } else if (!force) {
            for (int f = 0; f < m_fields.size(); ++f) {
                if (file[f] != e.read[f]) {
                    failure->kind = CommitFailure::Kind::Conflict;
                    failure->recno = r.recno;
                    failure->errorNumber = 0;
                    failure->message = QStringLiteral("Update conflict");
                    return false;
                }
            }
        }
    }
    const QString table = quoteIdentifier(m_table);
    QSqlQuery* q = nullptr;
    if (r.added || restore) {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (int f = 0; f < m_fields.size(); ++f) {
            const CursorField& field = m_fields[f];
            if (field.autoinc && e.buffered[f].toLongLong() == 0)
                continue;  // the database assigns it
            names.append(quoteIdentifier(field.name));
            marks.append(QStringLiteral("?"));
            values.append(sqlValue(field, e.buffered[f]));
        }
        const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(table, names.join(QStringLiteral(", ")),
                                                       marks.join(QStringLiteral(", ")));
        q = &context.prepared(sql);
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, values[i]);
    } else if (r.deleted) {
        q = &context.prepared(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, m_recnoColumn));
        q->bindValue(0, r.recno);
    } else {
        QStringList sets;
        QVariantList values;
        for (int f = 0; f < m_fields.size(); ++f) {
            // Only the fields this user changed are written: what others changed in the other
            // fields stays.
            if (m_fields[f].autoinc || e.buffered[f] == e.read[f])
                continue;
            sets.append(quoteIdentifier(m_fields[f].name) + QStringLiteral(" = ?"));
            values.append(sqlValue(m_fields[f], e.buffered[f]));
        }
        if (sets.isEmpty())
            return true;
        q = &context.prepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                  .arg(table, sets.join(QStringLiteral(", ")), m_recnoColumn));
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, values[i]);
        q->bindValue(int(values.size()), r.recno);
    }
    if (!q->exec()) {
        *failure = failureFor(resultCode(q->lastError()), q->lastError().text(), r.recno);
        return false;
    }
    if (r.added || restore)
        *newRecno = q->lastInsertId().toLongLong();
    q->finish();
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
