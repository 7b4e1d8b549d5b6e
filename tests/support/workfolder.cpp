/*
 * Gives a test its own temporary current folder and reset globals, and finds build and source
 * folders. Subfolders exist only after a separate makeFolders call.
 */
#include "support/workfolder.h"

#include "core/globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace gwtest {

WorkFolder::WorkFolder()
    : m_previous(QDir::currentPath())
{
    gw::resetGlobals();
    QDir::setCurrent(m_dir.path());
}

WorkFolder::~WorkFolder()
{
    // Must run before m_dir is destroyed, since Windows cannot remove a folder that is still
    // current.
    QDir::setCurrent(m_previous);
}

void WorkFolder::makeFolders()
{
    QDir dir(path());
    for (const char* sub : {"Data", "Reports", "Temp", "Attachments"})
        dir.mkdir(QString::fromLatin1(sub));
    auto& g = gw::g();
    // Only progpath ends in a slash: for /tmp/x it is /tmp/x/, while datapath is /tmp/x/Data.
    g.progpath = path() + QLatin1Char('/');
    g.datapath = path() + QStringLiteral("/Data");
    g.reptpath = path() + QStringLiteral("/Reports");
    g.temppath = path() + QStringLiteral("/Temp");
    g.attachpath = path() + QStringLiteral("/Attachments");
}

QString binDir()
{
    const QByteArray env = qgetenv("GW_BIN_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(env);
}

QString sourceDir()
{
    // A variable set but empty counts as unset.
    const QByteArray env = qgetenv("GW_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(GW_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(env);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    // Opening does not create parent folders, so they must already exist.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace gwtest
