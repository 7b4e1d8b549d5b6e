/*
 * Locates shipped data by a path relative to the executable's folder, unless an override folder is
 * set; file lookups go through the same choice.
 */
#include "shell/installeddata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef GW_INSTALLED_DATA_RELATIVE
#define GW_INSTALLED_DATA_RELATIVE "../share/gigwright"
#endif

namespace gw {

namespace {

QString& overrideFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString installeddatafolder(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    const QFileInfo folder(QDir(programFolder).filePath(QStringLiteral(GW_INSTALLED_DATA_RELATIVE)));
    // The canonical path drops the "..": /opt/gw/bin gives /opt/gw/share/gigwright.
    return folder.isDir() ? folder.canonicalFilePath() : QString();
}

QString installeddatafolder()
{
    // Tested with isNull, so an empty but non-null override counts too, and installeddatafile then
    // finds nothing.
    if (!overrideFolder().isNull())
        return overrideFolder();
    return installeddatafolder(QCoreApplication::applicationDirPath());
}

QString installeddatafile(const QString& relative)
{
    const QString folder = installeddatafolder();
    if (folder.isEmpty())
        return {};
    const QString file = QDir(folder).filePath(relative);
    return QFileInfo(file).isFile() ? file : QString();
}

void setInstalledDataFolder(const QString& folder)
{
    overrideFolder() = folder;
}

} // namespace gw
