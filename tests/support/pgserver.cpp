/*
 * Runs a PostgreSQL server for the test process by calling the server's own command-line programs.
 * shared() creates the object and start() prepares the folder, runs initdb and starts the server;
 * the later requests for databases go through runTool, which changes to the server's user when the
 * process is root. m_running is set once the server is up and tells stop() whether there is
 * anything to do. Clients reach the databases through the addresses from uri() and uriAs(), which
 * name the socket folder as host.
 */
#include "support/pgserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace gwtest {

namespace {

const char* const kServerUser = "gwpgtest";

// The effective user id counts, as it does for PostgreSQL's programs when they refuse root.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}

QString dataFolder(const QString& root)
{
    return root + QStringLiteral("/data");
}

} // namespace

QString pgBinDir()
{
    const QByteArray env = qgetenv("GW_PG_BIN_DIR");
    // A variable that is set but empty counts as not set.
    return env.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : QString::fromLocal8Bit(env);
}

namespace {
// Kept in a function so that the clean-up routine, a plain function pointer that can capture
// nothing, reaches the same pointer as shared().
std::unique_ptr<PgServer>& sharedServer()
{
    static std::unique_ptr<PgServer> server;
    return server;
}
} // namespace

PgServer* PgServer::shared(QString* error)
{
    // Made once; stopped (and its folder removed) while the application object ends, when the
    // process can still run pg_ctl; a process without one stops it at exit.
    std::unique_ptr<PgServer>& server = sharedServer();
    // Keeps the reason of a failed start: later calls return nullptr with the same text instead of
    // trying again. This needs start() to set a text whenever it returns false.
    static QString failure;
    if (!server && failure.isEmpty()) {
        // The constructor is private, so std::make_unique could not call it.
        std::unique_ptr<PgServer> s(new PgServer);
        if (s->start(&failure)) {
            server = std::move(s);
            if (QCoreApplication::instance())
                qAddPostRoutine([] { sharedServer().reset(); });
        }
    }
    if (!server && error)
        *error = failure;
    return server.get();
}

PgServer::~PgServer()
{
    // Runs before the members are destroyed, so the server is down before m_dir removes the folder
    // under it.
    stop();
}

// Waits up to a minute for the program to end. Success takes a normal exit with code 0, as the
// exit code means nothing after a crash. The output of both channels is merged, so the error text
// holds whatever the program printed.
bool PgServer::runTool(const QString& tool, const QStringList& arguments, QString* error) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = pgBinDir() + QLatin1Char('/') + tool;
    if (runningAsRoot())
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QString::fromLatin1(kServerUser),
                                                       QStringLiteral("--"), program} + arguments);
    else
        p.start(program, arguments);
    const bool finished = p.waitForFinished(60000);
    if (finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    if (error)
        *error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()).trimmed()
                 + (finished ? QString() : QStringLiteral(" (no answer within a minute)"));
    return false;
}

// The error pointer must not be null here; it is written without a test.
bool PgServer::start(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder for the server: ") + m_dir.errorString();
        return false;
    }
    if (!QFile::exists(pgBinDir() + QStringLiteral("/initdb"))) {
        *error = QStringLiteral("PostgreSQL's server programs are not in ") + pgBinDir() + QStringLiteral(" (run scripts/deps)");
        return false;
    }
    if (runningAsRoot()) {
        const passwd* pw = ::getpwnam(kServerUser);
        if (!pw) {
            *error = QStringLiteral("the system user gwpgtest is missing (run scripts/deps)");
            return false;
        }
        // QTemporaryDir makes the folder for its owner alone, so initdb, run as the other user,
        // could not create the data folder in it without this change of owner.
        const QByteArray path = QFile::encodeName(m_dir.path());
        if (::chown(path.constData(), pw->pw_uid, pw->pw_gid) != 0) {
            *error = QStringLiteral("could not hand the server folder to gwpgtest");
            return false;
        }
    }
    // The server's user must reach its folder; the data folder inside stays its own (0700).
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString data = dataFolder(m_dir.path());
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-N")},
                 error))
        return false;
    // No TCP at all: the socket in the folder is the only way in. fsync off: a test server's data
    // need not survive a power cut, and the tests run many commits.
    const QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' -c fsync=off "
                                           "-c max_connections=60")
                                .arg(m_dir.path());
    // With -w pg_ctl returns only when the server accepts connections, so createdb can follow at
    // once. With -l the server writes to its log file and not into the pipe that runTool reads.
    if (!runTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir.path() + QStringLiteral("/server.log"),
                  QStringLiteral("-w"), QStringLiteral("-o"), options, QStringLiteral("start")},
                 error))
        return false;
    m_running = true;
    watchOverServer();
    return true;
}

void PgServer::watchOverServer() const
{
    // A test process that is killed (a crash, a time-out, a closed pipe) never reaches stop():
    // a detached watcher stops the server and removes its folder once this process is gone.
    const QString pgCtl = pgBinDir() + QStringLiteral("/pg_ctl");
    // Only pg_ctl needs the server's user; the rm in the script runs as the user of this process.
    const QString asServer = runningAsRoot() ? QStringLiteral("runuser -u %1 -- ").arg(QString::fromLatin1(kServerUser))
                                             : QString();
    // The entry in /proc disappears with the process. After an orderly end the data folder is
    // already gone and the script just finishes. Immediate mode skips the clean shutdown, which
    // costs nothing as the data is deleted next. All values go in through one arg() call, so a
    // percent sign in a path is not taken for a placeholder.
    const QString script = QStringLiteral("while [ -d /proc/%1 ]; do sleep 1; done; "
                                          "if [ -d '%2' ]; then %3'%4' -D '%2' -m immediate -w stop; rm -rf '%5'; fi")
                               .arg(QString::number(QCoreApplication::applicationPid()),
                                    dataFolder(m_dir.path()), asServer, pgCtl, m_dir.path());
    QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), script});
}

bool PgServer::stop()
{
    if (!m_running)
        return false;
    // Cleared before pg_ctl runs, so the destructor after an explicit stop() does nothing more.
    // Fast mode disconnects open clients instead of waiting for them.
    m_running = false;
    return runTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), dataFolder(m_dir.path()), QStringLiteral("-m"), QStringLiteral("fast"),
                    QStringLiteral("-w"), QStringLiteral("stop")},
                   nullptr);
}

QString PgServer::createDatabase(QString* error)
{
    // The counter rises before createdb runs, so a failed call uses up its name too: if gw1 fails,
    // the next is gw2.
    const QString name = QStringLiteral("gw%1").arg(++m_databases);
    if (!runTool(QStringLiteral("createdb"),
                 {QStringLiteral("-h"), socketFolder(), QStringLiteral("-U"), user(), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("-T"), QStringLiteral("template0"), name},
                 error))
        return {};
    return name;
}

QString PgServer::uri(const QString& database) const
{
    // Nothing stands between @ and /; the host parameter starts with a slash, which libpq takes as
    // the folder of a Unix socket.
    return QStringLiteral("postgresql://%1@/%2?host=%3").arg(user(), database, socketFolder());
}

// ---- A role that must give a password ----

QString PgServer::createPasswordDatabase(const QString& password, QString* error)
{
    // A quote inside an SQL string is written twice: it's becomes it''s.
    const QString sqlPassword = QString(password).replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString role = m_passwordRole ? QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'")
                                        : QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'");
    // The password has to be stored in scram form, or the scram-sha-256 line in pg_hba.conf could
    // not check it.
    if (!runTool(QStringLiteral("psql"),
                 {QStringLiteral("-h"), socketFolder(), QStringLiteral("-U"), user(), QStringLiteral("-d"),
                  QStringLiteral("postgres"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                  QStringLiteral("SET password_encryption = 'scram-sha-256'; ")
                      + role.arg(passwordUser(), sqlPassword)},
                 error))
        return {};
    if (!m_passwordRole) {
        // The first matching line of pg_hba.conf decides: this role's line goes before the
        // cluster's "trust everyone".
        const QString hba = dataFolder(m_dir.path()) + QStringLiteral("/pg_hba.conf");
        QFile file(hba);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("pg_hba.conf could not be read");
            return {};
        }
        // The old content is read in full first, because opening for writing empties the file.
        const QByteArray rest = file.readAll();
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write("local all " + passwordUser().toLatin1() + " scram-sha-256\n" + rest) < 0) {
            if (error)
                *error = QStringLiteral("pg_hba.conf could not be written");
            return {};
        }
        // Closing writes out what is still buffered; the running server reads pg_hba.conf again
        // only on the reload that follows.
        file.close();
        if (!runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(m_dir.path()), QStringLiteral("reload")},
                     error))
            return {};
        // Later calls skip the file, so the role's line is added only once, and they change the
        // password with ALTER ROLE.
        m_passwordRole = true;
    }
    const QString name = createDatabase(error);
    if (name.isEmpty())
        return {};
    // As owner the role can create tables in the public schema, which PostgreSQL 15 no longer
    // allows every user.
    if (!runTool(QStringLiteral("psql"),
                 {QStringLiteral("-h"), socketFolder(), QStringLiteral("-U"), user(), QStringLiteral("-d"), name,
                  QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                  QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(name, passwordUser())},
                 error))
        return {};
    return name;
}

QString PgServer::uriAs(const QString& user, const QString& database) const
{
    // The address carries no password, so for passwordUser() the client has to supply it
    // separately.
    return QStringLiteral("postgresql://%1@/%2?host=%3").arg(user, database, socketFolder());
}

} // namespace gwtest
