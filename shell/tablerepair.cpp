#include "shell/tablerepair.h"

#include "store/database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace gw {

QString quotedFileName(const QString& message)
{
    const qsizetype first = message.indexOf(QLatin1Char('\''));
    if (first < 0)
        return {};
    const qsizetype second = message.indexOf(QLatin1Char('\''), first + 1);
    if (second < 0)
        return {};
    return message.mid(first + 1, second - first - 1);
}

QString repairBackupName(const QString& file, const QDateTime& when)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    return info.dir().filePath(info.completeBaseName() + when.toString(QStringLiteral("yyyyMMddHHmmss"))
                               + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

QString tablemendPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tablemend"));
}

bool repairTable(const QString& file, const QDateTime& when)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return false;
    // The program database is closed while it is copied and repaired, and opened again after.
    const bool wasOpen = databaseOpen()
                         && QFileInfo(database().databaseName()).absoluteFilePath() == info.absoluteFilePath();
    if (wasOpen)
        closeDatabase();

    const QString backup = repairBackupName(info.absoluteFilePath(), when);
    if (!QFile::copy(info.absoluteFilePath(), backup)) {
        if (wasOpen)
            openDatabase(info.absoluteFilePath());
        return false;
    }
    // Changes not yet written into the file itself live in the engine's journal beside it.
    for (const char* journal : {"-wal", "-journal"}) {
        const QString companion = info.absoluteFilePath() + QLatin1String(journal);
        if (QFileInfo::exists(companion))
            QFile::copy(companion, backup + QLatin1String(journal));
    }

    const QString mend = tablemendPath();
    if (QFileInfo(mend).isExecutable())
        QProcess::execute(mend, {info.absoluteFilePath(), QStringLiteral("true")});

    if (wasOpen)
        openDatabase(info.absoluteFilePath());
    return true;
}

} // namespace gw
