#pragma once
// A cursor: an open table of gigwright.db, or a local result (a query's rows or a cursor made
// empty with given fields), with its rows in memory.
//
// Per field a row has three versions: the buffered value (what the user sees and edits), the read
// value (as read when editing of the row began) and the file value (what the database holds now,
// read on demand). Rows are unchanged, changed, added or deleted; deleted rows are invisible to
// every move, seek, grid and report. Long texts of a table are read from the file only when a row
// needs them, so a large song library stays small in memory.
//
// Buffering modes: 1 writes each change at once; 3 holds the changes of the current row and writes
// them when the position leaves it; 5 holds every change until commit() or a revert. Modes 2 and 4
// behave as 3 and 5. A commit is one database transaction: all of its rows are stored or none.
//
// Positions follow the current order (an index tag, or record order): first(), last(), skip(),
// go() to a record number, and the two ends: bof() (moved back past the first row; the position
// stays on the first row) and eof() (past the last row; no current row). A failed seek or go()
// leaves the position at the end.

#include "store/schema/metadata.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace gw {

class Cursor;
class Workspace;

// The change state of a field of the current row.
enum class FieldState { Unchanged = 1, Changed = 2, AddedUnchanged = 3, AddedChanged = 4 };

struct CursorField {
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;              // most characters of a text field; 0 for no limit
    bool autoinc = false;       // the database assigns it when the row is stored
    bool deferred = false;      // a long text of a table, read from the file when first needed
    QVariant defaultValue;      // the value of an appended row (empty value when invalid)
};

// What commit() stores: the current row only, or every row with pending changes, stopping at the
// first failure or going on past failures and collecting them.
enum class CommitScope { CurrentRow = 0, AllRows = 1, AllRowsContinue = 2 };

struct CommitFailure {
    enum class Kind {
        Conflict,   // another user or window wrote the row after it was read here
        Integrity,  // a rule of the database (a trigger, a unique index) refused the write
        Busy,       // the database stayed busy and the error routine did not retry
        Failed,     // any other failure; already handed to the error routine
    };
    Kind kind = Kind::Failed;
    bool vanished = false;  // a conflict because the file no longer holds the row (deleted by another user)
    bool connectionLost = false;  // the server connection dropped: nothing of the save was kept
    qint64 recno = 0;       // the row's record number
    int errorNumber = 0;    // gw::err number
    int engineCode = 0;     // the engine's result code behind it (0 for a conflict)
    QString message;        // the database's text
};

struct CommitResult {
    bool ok = true;
    int rowsWritten = 0;
    QList<CommitFailure> failures;
    bool has(CommitFailure::Kind kind) const;
};

// One row of a cursor, for predicates (filters, locate) and for reading without moving.
class RowRef {
public:
    RowRef(const Cursor* cursor, int row) : m_cursor(cursor), m_row(row) {}
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    qint64 recno() const;

private:
    const Cursor* m_cursor;
    int m_row;
};

using RowPredicate = std::function<bool(const RowRef&)>;

class Cursor : public QObject {
    Q_OBJECT
public:
    ~Cursor() override;

    // ---- identity and fields
    const QString& alias() const { return m_alias; }
    // The table of gigwright.db as the schema spells it; "" for a local cursor.
    const QString& table() const { return m_table; }
    bool isTable() const { return !m_table.isEmpty(); }
    Workspace* workspace() const { return m_workspace; }
    const QList<CursorField>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when absent
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // ---- rows and position
    int recordCount() const;    // every row held, deleted ones included
    int visibleCount() const;   // the rows a move can reach
    bool bof() const { return m_bof; }
    bool eof() const { return m_pos >= int(m_order.size()); }
    // Record number of the current row: the row id for a stored row of a table, negative for a
    // row appended and not yet stored, 1, 2, 3... for a local cursor. Past the last row: a number
    // above every record number.
    qint64 recno() const;
    void first();
    void last();
    void skip(int rows = 1);
    // Goes to the row with that record number; to the end when there is none, or it is deleted.
    bool go(qint64 recno);
    void goEnd();
    // Seeks a key in the order of the tag (the current order when tag is ""). A text key matches
    // the first row whose key begins with it; a list seeks the leading fields of a compound key.
    // Not found: the position is at the end.
    bool seek(const QVariant& key, const QString& tag = {});
    // The first row (from the top, or after the current row) for which the predicate holds; the
    // end when none does.
    bool locate(const RowPredicate& predicate, bool fromTop = true);

    // ---- visible rows by position, for grids
    int visiblePosition() const;  // of the current row; -1 when there is none
    bool goVisible(int index);
    RowRef visibleRow(int index) const;

    // ---- order
    QStringList tags() const;
    // A tag of this cursor alone (the tables' tags come from their indexes).
    bool addTag(const QString& tag, const QStringList& fields);
    // Orders by the tag ("" for record order); false, with the order unchanged, for an unknown
    // tag. The current row stays current.
    bool setOrder(const QString& tag, bool descending = false);
    const QString& order() const { return m_orderTag; }
    bool descending() const { return m_descending; }

    // ---- filter: rows for which it does not hold are invisible ({} removes it)
    void setFilter(RowPredicate predicate);
    bool filtered() const { return static_cast<bool>(m_filter); }

    // ---- values of the current row (the empty value at the end)
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    QVariant readValue(int field) const;
    QVariant readValue(const QString& field) const;
    // Reads the database now; for a local cursor or an unsaved row, the read value.
    QVariant fileValue(int field) const;
    QVariant fileValue(const QString& field) const;
    // Writes the buffered value (text is cut to the field's width, trailing blanks dropped).
    bool setValue(int field, const QVariant& value);
    bool setValue(const QString& field, const QVariant& value);
    // True when the current row was stored and the file no longer holds it: another user or
    // window deleted it.
    bool currentRowVanished() const;
    FieldState fieldState(int field) const;
    FieldState fieldState(const QString& field) const;
    bool isAdded() const;
    bool isDeleted() const;   // deleted and not yet stored
    // True when a field of the current row is changed or added-changed, or its deletion is
    // pending; a new row whose fields are untouched counts as unchanged.
    bool currentRowChanged() const;

    // ---- rows
    // Appends a row with the fields' default values, the given ones taking their place (these
    // count as the row's starting values, not as changes), and makes it current.
    bool append(const QVariantMap& initial = {});
    // Appends many rows to a local cursor that writes its changes at once (mode 1) in one step,
    // each given as its values in field order (fields left out take their defaults); the first
    // row becomes current. False, with nothing appended, for a table or a buffered cursor.
    bool appendRows(const std::vector<QVariantList>& rows);
    // Marks the current row of a buffered cursor as changed without changing a value, so that
    // the change test and the save question see a change that lives elsewhere (a set list whose
    // running order changed). A save or a revert ends the mark; a save writes no value for it.
    void markChanged();
    // Deletes the current row; it becomes invisible at once and the position stays where it was.
    bool deleteRow();

    // ---- buffering
    int bufferMode() const { return m_mode; }
    // Leaving a buffered mode for another one discards every pending change.
    void setBufferMode(int mode);
    bool hasPendingChanges() const;
    // The current row has changes waiting (an added row counts, touched or not).
    bool currentRowPending() const;
    // Record number of the next row, in record order after the row with record number `after`
    // (0: from the start), that has pending changes; 0 when there is none.
    qint64 nextModified(qint64 after = 0) const;

    // ---- saving and reverting
    // Stores pending changes in one transaction. Without force, a row that another user or
    // window wrote after it was read here is a conflict. On failure the position is on the first
    // row that failed, and its changes stay in the buffer.
    CommitResult commit(CommitScope scope = CommitScope::AllRows, bool force = false);
    void revertRow();
    void revertAll();
    // Called while a commit writes its rows (rows written, rows to write).
    void setCommitProgress(std::function<void(int done, int total)> progress);

    // ---- re-reading
    // Re-reads every row of a table that has no pending change; rows gone from the file become
    // invisible. The current row stays current when it still exists.
    bool refresh();
    // Re-reads the rows whose field holds the value (a field held in memory, not a long text):
    // rows of it with no pending change take the file's values, rows another user added join
    // the cursor, rows the file no longer holds become invisible. False for an unknown or long
    // text field, or when the read fails (the cursor is left as it was).
    bool refreshWhere(const QString& field, const QVariant& value);
    // Re-reads the current row when it has no pending change.
    void refreshRow();

signals:
    // The set, the order or the values of the visible rows changed as a whole.
    void rowsReset();
    // Values of one visible row changed.
    void rowChanged(int visibleIndex);
    void positionChanged();

private:
    friend class Workspace;
    friend class RowRef;
    struct RowEdit {
        QVariantList read;
        QVariantList buffered;
        bool marked = false;  // counted as changed without a changed value (markChanged)
    };
    struct Row {
        qint64 recno = 0;
        QByteArray data;                   // packed values of the fields held in memory
        std::unique_ptr<RowEdit> edit;     // present while the row has pending changes
        bool added = false;
        bool deleted = false;              // deletion pending
        bool gone = false;                 // deleted and stored
    };
    struct Tag {
        QString name;
        QList<int> fields;
    };
    Cursor(Workspace* workspace, QString alias, QString table, QList<CursorField> fields);

    // loading (cursorload.cpp)
    static std::unique_ptr<Cursor> fromTable(Workspace* workspace, const QString& table, const QString& alias,
                                             QString* error, int* errorCode);
    bool loadRows(QString* error, int* errorCode);
    static std::unique_ptr<Cursor> fromQuery(Workspace* workspace, const QString& alias, const QString& sql,
                                             const QVariantMap& params, QString* error, int* errorCode);
    bool replaceRows(Cursor&& source);
    bool readFileRow(qint64 recno, QVariantList* values) const;
    QVariant loadDeferred(qint64 recno, int field) const;
    QString selectList() const;
    QString allFieldsList() const;  // every field, the long texts too

    // rows and values (cursor.cpp)
    int currentRow() const;            // index into m_rows; -1 at the end
    int rowOfRecno(qint64 recno) const;  // index into m_rows; -1 when no row has the number
    bool visible(int row) const;
    QVariant cell(int row, int field) const;
    QVariant storedCell(int row, int field) const;
    QByteArray pack(const QVariantList& values) const;
    QVariantList storedValues(int row) const;
    QVariant defaultValue(int field) const;
    void beginEdit(int row);
    void dropEditIfClean(int row);
    bool fieldChanged(int row, int field) const;
    bool rowPending(int row) const;

    // order (cursor.cpp)
    QByteArray keyOf(int row) const;
    QByteArray keyOf(int row, const Tag& tag) const;
    const Tag* findTag(const QString& name) const;
    void rebuildOrder();
    // After the rows were replaced or many added: the order made anew, the first row current.
    void orderFromTheFirstRow();
    bool orderLess(int a, int b) const;
    void insertInOrder(int row);
    void reposition(int row);
    bool keyField(int field) const;
    int positionOf(int row) const;
    void invalidateVisible();
    const std::vector<int>& visibleList() const;
    bool leaveRow();
    void setPositionTo(int row);
    void eraseRow(int row);

    // saving (cursorcommit.cpp)
    struct CommitContext;
    CommitResult commitRows(const std::vector<int>& rows, CommitScope scope, bool force);
    bool commitOnce(const std::vector<int>& rows, CommitScope scope, bool force, CommitResult* result,
                    CommitFailure* lost);
    bool prefetchFileRows(CommitContext& context, const std::vector<int>& rows, CommitFailure* failure) const;
    int readBack(CommitContext& context, qint64 recno, const QVariantList& read, CommitFailure* failure) const;
    bool writeRow(CommitContext& context, int row, bool force, qint64* newRecno, CommitFailure* failure);
    void applyCommitted(int row, qint64 newRecno);
    void renumber(int row, qint64 recno);
    bool writeNow(int row);
    void revertRowAt(int row);
    void reloadStoredRow(int row);
    void dropVanishedRows();

    Workspace* m_workspace;
    QString m_alias;
    QString m_table;
    QString m_recnoColumn = QStringLiteral("rowid");  // SQL name of the column that numbers the rows
    QList<CursorField> m_fields;
    QList<int> m_slotOf;               // per field: its place in the packed data, -1 when deferred
    std::vector<Row> m_rows;           // in record order
    std::vector<int> m_order;          // row indices in the current order
    std::vector<QByteArray> m_keys;    // per row: its key in the current order (empty without)
    QList<Tag> m_tags;                 // the table's indexes and the cursor's own tags
    QString m_orderTag;
    bool m_descending = false;
    int m_pos = 0;                     // index into m_order; m_order.size() is the end
    bool m_bof = false;
    int m_mode = 1;
    qint64 m_nextAdded = 0;            // record numbers of unsaved appended rows count down
    qint64 m_lastLocal = 0;            // last record number of a local cursor
    RowPredicate m_filter;
    std::function<void(int, int)> m_progress;
    mutable std::vector<int> m_visible;  // positions (into m_order) of the visible rows
    mutable bool m_visibleValid = false;
    mutable QHash<quint64, QVariant> m_deferredCache;
    mutable QHash<qint64, int> m_rowOfRecno;  // record number -> index into m_rows
    mutable bool m_rowIndexValid = false;
};

} // namespace gw
