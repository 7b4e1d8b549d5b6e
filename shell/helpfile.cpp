#include "shell/helpfile.h"

#include <QDir>
#include <QFileInfo>

namespace gw {

namespace {

// The entry of folder named name whatever its case; "" when none. filters: files or folders.
QString entryOf(const QDir& folder, const QString& name, QDir::Filters filters)
{
    if (QFileInfo(folder.filePath(name)).exists() && (filters & QDir::Dirs ? QFileInfo(folder.filePath(name)).isDir()
                                                                          : QFileInfo(folder.filePath(name)).isFile()))
        return folder.filePath(name);
    for (const QString& entry : folder.entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

} // namespace

QString findhelpfile(const QString& workingFolder)
{
    const QDir work(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder);
    const QString folder = entryOf(work, QString::fromLatin1(kHelpFolder), QDir::Dirs);
    if (folder.isEmpty())
        return {};
    return entryOf(QDir(folder), QString::fromLatin1(kHelpContents), QDir::Files);
}

} // namespace gw
