/*
 * Saves and restores a server library by running pg_dump and pg_restore as child processes, and
 * checks whether a file is a readable dump. These calls go through runTool, which finds the
 * program, hands it the password in a short-lived file, sets its environment and blocks until it
 * ends. A folder set with setServerToolFolder applies to every later lookup in the process.
 * serverRowCounts stands apart: it starts no program and queries the connection that is already
 * open.
 */
#include "store/postgres/serverdump.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/postgres/serverdatabase.h"
#include "store/schema/schema.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace gw {

namespace {

// Half an hour, 1,800,000 ms. A run that takes longer is killed and reported as failed, so this
// also limits how large a library can be dumped or restored.
constexpr int kToolMilliseconds = 30 * 60 * 1000;

QString& toolFolder()
{
    static QString folder;
    return folder;
}

// One field of a password file line: backslash and colon are escaped.
QString passFileField(QString text)
{
    // The backslash must be doubled first. In the other order a:b would become a\:b and then
    // a\\:b, where the colon is no longer escaped.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return text;
}

// A password file of the program's own for one run of a client program: mode 0600 in a folder
// only this user can enter, removed with the folder when the run is over.
class PasswordFile {
public:
    explicit PasswordFile(const QString& password)
    {
        if (password.isEmpty() || !m_folder.isValid())
            return;
        // The execute bit lets the owner enter the folder; without it the file could not be
        // created inside.
        QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_path = m_folder.filePath(QStringLiteral("pgpass"));
        QFile file(m_path);
        // Made empty with its mode first, so that the password is never in a file others may read.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // An empty path is the sign of failure that ok() looks for. The destructor removes the
            // whole folder in any case, and with it a partly written file.
            m_path.clear();
            return;
        }
        // The four stars match any host, port, database and user. A password a:b gives the line
        // *:*:*:*:a\:b.
        const QByteArray line = (QStringLiteral("*:*:*:*:") + passFileField(password) + QLatin1Char('\n')).toUtf8();
        if (file.write(line) != line.size() || !file.flush())
            m_path.clear();
    }
    ~PasswordFile()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
        m_folder.remove();
    }
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    // An empty password needs no file and counts as fine; with a password, an empty path means
    // some step of the constructor failed.
    bool ok(const QString& password) const { return password.isEmpty() || !m_path.isEmpty(); }
    const QString& path() const { return m_path; }

private:
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/gigwright-pg-XXXXXX")};
    QString m_path;
};

// The connection arguments of the client programs: everything of the setting but the password.
QStringList connectionArguments(const DatabaseSetting& setting)
{
    // An empty host or user is left out so that the client library applies its own default, such
    // as the local socket.
    QStringList args;
    if (!setting.host.isEmpty())
        args << QStringLiteral("--host=") + setting.host;
    args << QStringLiteral("--port=%1").arg(setting.port);
    if (!setting.user.isEmpty())
        args << QStringLiteral("--username=") + setting.user;
    // With --no-password the program fails instead of prompting, as nobody could answer.
    // pg_restore also needs --dbname to load into a database rather than write out a script.
    args << QStringLiteral("--no-password") << QStringLiteral("--dbname=") + setting.databaseName;
    return args;
}

bool runTool(const QString& tool, const QStringList& args, const DatabaseSetting* setting, const QString& password,
             QString* output, QString* error)
{
    const QString program = serverToolPath(tool);
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("The program %1 of the PostgreSQL client is not installed.").arg(tool);
        return false;
    }
    // Must live until the program has ended, since the program reads the file when it connects.
    // Being declared before the process, it is destroyed after it.
    const PasswordFile passFile(password);
    if (!passFile.ok(password)) {
        if (error)
            *error = QStringLiteral("The password file for %1 could not be written.").arg(tool);
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PGPASSWORD would win over the password file, so an inherited one must not reach the program.
    env.remove(QStringLiteral("PGPASSWORD"));
    if (passFile.path().isEmpty())
        env.remove(QStringLiteral("PGPASSFILE"));
    else
        env.insert(QStringLiteral("PGPASSFILE"), passFile.path());
    // There is no setting when a file is only listed. TLS mode and time-out go through the
    // environment because the programs have no options of their own for them.
    if (setting) {
        env.insert(QStringLiteral("PGSSLMODE"), setting->sslMode.isEmpty() ? QStringLiteral("prefer") : setting->sslMode);
        env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QString::number(kServerConnectSeconds));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("%1 could not be started: %2").arg(tool, process.errorString());
        return false;
    }
    // A program that tries to read its input gets end of file instead of waiting.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(kToolMilliseconds);
    if (!finished)
        process.kill();
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    // The exit code means something only after a normal exit, so a crash is tested first. Warnings
    // on the error channel with exit code 0 still count as success.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2").arg(tool, QString::fromUtf8(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

} // namespace

void setServerToolFolder(const QString& folder)
{
    toolFolder() = folder;
}

QString serverToolPath(const QString& tool)
{
    // A folder that lacks the tool is no error: with only pg_dump in it, pg_restore is still found
    // by the steps below.
    if (!toolFolder().isEmpty()) {
        const QString own = QDir(toolFolder()).filePath(tool);
        if (QFileInfo(own).isExecutable())
            return own;
    }
    const QString onPath = QStandardPaths::findExecutable(tool);
    if (!onPath.isEmpty())
        return onPath;
    // The newest installed version: pg_dump must be as new as the server it reads.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, newest first; as text, 9.6 would come before 16. A name that is no
    // whole number, such as 9.6, converts to 0 and goes last.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : names) {
        const QString candidate = versions.filePath(version + QStringLiteral("/bin/") + tool);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

bool dumpServerLibrary(const DatabaseSetting& setting, const QString& password, const QString& file, QString* error)
{
    // The old file goes before the new dump starts, so a failed run leaves neither the earlier
    // dump nor a partial one. To keep an earlier dump, write to another name.
    QFile::remove(file);
    QStringList args = {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file};
    args << connectionArguments(setting);
    if (!runTool(QStringLiteral("pg_dump"), args, &setting, password, nullptr, error)) {
        QFile::remove(file);
        return false;
    }
    return true;
}

// Dropping a table that is absent would be an error, and one error undoes the whole transaction,
// hence --if-exists beside --clean. Restored tables get new object ids, so names that
// loadColumnOrigins read earlier no longer match them.
bool restoreServerLibrary(const DatabaseSetting& setting, const QString& password, const QString& file, QString* error)
{
    // The library may belong to another user than the one who made the dump.
    QStringList args = {QStringLiteral("--single-transaction"), QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                        QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--exit-on-error")};
    args << connectionArguments(setting) << file;
    return runTool(QStringLiteral("pg_restore"), args, &setting, password, nullptr, error);
}

QMap<QString, qint64> serverRowCounts()
{
    QMap<QString, qint64> counts;
    const Dialect& dialect = dialectOf();
    for (const QString& table : liveTables()) {
        QSqlQuery q(database());
        // A count of 0 is an empty table, -1 a failed query. Inside an open transaction one
        // failure makes the server refuse the statements after it, so the remaining tables would
        // show -1 as well.
        const bool read = q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + dialect.quoteName(table)) && q.next();
        counts.insert(table, read ? q.value(0).toLongLong() : -1);
    }
    return counts;
}

// Only the table of contents is read, without any connection, so true says nothing about the rows
// stored behind it. When the listing is empty the answer is false and *error stays untouched.
bool isServerDump(const QString& file, QString* error)
{
    QString listing;
    if (!runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, nullptr, QString(), &listing, error))
        return false;
    return !listing.trimmed().isEmpty();
}

} // namespace gw
