/*
 * Checks a target and hands it to a replaceable backend that opens it or starts it as a program.
 * ShellExec sorts the target into an address or a local path, and local paths must exist before
 * the backend is called. Failures go through fail, which shows the notice for the code and returns
 * that code. The backend is one shared object, so setShellBackend affects all later calls.
 */
#include "store/shellexec.h"

#include "core/dialogs.h"
#include "core/globals.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace gw {

namespace {

bool desktopOpen(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool desktopStart(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

ShellBackend& backend()
{
    static ShellBackend b{desktopOpen, desktopStart};
    return b;
}

// "mailto:x", "https://x", "file:///x": an address rather than a file name.
bool isAddress(const QString& target)
{
    // At least two characters are needed before the colon, so a drive letter as in "C:\x" is not
    // taken for an address.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// The temp folder may be unset or gone; the current folder then takes its place.
QString workingFolder()
{
    const QString temp = g().temppath;
    return !temp.isEmpty() && QFileInfo(temp).isDir() ? temp : QDir::currentPath();
}

int fail(int code)
{
    notice(shellExecNotice(code));
    return code;
}

} // namespace

// Empty members are filled with the desktop's functions, so ShellExec can call both without a
// test. Passing the returned backend in again restores the earlier state.
ShellBackend setShellBackend(ShellBackend b)
{
    ShellBackend previous = backend();
    backend().openUrl = b.openUrl ? std::move(b.openUrl) : desktopOpen;
    backend().startProgram = b.startProgram ? std::move(b.startProgram) : desktopStart;
    return previous;
}

QString shellExecNotice(int code)
{
    switch (code) {
    case 2: return QStringLiteral("Invalid path or file name...");
    case 31: return QStringLiteral("Invalid action, or no application associated with the specified file...");
    case 8: return QStringLiteral("Insufficient memory.");
    case 11: return QStringLiteral("Invalid EXE file...");
    default: break;
    }
    // A code without its own text, such as 5, gets the general notice; above 32 there is none.
    return code > 32 ? QString() : QStringLiteral("External program could not start.");
}

int ShellExec(const QString& file, const QString& verb, const QString& parameters)
{
    const QString v = verb.trimmed().toLower();
    // An empty verb counts as "open", and "explore" is handled just like it.
    if (!v.isEmpty() && v != QLatin1String("open") && v != QLatin1String("explore"))
        return fail(31);
    const QString target = file.trimmed();
    if (target.isEmpty())
        return fail(2);

    QUrl url;
    QString localPath;
    // An existing file wins over the address reading, so a file named "notes:1" can still be
    // opened.
    if (isAddress(target) && !QFileInfo::exists(target)) {
        url = QUrl(target, QUrl::TolerantMode);
        if (!url.isValid())
            return fail(2);
        // A file: address gets the same existence and program checks as a plain path.
        if (url.isLocalFile())
            localPath = url.toLocalFile();
    } else {
        localPath = QFileInfo(target).absoluteFilePath();
        url = QUrl::fromLocalFile(localPath);
    }

    if (!localPath.isEmpty()) {
        const QFileInfo info(localPath);
        if (!info.exists())
            return fail(2);
        // A program named with parameters is started with them; anything else is opened by the
        // desktop, which decides what an executable file means.
        if (!parameters.trimmed().isEmpty() && info.isFile() && info.isExecutable()) {
            return backend().startProgram(localPath, QProcess::splitCommand(parameters), workingFolder())
                       ? kShellExecOk
                       : fail(11);
        }
    }
    return backend().openUrl(url) ? kShellExecOk : fail(31);
}

} // namespace gw
