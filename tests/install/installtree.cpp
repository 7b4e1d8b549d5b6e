/*
 * Looks up the settings the installation tests need, runs external programs with time limits, and
 * installs the build into a temporary folder. The tree's constructor takes the CMake program and
 * build folder from the settings, runs the install and keeps the result, so a test can check
 * success before it looks at installed paths.
 */
#include "installtree.h"

#include <QHash>
#include <QProcess>

namespace gwtest {

namespace {

// The build's settings compiled into the test.
const QHash<QString, QString>& compiled()
{
    static const QHash<QString, QString> settings = {
        {QStringLiteral("GW_BUILD_DIR"), QStringLiteral(GW_BUILD_DIR)},
        {QStringLiteral("GW_CMAKE"), QStringLiteral(GW_CMAKE)},
        {QStringLiteral("GW_CPACK"), QStringLiteral(GW_CPACK)},
        {QStringLiteral("GW_PROJECT_VERSION"), QStringLiteral(GW_PROJECT_VERSION)},
        {QStringLiteral("GW_APP_ID"), QStringLiteral(GW_APP_ID)},
        {QStringLiteral("GW_INSTALLED_PROGRAMS"), QStringLiteral(GW_INSTALLED_PROGRAMS)},
        {QStringLiteral("GW_DESKTOP_FILE_VALIDATE"), QStringLiteral(GW_DESKTOP_FILE_VALIDATE)},
        {QStringLiteral("GW_APPSTREAMCLI"), QStringLiteral(GW_APPSTREAMCLI)},
        {QStringLiteral("GW_DPKG_DEB"), QStringLiteral(GW_DPKG_DEB)},
        {QStringLiteral("GW_DPKG_SHLIBDEPS"), QStringLiteral(GW_DPKG_SHLIBDEPS)},
    };
    return settings;
}

} // namespace

QString buildSetting(const char* name)
{
    // A variable that is set but empty still wins over the compiled value. A name found in neither
    // place gives an empty string.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return compiled().value(QString::fromLatin1(name));
}

QString buildTool(const char* name)
{
    const QString value = buildSetting(name);
    // CMake stores a failed search as the variable's name plus "-NOTFOUND", so
    // "GW_DPKG_DEB-NOTFOUND" becomes "".
    return value.endsWith(QStringLiteral("-NOTFOUND")) ? QString() : value;
}

RunResult runToEnd(const QString& program, const QStringList& arguments, int timeoutMs, const QString& folder,
                   const QProcessEnvironment& environment)
{
    RunResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // When the start fails, finished stays false and exitCode stays -1; output carries the reason
    // instead of program output.
    if (!process.waitForStarted(10000)) {
        result.output = process.errorString();
        return result;
    }
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        // What the program printed before it was killed is still read below.
        process.kill();
        process.waitForFinished(5000);
    }
    result.output = QString::fromLocal8Bit(process.readAll());
    // A crash gives -1 even though finished is true, so success needs both finished and an exit
    // code of 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QProcessEnvironment desktopEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GW_COMPANION_FOLDER"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

InstalledTree::InstalledTree()
{
    // A failed install does not throw; it shows only through ok() and result(). The tree lasts as
    // long as this object, because QTemporaryDir removes its folder when destroyed.
    m_result = runToEnd(buildSetting("GW_CMAKE"),
                        {QStringLiteral("--install"), buildSetting("GW_BUILD_DIR"), QStringLiteral("--prefix"),
                         m_prefix.path()},
                        60000);
}

} // namespace gwtest
