#include "shell/helpfile.h"

#include <QDir>
#include <QFileInfo>

namespace gw {

namespace {

// The entry of folder named name whatever its case, a folder or a file as asked; "" when none.
QString entryOf(const QDir& folder, const QString& name, bool wantFolder)
{
    const auto fits = [wantFolder](const QFileInfo& info) { return wantFolder ? info.isDir() : info.isFile(); };
    if (fits(QFileInfo(folder.filePath(name))))
        return folder.filePath(name);
    const QDir::Filters kind = wantFolder ? QDir::Dirs : QDir::Files;
    for (const QString& entry : folder.entryList(kind | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

} // namespace

QString findhelpfile(const QString& workingFolder)
{
    const QDir work(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder);
    const QString folder = entryOf(work, QString::fromLatin1(kHelpFolder), true);
    if (folder.isEmpty())
        return {};
    return entryOf(QDir(folder), QString::fromLatin1(kHelpContents), false);
}

} // namespace gw
