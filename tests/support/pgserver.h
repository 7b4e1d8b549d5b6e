#pragma once
// A PostgreSQL server of the tests' own: initdb into a temporary folder, listening on a Unix socket
// in that folder only (no TCP port), started on first use and stopped when the test process ends.
//
// The server refuses to run as root, and the tests run as root on the build machines: then the
// server's programs run as the unprivileged system user gwpgtest (made by scripts/deps), and the
// folder is handed to that user. The cluster's superuser is "gwtest" and trusts every local
// connection, so no password is involved.

#include <QString>
#include <QTemporaryDir>

namespace gwtest {

class PgServer {
public:
    // The one server of this test process, started on the first call; nullptr with the reason in
    // *error when it could not be started.
    static PgServer* shared(QString* error = nullptr);

    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // The folder that holds the server's socket.
    QString socketFolder() const { return m_dir.path(); }
    QString user() const { return QStringLiteral("gwtest"); }
    // A new, empty database of a name no other call of this process used; "" with *error when the
    // server refused.
    QString createDatabase(QString* error = nullptr);
    // The connection address of a database of this server, as the DATABASE setting holds it.
    QString uri(const QString& database) const;

    // A role that must give its password (scram-sha-256 over the socket), for the tests of asking
    // for a password: made on first use with this password (later calls set it anew), and a new
    // database it owns; "" with *error when the server refused.
    QString createPasswordDatabase(const QString& password, QString* error = nullptr);
    QString passwordUser() const { return QStringLiteral("gwpassword"); }
    // The connection address of a database as another user.
    QString uriAs(const QString& user, const QString& database) const;

    // Stops the server (also done by the destructor); true when it answered that it stopped.
    bool stop();
    bool running() const { return m_running; }

private:
    PgServer() = default;
    bool start(QString* error);
    // Runs one of the server's programs (as gwpgtest when this process is root); false with its
    // output in *error when it failed.
    bool runTool(const QString& tool, const QStringList& arguments, QString* error) const;
    void watchOverServer() const;

    QTemporaryDir m_dir{QStringLiteral("/tmp/gwpg.XXXXXX")};
    bool m_running = false;
    int m_databases = 0;
    bool m_passwordRole = false;
};

// Where the server's programs are installed (Debian's PostgreSQL 15).
QString pgBinDir();

} // namespace gwtest
