/*
 * Builds the finished texts for reporting an error and for the repair of a damaged database: a log
 * entry as bytes, a list of program modules, a mailto URL, and the wording of the repair question
 * and of a failed repair. The functions share no changing state, show no window and write no file;
 * values come in as arguments, and only the module list looks at the disk. Its lines feed the mail
 * address, which relies on the carriage return closing each of them.
 */
#include "shell/errortexts.h"

#include "core/datetext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace gw {

namespace {

// An absent file still yields a line, made of just the separator, the blank and the carriage
// return. The companion program therefore keeps its place at the head of the module list even when
// it is not there.
QString moduleLine(const QFileInfo& file)
{
    const bool present = file.exists();
    return (present ? file.fileName().toUpper() : QString()) + QStringLiteral(" - ")
           + (present ? dateText(file.lastModified().date()) : QString()) + QStringLiteral(" \r");
}

// The percent-encoding works on the UTF-8 bytes and gives plain ASCII, so reading it back as
// Latin-1 loses nothing.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Already encoded, so it must be joined in after the values have been through encoded(); a second
// pass would turn each % into %25 and the mail would show the codes instead of line breaks.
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
    // Message and code line may hold characters outside ASCII; UTF-8 keeps them whatever the
    // locale.
    return entry.toUtf8();
}

QString moduleList(const QString& folder)
{
    QString out = moduleLine(QFileInfo(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gigwright"))));
    // The files come sorted by name without regard to case, and the suffix is compared the same
    // way, so both TOOLS.APP and tools.app are listed. Only the text after the last dot counts as
    // the suffix.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        if (file.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0)
            out += moduleLine(file);
    return out;
}

QString errorMailAddress(const QString& address, const ErrorInfo& info, const QDateTime& when,
                         const QString& modules)
{
    // The empty last part matters: joining puts a line break after "User: ", and the one added
    // before the module lines makes a second, which leaves a blank line between the error's values
    // and the modules.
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
    // Two modules, "A \r" and "B \r", split into "A ", "B " and an empty string, so the body ends
    // with a line break.
    for (const QString& line : modules.split(QLatin1Char('\r')))
        moduleLines << encoded(line);
    return QStringLiteral("mailto:") + address + QStringLiteral("?Subject=") + encoded(QStringLiteral("Application Error Attached"))
           + QStringLiteral("&Body=") + body.join(kCrLfEncoded) + kCrLfEncoded + moduleLines.join(kCrLfEncoded);
}

QString repairQuestion(const QString& file, int engineCode)
{
    constexpr int kNotADatabase = 26;
    // SQLite keeps the primary result code in the low byte and extended detail above it. Masking
    // lets an extended code count as its primary one: 267 becomes 11, which is not 26 and gets the
    // corruption wording.
    if ((engineCode & 0xff) == kNotADatabase)
        return QStringLiteral("The file ") + file
               + QStringLiteral(" is not a database: its contents may have been overwritten or replaced by another "
                                "file--do you want the system to repair it?");
    return QStringLiteral("The file ") + file + QStringLiteral(" has become corrupted--do you want the system to repair it?");
}

QString repairFailureText(const QString& file, const RepairResult& repair)
{
    // Brings its own leading line break, so without a backup the text closes up and no empty line
    // remains.
    const QString kept = repair.backup.isEmpty()
                             ? QString()
                             : QStringLiteral("\nA copy of the file as it was is kept as ") + repair.backup + QLatin1Char('.');
    switch (repair.outcome) {
    case RepairResult::Outcome::NotInstalled:
        return QStringLiteral("The repair program tablemend is not installed, so ") + file
               + QStringLiteral(" was not repaired.") + kept + QLatin1Char('\n') + kClosingForNoDatabase;
    case RepairResult::Outcome::RepairFailed:
        // arg() applies to this literal alone, so a %1 within the file name is not replaced.
        return QStringLiteral("The repair program tablemend could not repair ") + file
               + QStringLiteral(" (it ended with code %1).").arg(repair.exitCode) + kept + QLatin1Char('\n')
               + kClosingForNoDatabase;
    case RepairResult::Outcome::StillCannotOpen:
        return QStringLiteral("The file ") + file + QStringLiteral(" was repaired but still cannot be opened.\n")
               + repair.reopen.cause + kept + QLatin1Char('\n') + kClosingForNoDatabase;
    // The remaining outcomes give an empty text, as there is no failure to describe.
    default: return {};
    }
}

QString repairFailureTitle(const RepairResult& repair)
{
    return repair.outcome == RepairResult::Outcome::NotInstalled ? QStringLiteral("Repair Not Possible")
                                                                : QStringLiteral("Repair Failed");
}

} // namespace gw
