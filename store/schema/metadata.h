#pragma once
// The expected structure of gigwright.db as shipped data: the table metadata (fields), the index
// metadata (index tags) and the stored-procedure file (delete rules as triggers). The program's
// schema is made from these texts, and the structure check compares the live database with them.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace gw {

// The kinds of stored field; Real only occurs in query results (sums, averages), never in a table.
enum class FieldType { Text, LongText, Integer, Flag, Date, Real };

struct FieldMeta {
    QString table;
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;            // characters of a text field; 0 otherwise
    bool autoinc = false;     // the key the database assigns (the table's row id)
    QVariant defaultValue;    // the value of a new row
    QString comment;
};

struct TableMeta {
    QString name;             // as the metadata spells it (tblSongs)
    QList<FieldMeta> fields;  // in the table's field order
    // The column that numbers the rows in the order they were added, never reusing a number
    // (an INTEGER PRIMARY KEY AUTOINCREMENT). Either the table's own key assigned by the
    // database (act_pk), or a column of its own that is no field: cursors use it to address
    // exactly the row they read, and nothing else sees it.
    QString recno;
    bool recnoIsField() const { return !recno.isEmpty() && fieldIndex(recno) >= 0; }
    int fieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
    const FieldMeta* field(const QString& name) const;
};

struct IndexMeta {
    QString tag;              // also the SQLite index name
    QString table;
    QStringList fields;       // the key, in order
    bool unique = false;
};

struct TriggerMeta {
    QString name;
    QString table;            // the table the trigger is on
    QString sql;              // the whole CREATE TRIGGER statement
};

struct SchemaMeta {
    QList<TableMeta> tables;
    QList<IndexMeta> indexes;
    QList<TriggerMeta> triggers;
    const TableMeta* table(const QString& name) const;  // case-insensitive
    QList<IndexMeta> indexesOf(const QString& table) const;
    QList<TriggerMeta> triggersOf(const QString& table) const;
    const IndexMeta* index(const QString& table, const QString& tag) const;
};

// Parsers of the three shipped texts. Each returns false with a message naming the line when the
// text is malformed; the result is then incomplete and must not be used.
bool parseTableMetaData(const QString& text, QList<TableMeta>* tables, QString* error);
bool parseIndexMetaData(const QString& text, const QList<TableMeta>& tables, QList<IndexMeta>* indexes,
                        QString* error);
bool parseStoredProcedures(const QString& text, const QList<TableMeta>& tables, QList<TriggerMeta>* triggers,
                           QString* error);

// The shipped files: their names, their embedded text, and the structure they describe (parsed
// once; a malformed shipped file is a build fault and is reported by shippedSchemaError()).
inline constexpr const char* kTableMetaDataFile = "TableMetaData";
inline constexpr const char* kIndexMetaDataFile = "IndexMetaData";
inline constexpr const char* kStoredProcFile = "gengigwrightdb.krt";
QString shippedText(const QString& fileName);
const SchemaMeta& shippedSchema();
QString shippedSchemaError();

// True for a name that may stand in SQL as an identifier (letters, digits, underscore).
bool isPlainIdentifier(const QString& name);
// The name in double quotes, for SQL text made from metadata names (never from data).
QString quoteIdentifier(const QString& name);
QString fieldTypeName(FieldType type);

} // namespace gw
