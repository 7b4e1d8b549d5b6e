#pragma once
// The floor that key generation is measured against: the same transaction written straight on
// the SQLite C API, with statements prepared once and the same pragmas as the program's
// connection (WAL, synchronous FULL).
//
//   BEGIN IMMEDIATE; UPDATE tblNextKeys SET iLastKey = iLastKey + 1 WHERE cTable = ?;
//   SELECT iLastKey FROM tblNextKeys WHERE cTable = ?; COMMIT

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace keybench {

// Creates the counter table of a fresh database file with one counter at 0 and asks for WAL.
// Returns the journal mode the database answered ("" when the file could not be made).
std::string makeCounterDatabase(const std::string& file, const std::string& counter);

// Reads a pragma's answer on an open connection ("" when it gives none).
std::string pragmaValue(sqlite3* db, const char* pragma);

class KeyFloor {
public:
    // Opens the file with busy time-out, WAL and synchronous FULL; ok() tells whether it worked.
    KeyFloor(const std::string& file, const std::string& counter);
    ~KeyFloor();
    KeyFloor(const KeyFloor&) = delete;
    KeyFloor& operator=(const KeyFloor&) = delete;

    bool ok() const { return m_ok; }
    sqlite3* handle() const { return m_db; }
    // The next key, or 0 after a failure (error() tells which).
    long long next();
    const std::string& error() const { return m_error; }

private:
    bool step(sqlite3_stmt* stmt, int wanted);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    std::string m_counter;
    std::string m_error;
    bool m_ok = false;
};

} // namespace keybench
