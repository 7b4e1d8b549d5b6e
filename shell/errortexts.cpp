#include "shell/errortexts.h"

#include "core/datetext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace gw {

namespace {

QString moduleLine(const QFileInfo& file)
{
    const bool present = file.exists();
    return (present ? file.fileName().toUpper() : QString()) + QStringLiteral(" - ")
           + (present ? dateText(file.lastModified().date()) : QString()) + QStringLiteral(" \r");
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

const QString kCrLfEncoded = QStringLiteral("%0D%0A");

} // namespace

QByteArray errorLogEntry(const ErrorInfo& info, const QDateTime& when)
{
    QString entry;
    entry += QStringLiteral("\r\n");
    entry += QStringLiteral("******** Error occurred on ") + dateTimeText(when) + QStringLiteral(" ********\r\n");
    entry += QStringLiteral("Error #: ") + QString::number(info.number) + QStringLiteral("\r\n");
    entry += QStringLiteral("Message: ") + info.message + QStringLiteral("\r\n");
    entry += QStringLiteral("Program: ") + info.routine + QStringLiteral("\r\n");
    entry += QStringLiteral(" Line #: ") + QString::number(info.lineNo) + QStringLiteral("\r\n");
    entry += QStringLiteral("   Code: ") + info.lineText + QStringLiteral("\r\n");
    // No company name or user initials are recorded.
    entry += QStringLiteral("Company: \r\n");
    entry += QStringLiteral("   User: \r\n");
    return entry.toUtf8();
}

QString moduleList(const QString& folder)
{
    QString out = moduleLine(QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gigwright"))));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        if (file.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0)
            out += moduleLine(file);
    return out;
}

QString errorMailAddress(const QString& address, const ErrorInfo& info, const QDateTime& when,
                         const QString& modules)
{
    const QStringList parts{
        QStringLiteral("Error Number: ") + QString::number(info.number),
        QStringLiteral("Message: ") + info.message,
        QStringLiteral("Program :") + info.routine,
        QStringLiteral("Line Number: ") + QString::number(info.lineNo),
        QStringLiteral("Code: ") + info.lineText,
        QStringLiteral("Company: "),
        QStringLiteral("Error Time: ") + dateTimeText(when),
        QStringLiteral("User: "),
        QString(),
    };
    QStringList body;
    for (const QString& part : parts)
        body << encoded(part);
    // Each module line ends with a carriage return, which becomes the encoded line break.
    QStringList moduleLines;
    for (const QString& line : modules.split(QLatin1Char('\r')))
        moduleLines << encoded(line);
    return QStringLiteral("mailto:") + address + QStringLiteral("?Subject=") + encoded(QStringLiteral("Application Error Attached"))
           + QStringLiteral("&Body=") + body.join(kCrLfEncoded) + kCrLfEncoded + moduleLines.join(kCrLfEncoded);
}

} // namespace gw
