#pragma once
// The key counter table tblNextKeys of gigwright.db: one row per counter, cTable the upper-cased
// counter name (at most 15 characters), iLastKey the last key handed out. An older data folder
// holds the same table as tblSysTable. This class owns every statement on both.

#include "store/engine/sqloutcome.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace gw {

class KeyStatements;

struct KeyDraw {
    SqlResult result;
    // The table has lost its unique index: nothing was drawn; the index must be rebuilt first.
    bool indexMissing = false;
    qint64 first = 0;  // the first key handed out
};

class NextKeys {
public:
    static constexpr int kNameWidth = 15;
    static const QString& tableName();       // tblNextKeys
    static const QString& olderTableName();  // tblSysTable
    static const QString& indexName();       // ctable

    explicit NextKeys(QSqlDatabase db);

    // Hands out `count` consecutive keys of the counter in one immediate transaction, so the new
    // value is in the file before any other connection can read the counter. The first key is
    // iLastKey + 1, or 1 for a counter that has no row yet; iLastKey then holds the last key
    // handed out. Before drawing, in the same transaction:
    //  - a folder that holds only tblSysTable has it renamed to tblNextKeys, counters and all; when
    //    the rename is refused the counters are copied into a new tblNextKeys instead;
    //  - a missing tblNextKeys is created with its unique index ctable on cTable.
    // With a key field (the table named `keyTable` and its field `keyField`, both looked up in the
    // schema; ignored when either does not exist) a key that is stored in that field already is
    // passed over and the next one tried.
    // When the table has no unique index ctable the transaction ends after the steps above and
    // nothing is drawn (indexMissing).
    // The table and index are looked at once per connection, and again whenever the schema has
    // changed since (another connection or this one altered it) or a statement failed; the
    // statements stay prepared while the connection is open, so a key costs the transaction's
    // own four statements.
    KeyDraw draw(const QString& counter, qint64 count, const QString& keyTable = {},
                 const QString& keyField = {});

    // Builds the unique index ctable anew. Rows of one counter are first merged into one that keeps
    // the highest key, so that no key is handed out twice. The caller holds exclusive use of the
    // data folder.
    SqlResult rebuildIndex();

    // The counter's last key; nullopt when there is no such counter (or no counter table).
    std::optional<qint64> lastKey(const QString& counter) const;

private:
    KeyDraw drawOnServer(const QString& counter, qint64 count, const QString& keyTable, const QString& keyField);
    KeyDraw drawOnce(KeyStatements& s, const QString& counter, qint64 count, const QString& keyTable,
                     const QString& keyField);
    SqlResult checkTable(KeyStatements& s, bool* indexed);
    SqlResult tableExists(const QString& name, bool* exists) const;
    SqlResult ensureTable();
    SqlResult createTable();
    SqlResult hasUniqueIndex(bool* indexed) const;

    QSqlDatabase m_db;
};

} // namespace gw
