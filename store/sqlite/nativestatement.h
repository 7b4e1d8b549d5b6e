#pragma once
// Direct use of the SQLite connection behind the program's Qt connection, for the one job where
// Qt's per-value conversions cost too much: reading many rows into a cursor. Writes go through
// Qt's statements like every other statement of the store.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace gw {

// The SQLite connection of the open database (nullptr when none is open).
sqlite3* nativeHandle(QSqlDatabase db = {});

// A prepared statement, finalised when it goes out of scope (so it never holds a read snapshot
// longer than its own use).
class NativeStatement {
public:
    NativeStatement(sqlite3* db, const QString& sql);
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    // Binds by name (":act") or, for a name that is a number, by position (1-based).
    bool bind(const QString& name, const QVariant& value);
    bool bind(int position, const QVariant& value);
    // True while a row is available; false at the end or on failure (see failed()).
    bool step();
    bool failed() const { return m_failed; }
    int resultCode() const { return m_code; }
    QString errorText() const { return m_error; }
    int columnCount() const;
    QString columnName(int i) const;
    // Table and field a result column comes from ("" for an expression).
    QString columnTable(int i) const;
    QString columnOrigin(int i) const;
    QString columnDeclType(int i) const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    void fail();

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
    int m_code = 0;
    QString m_error;
};

} // namespace gw
