#include "shell/helpfile.h"

#include "shell/installeddata.h"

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
    const QString local = folder.isEmpty() ? QString() : entryOf(QDir(folder), QString::fromLatin1(kHelpContents), false);
    // The working folder's manual wins; without one, the manual of the installed program.
    if (!local.isEmpty())
        return local;
    return installeddatafile(QString::fromLatin1(kHelpFolder) + QLatin1Char('/') + QString::fromLatin1(kHelpContents));
}

} // namespace gw
