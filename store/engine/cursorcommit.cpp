// Storing a cursor's pending changes: one immediate transaction per commit, update conflicts
// found inside it by comparing each row's file values with its read values.

#include "store/engine/cursor.h"

#include "core/errors.h"
#include "store/connection/database.h"
#include "store/engine/enginefailure.h"
#include "store/dialect.h"
#include "store/engine/enginestatement.h"
#include "store/postgres/serverdatabase.h"
#include "store/engine/rowcodec.h"
#include "store/engine/transaction.h"
#include "store/engine/workspace.h"

#include <QDate>
#include <QHash>
#include <QSqlError>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace gw {

namespace {

// What a failed statement of the commit means: SQLite's result code where the engine gave one
// (busy and locked are told apart), the engine's failure otherwise.
CommitFailure failureFor(Failure failure, int code, const QString& text, qint64 recno)
{
    CommitFailure f;
    f.recno = recno;
    f.message = text;
    f.engineCode = code;
    if (code != 0) {
        switch (code & 0xff) {
        case 5:  // busy: another process holds the database
            f.kind = CommitFailure::Kind::Busy;
            f.errorNumber = err::FileInUse;
            return f;
        case 6:  // locked: another statement of this process holds it
            f.kind = CommitFailure::Kind::Busy;
            f.errorNumber = err::RecordInUse;
            return f;
        default: break;
        }
    }
    switch (failure) {
    case Failure::Busy:
        f.kind = CommitFailure::Kind::Busy;
        f.errorNumber = err::FileInUse;
        break;
    case Failure::Constraint:
    case Failure::Integrity:  // a trigger's refusal, a unique index
        f.kind = CommitFailure::Kind::Integrity;
        f.errorNumber = err::TriggerFailed;
        break;
    case Failure::Corrupt:
        f.kind = CommitFailure::Kind::Failed;
        f.errorNumber = err::TableCorrupt;
        break;
    case Failure::ConnectionLost:
        // Waited out as a busy database is: the server may come back.
        f.kind = CommitFailure::Kind::Busy;
        f.errorNumber = err::FileInUse;
        f.connectionLost = true;
        break;
    default:
        f.kind = CommitFailure::Kind::Failed;
        f.errorNumber = err::ProgramError;
        break;
    }
    return f;
}

CommitFailure failureFor(const EngineStatement& st, qint64 recno)
{
    return failureFor(st.failure(), st.resultCode(), st.errorText(), recno);
}

CommitFailure failureFor(const QSqlError& error, qint64 recno)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    const Backend backend = dialectOf().backend();
    return failureFor(engineFailure(error), backend == Backend::SQLite ? (numeric ? code : 1) : 0, error.text(),
                      recno);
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

} // namespace

// Statements prepared once per commit and reused for every row of the same shape (which fields
// an insert or update writes), and the one read-back of a row's file values that conflict
// detection runs for every changed row.
struct Cursor::CommitContext {
    struct Prepared {
        QString sql;
        std::unique_ptr<EngineStatement> statement;
    };
    std::unordered_map<std::string, Prepared> statements;
    QString lastStatement;
    std::unique_ptr<EngineStatement> readBack;
    std::string shape;
    std::string lastKey;
    // On a server the file values of the rows to be written are read (and locked) before the
    // first write, many rows a statement, rather than one round trip for each row.
    bool prefetched = false;
    std::unordered_map<qint64, QByteArray> fileRows;
    // The connection's dialect and the table's quoted name, looked up once per commit.
    const Dialect* dialect = &dialectOf();
    QString table;

    // Statements no longer used, kept until the transaction ended: a server frees a prepared
    // statement only in a transaction that has not failed.
    std::vector<std::unique_ptr<EngineStatement>> retired;

    // A statement that failed keeps its failure: the next try prepares it anew.
    void forgetLast()
    {
        const auto it = statements.find(lastKey);
        if (it == statements.end())
            return;
        retired.push_back(std::move(it->second.statement));
        statements.erase(it);
    }

    // The statement of the shape, made by sql() the first time the shape occurs.
    template <typename MakeSql>
    EngineStatement& prepared(const std::string& key, MakeSql sql)
    {
        auto it = statements.find(key);
        if (it == statements.end()) {
            Prepared p;
            p.sql = sql();
            p.statement = EngineStatement::prepare(p.sql);
            it = statements.emplace(key, std::move(p)).first;
        } else {
            it->second.statement->reset();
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
    if (!isTable()) {
        // A local cursor has no file: its buffer becomes its content.
        CommitResult result;
        for (int row : rows)
            applyCommitted(row, 0);
        result.rowsWritten = int(rows.size());
        invalidateVisible();
        emit rowsReset();
        return result;
    }
    // On a server a failed statement ends the whole transaction, and a dropped connection takes
    // it along: the whole save runs again, from its first row, for as long as the error routine
    // waits (after the connection was made again). The first drop is mended without asking.
    bool askBeforeReconnecting = false;
    for (;;) {
        CommitResult result;
        CommitFailure lost;
        if (commitOnce(rows, scope, force, &result, &lost))
            return result;
        if (!lost.connectionLost) {
            if (raiseFailure(lost, m_alias, lost.message) == ErrorAction::Retry)
                continue;
            return result;
        }
        QString error;
        bool again = !askBeforeReconnecting && reconnectServerDatabase(&error);
        askBeforeReconnecting = true;
        while (!again) {
            CommitFailure raised = lost;
            if (!error.isEmpty())
                raised.message = error;
            if (raiseFailure(raised, m_alias, lost.message) != ErrorAction::Retry)
                return result;
            error.clear();
            again = reconnectServerDatabase(&error);
        }
    }
}

// One try of a save in one transaction. True when it is settled (stored, or failed with the
// failures in *result); false when a server lost the whole transaction to a busy row or a
// dropped connection (*lost tells which) and nothing of it was kept: the caller decides
// whether the whole save runs again.
bool Cursor::commitOnce(const std::vector<int>& rows, CommitScope scope, bool force, CommitResult* out,
                        CommitFailure* lost)
{
    CommitResult& result = *out;
    const bool onServer = dialectOf().backend() == Backend::PostgreSQL;
    const auto wholeSaveLost = [&](const CommitFailure& f) {
        return onServer && f.kind == CommitFailure::Kind::Busy;
    };
    const auto fail = [&](const CommitFailure& f, int row) {
        result.ok = false;
        result.failures.append(f);
        setPositionTo(row);
    };

    // The write lock is taken at once; while another process holds it, the error routine decides
    // whether to wait and try again.
    std::optional<Transaction> tx;
    for (;;) {
        tx.emplace(Transaction::Kind::Immediate);
        if (tx->active())
            break;
        const CommitFailure f = failureFor(tx->lastError(), m_rows[size_t(rows.front())].recno);
        tx.reset();
        if (wholeSaveLost(f)) {
            *lost = f;
            fail(f, rows.front());
            return false;
        }
        const ErrorAction action = raiseFailure(f, m_alias, dialectOf().beginWriteSql());
        if (action == ErrorAction::Retry && f.kind == CommitFailure::Kind::Busy)
            continue;
        fail(f, rows.front());
        return true;
    }

    CommitContext context;
    if (onServer) {
        CommitFailure f;
        if (!prefetchFileRows(context, rows, &f)) {
            const QString statement = context.lastStatement;
            tx.reset();
            context = CommitContext{};
            if (wholeSaveLost(f)) {
                *lost = f;
                fail(f, rows.front());
                return false;
            }
            raiseFailure(f, m_alias, statement);
            fail(f, rows.front());
            return true;
        }
    }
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
        // waits the other user out; the rows before it stay written in this transaction. (A
        // server has ended the transaction by then: the whole save runs again.)
        while (!stored && failure.kind == CommitFailure::Kind::Busy && !onServer
               && raiseFailure(failure, m_alias, context.lastStatement) == ErrorAction::Retry) {
            failure = CommitFailure{};
            newRecno = 0;
            stored = writeRow(context, row, force, &newRecno, &failure);
        }
        if (!stored) {
            if (wholeSaveLost(failure)) {
                savepoint.reset();
                tx.reset();
                context = CommitContext{};
                *lost = failure;
                fail(failure, row);
                return false;
            }
            if (failure.kind == CommitFailure::Kind::Failed)
                raiseFailure(failure, m_alias, context.lastStatement);
            result.ok = false;
            result.failures.append(failure);
            if (scope != CommitScope::AllRowsContinue) {
                savepoint.reset();
                tx.reset();  // nothing of this commit is stored
                context = CommitContext{};
                setPositionTo(row);
                return true;
            }
            savepoint->rollback();
            continue;
        }
        if (savepoint && !savepoint->commit()) {
            // Releasing the savepoint failed: the transaction is not to be trusted any more.
            const CommitFailure f = failureFor(savepoint->lastError(), m_rows[size_t(row)].recno);
            savepoint.reset();
            tx.reset();
            context = CommitContext{};
            if (wholeSaveLost(f)) {
                *lost = f;
                fail(f, row);
                return false;
            }
            raiseFailure(f, m_alias, QStringLiteral("RELEASE"));
            result.failures.clear();
            fail(f, row);
            return true;
        }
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
        commitFailure = failureFor(tx->lastError(), m_rows[size_t(rows.front())].recno);
        if (commitFailure.connectionLost) {
            // Whether the server stored the transaction before the connection broke cannot be
            // known: the save is reported as failed, never run a second time.
            commitFailure.kind = CommitFailure::Kind::Failed;
            commitFailure.errorNumber = err::ProgramError;
            commitFailure.connectionLost = false;
        }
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
        return true;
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
    return true;
}

// Reads the row's file values with the commit's one prepared statement (the row locked for the
// rest of the transaction where the engine locks rows) and compares them with the values read
// when editing began. 1: found and equal, 2: found and different, 0: the file no longer holds
// the row, -1: the read failed (the failure is filled in).
bool Cursor::prefetchFileRows(CommitContext& context, const std::vector<int>& rows, CommitFailure* failure) const
{
    constexpr int kBatch = 100;
    std::vector<qint64> recnos;
    for (int row : rows) {
        const Row& r = m_rows[size_t(row)];
        if (!r.added)
            recnos.push_back(r.recno);
    }
    const Dialect& dialect = dialectOf();
    std::unordered_map<int, std::unique_ptr<EngineStatement>> statements;  // by the number of rows asked for
    std::string data;
    for (size_t from = 0; from < recnos.size(); from += kBatch) {
        const int count = int(std::min<size_t>(kBatch, recnos.size() - from));
        std::unique_ptr<EngineStatement>& st = statements[count];
        if (!st) {
            QStringList marks;
            for (int i = 0; i < count; ++i)
                marks.append(QStringLiteral("?"));
            // The rows are locked in the order of their record numbers, as every save locks them.
            st = EngineStatement::prepare(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4) ORDER BY %1%5")
                                              .arg(m_recnoColumn, allFieldsList(), dialect.quoteName(m_table),
                                                   marks.join(QStringLiteral(", ")), dialect.lockRowsSuffix()));
        } else {
            st->reset();
        }
        for (int i = 0; i < count; ++i)
            st->bind(i + 1, recnos[from + size_t(i)]);
        while (st->next()) {
            data.clear();
            st->appendColumns(data, 1);
            context.fileRows[st->int64(0)] = QByteArray(data.data(), qsizetype(data.size()));
        }
        if (st->failed() || !st->ok()) {
            *failure = failureFor(*st, recnos[from]);
            context.lastStatement = QStringLiteral("SELECT ... WHERE record number IN (...)");
            for (auto& entry : statements)
                context.retired.push_back(std::move(entry.second));
            return false;
        }
    }
    context.prefetched = true;
    return true;
}

int Cursor::readBack(CommitContext& context, qint64 recno, const QVariantList& read, CommitFailure* failure) const
{
    if (context.prefetched) {
        const auto it = context.fileRows.find(recno);
        if (it == context.fileRows.end())
            return 0;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (rowcodec::toVariant(rowcodec::slot(it->second, f), m_fields[f].type) != read[f])
                return 2;
        }
        return 1;
    }
    const Dialect& dialect = *context.dialect;
    if (!context.readBack) {
        context.readBack = EngineStatement::prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                                        .arg(allFieldsList(), dialect.quoteName(m_table),
                                                             m_recnoColumn, dialect.lockRowsSuffix()));
    } else {
        context.readBack->reset();
    }
    EngineStatement& st = *context.readBack;
    st.bind(1, recno);
    const bool found = st.next();
    if (!found && (st.failed() || !st.ok())) {
        *failure = failureFor(st, recno);
        context.lastStatement = QStringLiteral("SELECT ... WHERE record number = ?");
        context.retired.push_back(std::move(context.readBack));
        return -1;
    }
    if (!found)
        return 0;
    bool same = true;
    for (int f = 0; same && f < m_fields.size(); ++f)
        same = st.holds(f, m_fields[f].type, read[f]);
    st.reset();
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
    const Dialect& dialect = *context.dialect;
    if (context.table.isEmpty())
        context.table = dialect.quoteName(m_table);
    const QString& table = context.table;
    EngineStatement* st = nullptr;
    std::string& shape = context.shape;
    shape.clear();
    const bool insert = r.added || restore;
    if (insert) {
        shape.push_back('I');
        for (int f = 0; f < m_fields.size(); ++f)
            shape.push_back(m_fields[f].autoinc && e.buffered[f].toLongLong() == 0 ? '0' : '1');
        st = &context.prepared(shape, [&] {
            QStringList names;
            QStringList marks;
            for (int f = 0; f < m_fields.size(); ++f) {
                if (shape[size_t(f) + 1] == '0')
                    continue;  // the database assigns it
                names.append(dialect.quoteName(m_fields[f].name));
                marks.append(QStringLiteral("?"));
            }
            // The new row's record number comes back from the statement itself.
            return names.isEmpty()
                       ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, m_recnoColumn)
                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                                  m_recnoColumn);
        });
        int n = 0;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (shape[size_t(f) + 1] == '1')
                st->bind(++n, sqlValue(m_fields[f], e.buffered[f]));
        }
    } else if (r.deleted) {
        st = &context.prepared("D", [&] { return QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, m_recnoColumn); });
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
                    sets.append(dialect.quoteName(m_fields[f].name) + QStringLiteral(" = ?"));
            }
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), m_recnoColumn);
        });
        int n = 0;
        for (int f = 0; f < m_fields.size(); ++f) {
            if (shape[size_t(f) + 1] == '1')
                st->bind(++n, sqlValue(m_fields[f], e.buffered[f]));
        }
        st->bind(n + 1, r.recno);
    }
    if (!st->ok() || st->failed()) {
        *failure = failureFor(*st, r.recno);
        context.forgetLast();
        return false;
    }
    const bool returned = st->next();
    if (st->failed()) {
        *failure = failureFor(*st, r.recno);
        context.forgetLast();
        return false;
    }
    if (insert && returned)
        *newRecno = st->int64(0);
    st->reset();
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
