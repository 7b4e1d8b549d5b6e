/*
 * Reaches the SQLite connection under Qt's and runs single prepared statements on it. A
 * NativeStatement is prepared by its constructor, given values by bind, moved row by row with step
 * and finalised by its destructor. Errors are recorded as a flag, a code and a text, which callers
 * read once step returns false. The connection is only borrowed and must outlive the statement.
 */
#include "store/sqlite/nativestatement.h"

#include "store/connection/database.h"

#include <QDate>
#include <QSqlDriver>

#include <sqlite3.h>

namespace gw {

sqlite3* nativeHandle(QSqlDatabase db)
{
    if (!db.isValid())
        db = database();
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Each Qt driver hands out its own handle type, so the type name is checked before the cast. A
    // connection of another engine gives nullptr.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

NativeStatement::NativeStatement(sqlite3* db, const QString& sql)
    : m_db(db)
{
    if (!db) {
        // fail() reads from the connection, so without one the error is filled in by hand.
        m_failed = true;
        m_code = SQLITE_MISUSE;
        m_error = QStringLiteral("The database is not open.");
        return;
    }
    const QByteArray text = sql.toUtf8();
    // Only the first statement of the text is prepared. A text with no statement in it, such as a
    // lone comment, succeeds with a null m_stmt: ok() is then false although failed() is false
    // too.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        fail();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

NativeStatement::~NativeStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void NativeStatement::fail()
{
    m_failed = true;
    // The extended code keeps details such as which kind of constraint was broken.
    m_code = sqlite3_extended_errcode(m_db);
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}

bool NativeStatement::bind(const QString& name, const QVariant& value)
{
    if (!m_stmt)
        return false;
    bool numeric = false;
    // "3" binds the third parameter, while ":act" is looked up by name. An unknown name returns
    // false without recording an error.
    const int position = name.toInt(&numeric);
    if (numeric)
        return bind(position, value);
    const QByteArray n = name.toUtf8();
    const int index = sqlite3_bind_parameter_index(m_stmt, n.constData());
    return index > 0 && bind(index, value);
}

bool NativeStatement::bind(int position, const QVariant& value)
{
    if (!m_stmt)
        return false;
    int rc;
    // This test comes first, so that a variant without a value becomes NULL whatever its type.
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool: rc = sqlite3_bind_int(m_stmt, position, value.toBool() ? 1 : 0); break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short: rc = sqlite3_bind_int64(m_stmt, position, value.toLongLong()); break;
        case QMetaType::Double:
        case QMetaType::Float: rc = sqlite3_bind_double(m_stmt, position, value.toDouble()); break;
        case QMetaType::QDate: {
            const QDate d = value.toDate();
            if (!d.isValid()) {
                rc = sqlite3_bind_null(m_stmt, position);
                break;
            }
            // Dates are stored as ISO text, whose order as text is also the order in time.
            const QByteArray iso = d.toString(Qt::ISODate).toLatin1();
            rc = sqlite3_bind_text(m_stmt, position, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        fail();
        return false;
    }
    return true;
}

bool NativeStatement::step()
{
    if (!m_stmt)
        return false;
    // After the end or an error, a further call would run the statement again from the start, so
    // loops must stop at the first false.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail();
    return false;
}

int NativeStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString NativeStatement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

QString NativeStatement::columnTable(int i) const
{
    // An expression has no table, so SQLite returns a null pointer, which becomes an empty
    // QString.
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, i));
}

QString NativeStatement::columnOrigin(int i) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, i));
}

QString NativeStatement::columnDeclType(int i) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, i));
}

} // namespace gw
