/*
 * Supplies the header row of the song list template and writes it, without data rows, into a
 * folder that has none yet. The overload without a folder picks the program folder, or the current
 * one when that is empty.
 */
#include "songs/songlisttemplate.h"

#include "core/globals.h"
#include "reports/xlswriter.h"

#include <QDir>

namespace gw {

QStringList songListTemplateHeaders()
{
    return {QStringLiteral("Song ID"), QStringLiteral("Title"),        QStringLiteral("Artist"),
            QStringLiteral("Length (mm:ss)"), QStringLiteral("Key"),   QStringLiteral("Style"),
            QStringLiteral("Tempo"),   QStringLiteral("Notes"),        QStringLiteral("Active (T/F)"),
            QStringLiteral("Album"),   QStringLiteral("Year"),         QStringLiteral("Soloist"),
            QStringLiteral("Lead Vocals")};
}

bool installSongListTemplate(const QString& folder, QString* error)
{
    const QDir dir(folder);
    const QString name = QString::fromLatin1(kSongListTemplateName);
    // Names are compared one by one because a case-sensitive file system would not find
    // SONGSLIST.XLT under the lower-case name.
    for (const QString& present : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (present.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return writeXls(dir.filePath(name), songListTemplateHeaders(), {}, error);
}

bool installSongListTemplate()
{
    return installSongListTemplate(g().progpath.isEmpty() ? QDir::currentPath() : g().progpath);
}

} // namespace gw
