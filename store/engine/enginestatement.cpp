/*
 * Chooses the statement class for a connection's backend and supplies the conversions and failure
 * state both classes share. Typed reads go through the row codec: a column is packed alone, then
 * decoded as the wanted field type, so value() and the converting path of appendAs() follow the
 * same rules.
 */
#include "store/engine/enginestatement.h"

#include "store/connection/database.h"
#include "store/postgres/serverstatement.h"
#include "store/engine/rowcodec.h"
#include "store/sqlite/sqlitestatement.h"

namespace gw {

std::unique_ptr<EngineStatement> EngineStatement::prepare(const QString& sql, QSqlDatabase db)
{
    if (!db.isValid())
        db = database();
    if (dialectOf(db).backend() == Backend::PostgreSQL)
        return std::make_unique<ServerStatement>(db, sql);
    return std::make_unique<SqliteStatement>(db, sql);
}

Failure engineFailure(const QSqlError& error, QSqlDatabase db)
{
    if (!db.isValid())
        db = database();
    const Dialect& dialect = dialectOf(db);
    const Failure failure = dialect.classify(error);
    // The server check comes after classify and only for a real failure, so Failure::None is never
    // turned into a lost connection.
    if (failure != Failure::None && dialect.backend() == Backend::PostgreSQL && serverConnectionBroken(db))
        return Failure::ConnectionLost;
    return failure;
}

void EngineStatement::appendAs(std::string& data, int column, FieldType type) const
{
    // A null has no kind of its own; giving it the target type sends it down the direct path,
    // packed as it is.
    const FieldType kind = isNull(column) ? type : valueKind(column);
    const bool direct = kind == type || (kind == FieldType::Integer && type == FieldType::Flag)
                        || (kind == FieldType::Text && (type == FieldType::LongText || type == FieldType::Date));
    if (direct) {
        appendColumn(data, column);
        return;
    }
    // An Integer 3 wanted as Real is not direct: it is packed alone, read back from slot 0 as a
    // Real field's value and packed again in that form.
    QByteArray one;
    appendColumn(one, column);
    QByteArray converted;
    rowcodec::appendValue(converted, type, rowcodec::toVariant(rowcodec::slot(one, 0), type));
    data.append(converted.constData(), size_t(converted.size()));
}

void EngineStatement::appendColumns(std::string& data, int first) const
{
    const int count = columnCount();
    // With five columns and first at 2, columns 2, 3 and 4 are packed; a first at or past the
    // count adds nothing.
    for (int c = first; c < count; ++c)
        appendColumn(data, c);
}

QVariant EngineStatement::value(int column, FieldType type) const
{
    QByteArray one;
    appendColumn(one, column);
    return rowcodec::toVariant(rowcodec::slot(one, 0), type);
}

bool EngineStatement::holds(int column, FieldType type, const QVariant& v) const
{
    return value(column, type) == v;
}

void EngineStatement::setFailure(Failure failure, int code, const QString& text)
{
    // The flag is set whatever the classification, so failed() is true even when failure() is
    // None.
    m_failed = true;
    m_failure = failure;
    m_code = code;
    m_error = text;
}

void EngineStatement::clearFailure()
{
    m_failed = false;
    m_failure = Failure::None;
    m_code = 0;
    m_error.clear();
}

} // namespace gw
