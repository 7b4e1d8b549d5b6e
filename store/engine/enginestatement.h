#pragma once
// A statement and its forward-only row reader on whichever engine the connection speaks: SQLite's
// own C interface on gigwright.db (the fast path that reads a library of 100,000 songs into a
// cursor), a forward-only Qt statement on a PostgreSQL server. The cursor reads and writes
// through this one seam; what the engines answer differently (value kinds, failure codes, the
// columns' origins) is answered here.
//
// Placeholders are "?" (by position) or ":name"; a statement is prepared once and may run again
// and again after reset(), with new values bound.

#include "store/dialect.h"
#include "store/schema/metadata.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>

namespace gw {

class EngineStatement {
public:
    // Where a result column comes from ("" for an expression) and what it was declared as.
    struct ColumnInfo {
        QString name;
        QString table;
        QString origin;
        QString declaredType;
    };

    // Prepares the statement on the connection (the program's connection when db is not valid).
    static std::unique_ptr<EngineStatement> prepare(const QString& sql, QSqlDatabase db = {});
    virtual ~EngineStatement() = default;

    virtual bool ok() const = 0;  // prepared
    // Binds by position (1-based) or by name (without the colon, any case).
    virtual bool bind(int position, const QVariant& value) = 0;
    virtual bool bind(const QString& name, const QVariant& value) = 0;
    // The names of the statement's named parameters, in order.
    virtual QStringList parameterNames() const = 0;
    // The first call runs the statement; true while a row is available; false at the end or on
    // failure (see failed()).
    virtual bool next() = 0;
    // Ends the current run (a read holds nothing afterwards) and keeps the statement and its
    // bindings for the next one.
    virtual void reset() = 0;

    bool failed() const { return m_failed; }
    Failure failure() const { return m_failure; }
    // The engine's result code (SQLite's extended code; 0 on a server, which answers a state).
    int resultCode() const { return m_code; }
    QString errorText() const { return m_error; }

    virtual int columnCount() const = 0;
    virtual ColumnInfo columnInfo(int column) const = 0;
    // Values of the current row.
    virtual bool isNull(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
    // The kind of field the column's current value is (Integer, Real or Text).
    virtual FieldType valueKind(int column) const = 0;
    // Packs the column's value as it is (store/engine/rowcodec.h).
    virtual void appendColumn(std::string& data, int column) const = 0;
    virtual void appendColumn(QByteArray& data, int column) const = 0;
    // Packs the columns from `first` to the last, in order (the one call per row of a bulk read).
    virtual void appendColumns(std::string& data, int first) const;
    // Packs the column as a field of the type holds it: as it is when the engine's value is
    // already of that kind, converted otherwise.
    void appendAs(std::string& data, int column, FieldType type) const;
    // The column as the value of a field of the type.
    QVariant value(int column, FieldType type) const;
    // True when the column holds v, a value of a field of the type as value() gives it.
    virtual bool holds(int column, FieldType type, const QVariant& v) const;

protected:
    void setFailure(Failure failure, int code, const QString& text);
    void clearFailure();

private:
    bool m_failed = false;
    Failure m_failure = Failure::None;
    int m_code = 0;
    QString m_error;
};

// What a failed statement of Qt's means to the engine on the connection; on a server, a statement
// that failed because the connection broke is a lost connection whatever its words.
Failure engineFailure(const QSqlError& error, QSqlDatabase db = {});

} // namespace gw
