/*
 * Turns a picker's file types into dialog filters and tests whether a file or folder name can be
 * used. The readiness checks build on one another: fileNameAndFolderReady wants a name,
 * fileFolderReady takes its folder part, and folderReady asks the user before createFolder makes a
 * missing folder. isFile and isFolder only look and show nothing.
 */
#include "libs/pickchecks.h"

#include "core/dialogs.h"
#include "core/errors.h"

#include <QDir>
#include <QFileInfo>

namespace gw::pickchecks {

QStringList filtersFor(const QString& fileext)
{
    QStringList filters;
    for (const QString& rawEntry : fileext.split(u';', Qt::SkipEmptyParts)) {
        QString entry = rawEntry.trimmed();
        QString label;
        // Only the first colon ends the label; an entry without a colon consists of extensions
        // alone.
        if (const qsizetype colon = entry.indexOf(u':'); colon >= 0) {
            label = entry.left(colon).trimmed();
            entry = entry.mid(colon + 1);
        }
        QStringList patterns;
        for (QString ext : entry.split(u',', Qt::SkipEmptyParts)) {
            ext = ext.trimmed();
            // Leading stars and dots go, so "txt", ".txt" and "*.txt" all give "*.txt". "*.*" is
            // stripped to nothing and becomes "*", every file.
            while (ext.startsWith(u'*') || ext.startsWith(u'.'))
                ext.remove(0, 1);
            if (!ext.isEmpty())
                patterns << QStringLiteral("*.") + ext;
            else if (!entry.trimmed().isEmpty())
                patterns << QStringLiteral("*");
        }
        // An entry such as "Text:" has a label but no extension and gives no filter.
        if (patterns.isEmpty())
            continue;
        filters << (label.isEmpty() ? patterns.join(u' ') : QStringLiteral("%1 (%2)").arg(label, patterns.join(u' ')));
    }
    return filters;
}

namespace {

// Creates the folder; a failure goes to the error routine, which may have it tried again.
bool createFolder(const QString& folder)
{
    // mkpath also makes missing parent folders. The loop goes round again only while the error
    // routine answers Retry; any other answer ends it with false.
    while (!QDir().mkpath(folder)) {
        const auto action = raiseError(ErrorInfo{err::ProgramError,
                                                 QStringLiteral("The folder %1 could not be created.").arg(folder),
                                                 QStringLiteral("mkpath %1").arg(folder),
                                                 QStringLiteral("checkdir"), 0, {}});
        if (action != ErrorAction::Retry)
            return false;
    }
    return true;
}

} // namespace

bool isFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir();
}

bool isFolder(const QString& folder)
{
    // False both for a missing path and for an existing file of that name.
    return QFileInfo(folder).isDir();
}

bool folderReady(const QString& folder)
{
    if (isFolder(folder))
        return true;
    if (messagebox(QStringLiteral("The specified directory does not exist. Do you want to create?"),
                   QStringLiteral("Directory Not Found"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgResult::Yes)
        return false;
    return createFolder(folder);
}

bool fileFolderReady(const QString& fileName)
{
    // For "report.txt" path() gives ".", which exists, so a bare name brings up no question.
    return folderReady(QFileInfo(fileName).path());
}

bool fileNameAndFolderReady(const QString& fileName)
{
    if (fileName.isEmpty()) {
        messagebox(QStringLiteral("You must specify a file name to continue."), QStringLiteral("File Name Missing"),
                   MsgIcon::Information, MsgButtons::Ok);
        return false;
    }
    return fileFolderReady(fileName);
}

bool fileFoundOrSay(const QString& fileName)
{
    if (isFile(fileName))
        return true;
    messagebox(QStringLiteral("The file could not be found. Check the path and filename"),
               QStringLiteral("File Not Found"), MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
}

} // namespace gw::pickchecks
