/*
 * Carries the store's statement interface on top of a NativeStatement for SQLite. The constructor
 * prepares, bind sets parameters, next moves to a row, and the column methods then read or pack
 * values from that row. When preparing, binding or stepping fails, takeFailure copies the native
 * code and text into the base class together with their failure kind. The column methods pass the
 * handle on unchecked, so they need a prepared statement, and the values are meaningful only after
 * next() has returned true.
 */
#include "store/sqlite/sqlitestatement.h"

#include "store/engine/rowcodec.h"
#include "store/sqlite/sqlitedialect.h"

#include <sqlite3.h>

namespace gw {

namespace {

template <typename Out>
void pack(Out& data, sqlite3_stmt* st, int i)
{
    // The form is chosen by the type of this value, not by the column's declared type, because
    // SQLite may store different types in one column.
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: rowcodec::appendNull(data); break;
    case SQLITE_INTEGER: rowcodec::appendInt(data, sqlite3_column_int64(st, i)); break;
    case SQLITE_FLOAT: rowcodec::appendReal(data, sqlite3_column_double(st, i)); break;
    // Text and blobs both end up here. The empty literal gives appendText a usable address when
    // SQLite returns a null pointer.
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        rowcodec::appendText(data, text ? text : "", sqlite3_column_bytes(st, i));
        break;
    }
    }
}

} // namespace

SqliteStatement::SqliteStatement(QSqlDatabase db, const QString& sql)
    : m_statement(nativeHandle(db), sql)
{
    if (!m_statement.ok())
        takeFailure();
}

void SqliteStatement::takeFailure()
{
    setFailure(SqliteDialect::failureOfCode(m_statement.resultCode(), m_statement.errorText()),
               m_statement.resultCode(), m_statement.errorText());
}

bool SqliteStatement::bind(int position, const QVariant& value)
{
    if (m_statement.bind(position, value))
        return true;
    takeFailure();
    return false;
}

bool SqliteStatement::bind(const QString& name, const QVariant& value)
{
    if (!m_statement.ok())
        return false;
    // Callers give the name without its colon, while SQLite knows it with one: "act" is looked up
    // as ":act". This exact lookup spares the scan below when the case matches.
    const QByteArray n = (QLatin1Char(':') + name).toUtf8();
    const int index = sqlite3_bind_parameter_index(m_statement.handle(), n.constData());
    if (index > 0)
        return bind(index, value);
    // Names are matched without regard to case, as the queries' parameters are.
    const QStringList names = parameterNames();
    // The list has one entry for each position, so entry i is parameter i + 1. With parameters "?"
    // and ":Song", the name "song" matches entry 1 and binds position 2. An unknown name returns
    // false without setting a failure.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return bind(i + 1, value);
    }
    return false;
}

QStringList SqliteStatement::parameterNames() const
{
    QStringList names;
    if (!m_statement.ok())
        return names;
    const int count = sqlite3_bind_parameter_count(m_statement.handle());
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(m_statement.handle(), i);
        // The first character is the parameter's prefix and is skipped. A nameless parameter keeps
        // an empty entry, so that later positions do not shift.
        names.append(raw ? QString::fromUtf8(raw + 1) : QString());
    }
    return names;
}

bool SqliteStatement::next()
{
    if (!m_statement.ok())
        return false;
    if (m_statement.step())
        return true;
    // Reaching the end is no failure, so the base class is told only when the step went wrong.
    if (m_statement.failed())
        takeFailure();
    return false;
}

void SqliteStatement::reset()
{
    // The bound values survive a reset, so only those that change need binding again.
    if (m_statement.handle())
        sqlite3_reset(m_statement.handle());
    // A failed prepare keeps its failure, since a reset cannot make that statement usable.
    if (m_statement.ok())
        clearFailure();
}

EngineStatement::ColumnInfo SqliteStatement::columnInfo(int column) const
{
    return {m_statement.columnName(column), m_statement.columnTable(column), m_statement.columnOrigin(column),
            m_statement.columnDeclType(column)};
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement.handle(), column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    // SQLite converts where needed: NULL reads as 0, so isNull must be asked when the difference
    // matters.
    return sqlite3_column_int64(m_statement.handle(), column);
}

FieldType SqliteStatement::valueKind(int column) const
{
    switch (sqlite3_column_type(m_statement.handle(), column)) {
    case SQLITE_INTEGER: return FieldType::Integer;
    case SQLITE_FLOAT: return FieldType::Real;
    // NULL and blobs count as text here too.
    default: return FieldType::Text;
    }
}

void SqliteStatement::appendColumn(std::string& data, int column) const
{
    pack(data, m_statement.handle(), column);
}

void SqliteStatement::appendColumn(QByteArray& data, int column) const
{
    pack(data, m_statement.handle(), column);
}

void SqliteStatement::appendColumns(std::string& data, int first) const
{
    sqlite3_stmt* st = m_statement.handle();
    const int count = sqlite3_column_count(st);
    // With four columns and first 1, columns 1, 2 and 3 are packed; a first at or past the count
    // adds nothing.
    for (int c = first; c < count; ++c)
        pack(data, st, c);
}

bool SqliteStatement::holds(int i, FieldType type, const QVariant& v) const
{
    // The usual cases compare the engine's own bytes and numbers without converting them.
    sqlite3_stmt* st = m_statement.handle();
    // Read before the text is fetched, because a conversion would leave the type undefined.
    const int kind = sqlite3_column_type(st, i);
    switch (type) {
    case FieldType::Text:
    case FieldType::LongText:
        if (kind == SQLITE_TEXT && v.typeId() == QMetaType::QString) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const QUtf8StringView file(text, sqlite3_column_bytes(st, i));
            // The UTF-8 bytes are compared with the UTF-16 string without building a second
            // QString. The cast relies on the type check above.
            return QAnyStringView::compare(file, *static_cast<const QString*>(v.constData())) == 0;
        }
        break;
    case FieldType::Integer:
        if (kind == SQLITE_INTEGER && v.typeId() == QMetaType::LongLong)
            return sqlite3_column_int64(st, i) == v.toLongLong();
        break;
    case FieldType::Flag:
        // Any stored number but 0 counts as true, so a stored 5 matches true.
        if (kind == SQLITE_INTEGER && v.typeId() == QMetaType::Bool)
            return (sqlite3_column_int64(st, i) != 0) == v.toBool();
        break;
    default: break;
    }
    // NULLs, other field types and mixed pairs, such as an int variant against an integer column,
    // are left to the base class.
    return EngineStatement::holds(i, type, v);
}

} // namespace gw
