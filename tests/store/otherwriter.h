#pragma once
// Another writer of the library, on a connection of its own in this process: it holds what a save
// needs until released. On gigwright.db that is the file's write lock; on a server it is the row
// locks of a table's rows (a server's writers of other rows are never in the way).

#include "store/connection/database.h"
#include "store/dialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <sqlite3.h>

namespace storetest {

class OtherWriter {
public:
    OtherWriter() = default;
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    ~OtherWriter()
    {
        release();
        if (m_file)
            sqlite3_close(m_file);
        if (m_server) {
            QSqlDatabase::database(kConnection, false).close();
            QSqlDatabase::removeDatabase(kConnection);
        }
    }

    // Takes the lock; false with error() when the engine refused it.
    bool hold(const QString& table)
    {
        if (gw::dialectOf().backend() == gw::Backend::SQLite) {
            if (!m_file && sqlite3_open(gw::databasePath().toUtf8().constData(), &m_file) != SQLITE_OK)
                return fail(sqlite3_errmsg(m_file));
            if (sqlite3_exec(m_file, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
                return fail(sqlite3_errmsg(m_file));
            m_holding = true;
            return true;
        }
        if (!m_server) {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(gw::database(), kConnection);
            m_server = true;
            if (!db.open())
                return fail(db.lastError().text());
        }
        QSqlQuery q(QSqlDatabase::database(kConnection, false));
        // The table's name comes from the test, never from data.
        if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(QStringLiteral("SELECT * FROM %1 FOR UPDATE").arg(table)))
            return fail(q.lastError().text());
        m_holding = true;
        return true;
    }

    void release()
    {
        if (!m_holding)
            return;
        m_holding = false;
        if (m_file) {
            sqlite3_exec(m_file, "ROLLBACK", nullptr, nullptr, nullptr);
        } else {
            QSqlQuery q(QSqlDatabase::database(kConnection, false));
            q.exec(QStringLiteral("ROLLBACK"));
        }
    }

    const QString& error() const { return m_error; }

private:
    static constexpr const char* kConnection = "gwtest_other_writer";
    bool fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    sqlite3* m_file = nullptr;
    bool m_server = false;
    bool m_holding = false;
    QString m_error;
};

} // namespace storetest
