#pragma once
// Helpers of the installation tests: the build's settings handed over by CMake, running a
// command to its end, and an installed tree in a temporary prefix.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace gwtest {

// A setting of the build (the build folder, the tools found), from the environment when set there.
QString buildSetting(const char* name);
// A tool CMake looked for ("" when it was not found).
QString buildTool(const char* name);

struct RunResult {
    bool finished = false;  // false: it did not start, or did not end in time
    int exitCode = -1;
    QString output;         // standard output and standard error together
};

// Runs program with arguments to its end, at most timeoutMs.
RunResult runToEnd(const QString& program, const QStringList& arguments, int timeoutMs = 30000,
                   const QString& folder = QString(),
                   const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The environment a program started from a desktop gets: this one without the test runner's
// redirection of the companion programs, on the offscreen platform.
QProcessEnvironment desktopEnvironment();

// cmake --install of the build folder into a fresh temporary prefix.
class InstalledTree {
public:
    InstalledTree();
    bool ok() const { return m_result.finished && m_result.exitCode == 0; }
    const RunResult& result() const { return m_result; }
    QString prefix() const { return m_prefix.path(); }
    QString path(const QString& relative) const { return m_prefix.filePath(relative); }

private:
    QTemporaryDir m_prefix;
    RunResult m_result;
};

} // namespace gwtest
