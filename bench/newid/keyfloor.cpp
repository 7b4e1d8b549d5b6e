/*
 * Draws keys from a counter table through the bare SQLite C API, and makes the database file
 * holding that table. The constructor opens and sets up the connection and prepares the statements
 * once; next() then only steps and resets them, with one immediate transaction per key. step()
 * tells busy from failure by leaving m_error empty, and next() relies on this to decide whether
 * BEGIN or COMMIT is tried again. The constructor does not create the file, so
 * makeCounterDatabase() comes first, and next() needs ok() to be true.
 */
#include "keyfloor.h"

#include <sqlite3.h>

namespace keybench {

namespace {

// The same wait as the program's connection (and so the first attempt of a key): two seconds before
// a statement reports busy.
constexpr int kBusyTimeoutMs = 2000;

bool execAll(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

std::string pragmaValue(sqlite3* db, const char* pragma)
{
    sqlite3_stmt* stmt = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        // An SQL NULL comes back as a null pointer, from which no std::string may be built. The
        // text is copied because finalizing the statement frees it.
        if (const unsigned char* text = sqlite3_column_text(stmt, 0))
            value = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    return value;
}

std::string makeCounterDatabase(const std::string& file, const std::string& counter)
{
    sqlite3* db = nullptr;
    std::string mode;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        mode = pragmaValue(db, "PRAGMA journal_mode = WAL");
        // Fails when the table already exists, so such a file gives an empty mode. A counter name
        // of 16 characters ends the same way, through the CHECK at the insert.
        const bool made = execAll(db, "CREATE TABLE tblNextKeys (cTable TEXT NOT NULL CHECK (length(cTable) <= 15), "
                                      "iLastKey INTEGER NOT NULL DEFAULT 0)")
                       && execAll(db, "CREATE UNIQUE INDEX ctable ON tblNextKeys (cTable)");
        sqlite3_stmt* insert = nullptr;
        const bool added = made
                        && sqlite3_prepare_v2(db, "INSERT INTO tblNextKeys (cTable, iLastKey) VALUES (?, 0)", -1,
                                              &insert, nullptr) == SQLITE_OK
                        && sqlite3_bind_text(insert, 1, counter.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK
                        && sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_finalize(insert);
        if (!added)
            mode.clear();
    }
    // A failed open usually leaves a handle that must be closed as well; a null one is accepted.
    sqlite3_close(db);
    return mode;
}

KeyFloor::KeyFloor(const std::string& file, const std::string& counter)
    : m_counter(counter)
{
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        m_error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        return;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // A refused journal mode is not reported as an error, so the answer itself is compared.
    if (pragmaValue(m_db, "PRAGMA journal_mode = WAL") != "wal" || !execAll(m_db, "PRAGMA synchronous = FULL")) {
        m_error = "WAL or synchronous FULL refused";
        return;
    }
    const struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&m_begin, "BEGIN IMMEDIATE"},
        {&m_update, "UPDATE tblNextKeys SET iLastKey = iLastKey + 1 WHERE cTable = ?"},
        {&m_select, "SELECT iLastKey FROM tblNextKeys WHERE cTable = ?"},
        {&m_commit, "COMMIT"},
        {&m_rollback, "ROLLBACK"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v2(m_db, s.sql, -1, s.stmt, nullptr) != SQLITE_OK) {
            m_error = sqlite3_errmsg(m_db);
            return;
        }
    }
    // SQLITE_STATIC makes SQLite keep the pointer, so m_counter must not change while the
    // statements live. Bindings survive sqlite3_reset, so binding once serves every key.
    m_ok = sqlite3_bind_text(m_update, 1, m_counter.c_str(), -1, SQLITE_STATIC) == SQLITE_OK
        && sqlite3_bind_text(m_select, 1, m_counter.c_str(), -1, SQLITE_STATIC) == SQLITE_OK;
}

KeyFloor::~KeyFloor()
{
    // Statements go before the connection, which sqlite3_close would otherwise refuse to close.
    // Those still null after a failed constructor are passed over.
    for (sqlite3_stmt* s : {m_begin, m_update, m_select, m_commit, m_rollback})
        sqlite3_finalize(s);
    sqlite3_close(m_db);
}

bool KeyFloor::step(sqlite3_stmt* stmt, int wanted)
{
    const int rc = sqlite3_step(stmt);
    if (rc != wanted && rc != SQLITE_BUSY)
        m_error = sqlite3_errmsg(m_db);
    return rc == wanted;
}

long long KeyFloor::next()
{
    for (;;) {
        // Busy after the time-out: simply try again, as the program's wait does.
        const bool begun = step(m_begin, SQLITE_DONE);
        sqlite3_reset(m_begin);
        if (!begun) {
            if (!m_error.empty())
                return 0;
            continue;
        }
        long long key = 0;
        // The write lock is already held, so no other writer comes between the two: a counter at
        // 41 becomes 42, and 42 is read. A missing counter updates nothing and yields no row,
        // which ends in the rollback.
        bool done = step(m_update, SQLITE_DONE) && step(m_select, SQLITE_ROW);
        if (done)
            key = sqlite3_column_int64(m_select, 0);
        // The SELECT still stands on its row; resetting it ends the read before COMMIT, and the
        // key has to be fetched before that.
        sqlite3_reset(m_update);
        sqlite3_reset(m_select);
        // A busy COMMIT leaves the transaction open, so only the COMMIT is repeated and the
        // counter is not raised twice.
        while (done) {
            if (step(m_commit, SQLITE_DONE)) {
                sqlite3_reset(m_commit);
                return key;
            }
            sqlite3_reset(m_commit);
            if (!m_error.empty())
                done = false;
        }
        step(m_rollback, SQLITE_DONE);
        sqlite3_reset(m_rollback);
        return 0;
    }
}

} // namespace keybench
