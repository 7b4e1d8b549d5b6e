#pragma once
// Opening a file, folder or address with the program the desktop associates with it. Result codes
// follow the classic shell: above 32 is success; 2 a missing file, 31 no associated program (or a
// verb that cannot be carried out), 11 a program that cannot be started, others up to 32 any other
// failure. Every failure shows its transient notice.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace gw {

inline constexpr int kShellExecOk = 42;

// What ShellExec hands its work to. The program uses the desktop; tests install recorders so that
// nothing is launched.
struct ShellBackend {
    // Opens a local file or folder (file: URL) or an address (mailto:, https: ...); false when the
    // desktop cannot open it.
    std::function<bool(const QUrl& url)> openUrl;
    // Starts a program with its arguments in a working folder, without waiting; false when it
    // cannot be started.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingFolder)>
        startProgram;
};

// Installs a backend (empty members mean the desktop's own) and returns the previous one.
ShellBackend setShellBackend(ShellBackend backend);

// verb: "Open" (the default) or "Explore"; case does not matter. parameters are passed to the
// file when it is a program (split like a command line, never through a command shell).
int ShellExec(const QString& file, const QString& verb = QStringLiteral("Open"),
              const QString& parameters = QString());

// The notice for a failing result code ("" for success).
QString shellExecNotice(int code);

} // namespace gw
