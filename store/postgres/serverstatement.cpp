#include "store/postgres/serverstatement.h"

#include "store/engine/rowcodec.h"
#include "store/postgres/servercolumnorigins.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>

#include <libpq-fe.h>

namespace gw {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

template <typename Out>
void pack(Out& data, const QVariant& v)
{
    if (v.isNull()) {
        rowcodec::appendNull(data);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: rowcodec::appendInt(data, v.toBool() ? 1 : 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: rowcodec::appendInt(data, v.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: rowcodec::appendReal(data, v.toDouble()); return;
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        rowcodec::appendText(data, utf8.constData(), int(utf8.size()));
        return;
    }
    }
}

// The server's result behind a statement that ran (nullptr before it ran).
const PGresult* resultOf(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    const QVariant v = result ? result->handle() : QVariant();
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_result*") != 0 && qstrcmp(v.typeName(), "PGresult*") != 0))
        return nullptr;
    return *static_cast<PGresult* const*>(v.constData());
}

// The value as the file engine binds it. A null variant is NULL on both; but Qt's server driver also
// sends a variant holding a null QString as NULL, where the file engine (and every query written for
// both) takes it for the empty text it holds: an empty date box gives an empty text, never NULL.
QVariant asBound(const QVariant& value)
{
    if (!value.isNull() && value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QStringLiteral(""));
    return value;
}

} // namespace

bool serverConnectionBroken(QSqlDatabase db)
{
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant v = db.driver()->handle();
    // The driver hands the connection out under the struct's own name (PGconn is a typedef).
    if (!v.isValid() || (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0))
        return false;
    PGconn* conn = *static_cast<PGconn* const*>(v.data());
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

QStringList namedParameters(const QString& sql)
{
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':') || i + 1 >= sql.size() || !isNameStart(sql.at(i + 1))
            || (i > 0 && sql.at(i - 1) == QLatin1Char(':')))
            continue;
        qsizetype end = i + 1;
        while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
            ++end;
        const QString name = sql.mid(i + 1, end - i - 1);
        if (!names.contains(name))
            names.append(name);
        i = end - 1;
    }
    return names;
}

ServerStatement::ServerStatement(QSqlDatabase db, const QString& sql)
    : m_db(db), m_query(db), m_names(namedParameters(sql))
{
    m_query.setForwardOnly(true);
    m_prepared = m_query.prepare(sql);
    if (!m_prepared)
        takeFailure(m_query.lastError());
}

void ServerStatement::takeFailure(const QSqlError& error)
{
    setFailure(engineFailure(error, m_db), 0, error.text());
}

bool ServerStatement::bind(int position, const QVariant& value)
{
    if (!m_prepared)
        return false;
    m_query.bindValue(position - 1, asBound(value));
    return true;
}

bool ServerStatement::bind(const QString& name, const QVariant& value)
{
    if (!m_prepared)
        return false;
    for (const QString& n : m_names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            m_query.bindValue(QLatin1Char(':') + n, asBound(value));
            return true;
        }
    }
    return false;
}

bool ServerStatement::next()
{
    if (!m_prepared)
        return false;
    if (!m_ran) {
        m_ran = true;
        if (!m_query.exec()) {
            takeFailure(m_query.lastError());
            return false;
        }
        if (m_record.isEmpty())
            m_record = m_query.record();
    }
    if (!m_query.isSelect())
        return false;
    if (m_query.next())
        return true;
    if (m_query.lastError().type() != QSqlError::NoError)
        takeFailure(m_query.lastError());
    return false;
}

void ServerStatement::reset()
{
    m_query.finish();
    m_ran = false;
    if (m_prepared)
        clearFailure();
}

int ServerStatement::columnCount() const
{
    return m_ran ? int(m_record.count()) : int(m_query.record().count());
}

EngineStatement::ColumnInfo ServerStatement::columnInfo(int column) const
{
    const QSqlField f = m_ran ? m_record.field(column) : m_query.record().field(column);
    // Qt's driver leaves the table unnamed for a forward-only result (naming it would take a
    // statement of its own); the server's numbers for it are looked up in what was read when the
    // connection opened.
    ColumnOrigin origin;
    if (const PGresult* result = resultOf(m_query))
        origin = columnOrigin(m_db, PQftable(result, column), PQftablecol(result, column));
    return {f.name(), origin.table, origin.field, QString()};
}

bool ServerStatement::isNull(int column) const
{
    return m_query.isNull(column);
}

qint64 ServerStatement::int64(int column) const
{
    return m_query.value(column).toLongLong();
}

FieldType ServerStatement::valueKind(int column) const
{
    switch (m_query.value(column).typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Real;
    default: return FieldType::Text;
    }
}

void ServerStatement::appendColumn(std::string& data, int column) const
{
    pack(data, m_query.value(column));
}

void ServerStatement::appendColumn(QByteArray& data, int column) const
{
    pack(data, m_query.value(column));
}

} // namespace gw
