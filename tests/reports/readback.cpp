/*
 * Hands a written file to an outside program, waits for it and turns its output into plain
 * structures that tests can compare. The Python readers go through runReader() and answer in JSON
 * on standard output, which becomes a ReadBook or is passed on as an object; LibreOffice writes
 * CSV files, which parseCsv() splits into fields. Failures are returned as text, in an error
 * field, an "error" key or through a pointer, so the caller has to look there before using the
 * result.
 */
#include "readback.h"

#include "support/workfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace gwtest {

namespace {

// Four minutes for each outside program, in place of the 30 seconds that waitForFinished() allows
// by default.
constexpr int kTimeoutMs = 240000;

// Splits CSV text (comma separated, double-quoted fields with doubled quotes, line breaks inside
// quotes) into rows of fields.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // True between an opening and a closing quote, where commas and line breaks are part of the
    // field.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // A doubled quote is tested before a single one, or it would end the field: "a ""b"""
            // yields a "b". The extra step over the second quote keeps it from being read again.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            row.append(field);
            rows.append(row);
            row.clear();
            // Outside quotes a carriage return is dropped, so CRLF and LF both end a row.
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // Takes in a last row without a line break. After a final line break both are empty, and no
    // extra row is added.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

} // namespace

QByteArray runReader(const QString& script, const QString& path, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {sourceDir() + QStringLiteral("/tests/reports/") + script, path});
    // waitForFinished() also returns false when the program could not be started. The exit code
    // means something only after a normal exit, hence the order of the tests.
    if (!p.waitForFinished(kTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("%1 failed (%2): %3")
                     .arg(script, p.errorString(), QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    return p.readAllStandardOutput();
}

ReadBook readWithXlrd(const QString& path)
{
    ReadBook book;
    const QByteArray out = runReader(QStringLiteral("xlsread.py"), path, &book.error);
    // *error is written only on failure, so the error text, not the output, decides whether the
    // reading worked.
    if (!book.error.isEmpty())
        return book;
    QJsonParseError parseError;
    const QJsonObject doc = QJsonDocument::fromJson(out, &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        book.error = parseError.errorString();
        return book;
    }
    for (const QJsonValue& p : doc.value(u"problems").toArray())
        book.problems.append(p.toString());
    for (const QJsonValue& s : doc.value(u"sheets").toArray()) {
        const QJsonObject so = s.toObject();
        ReadSheet sheet;
        sheet.name = so.value(u"name").toString();
        sheet.frozenRows = so.value(u"frozen_rows").toInt();
        for (const QJsonValue& w : so.value(u"colwidths").toArray())
            sheet.colWidths.append(w.toInt());
        for (const QJsonValue& r : so.value(u"cells").toArray()) {
            QList<ReadCell> row;
            for (const QJsonValue& c : r.toArray()) {
                const QJsonArray a = c.toArray();
                // The script gives a cell as an array of kind, value, format and bold, in the
                // order of ReadCell's members; the two have to change together.
                row.append({a.at(0).toString(), a.at(1), a.at(2).toString(), a.at(3).toBool()});
            }
            sheet.rows.append(row);
        }
        book.sheets.append(sheet);
    }
    return book;
}

QJsonObject readCompoundFile(const QString& path)
{
    QString error;
    const QByteArray out = runReader(QStringLiteral("cfbread.py"), path, &error);
    // A failure comes back inside the result, under "error".
    if (!error.isEmpty())
        return {{QStringLiteral("error"), error}};
    return QJsonDocument::fromJson(out).object();
}

QString libreOfficeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QMap<QString, QList<QStringList>> readWithLibreOffice(const QString& path, const QString& workDir,
                                                      QString* error)
{
    QProcess p;
    // A profile of its own, so that the conversion neither meets a running LibreOffice nor
    // touches the user's settings.
    const QString profile = QUrl::fromLocalFile(workDir + QStringLiteral("/profile")).toString();
    const QString outDir = workDir + QStringLiteral("/csv");
    p.start(libreOfficeProgram(),
            {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
             QStringLiteral("--convert-to"),
             // comma, double quote, UTF-8, from the first line, as shown, every sheet to a file
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
             QStringLiteral("--outdir"), outDir, path});
    if (!p.waitForFinished(kTimeoutMs) || p.exitCode() != 0) {
        *error = QStringLiteral("LibreOffice failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    // One file per sheet, named after the workbook and the sheet.
    const QString prefix = QFileInfo(path).completeBaseName() + u'-';
    QMap<QString, QList<QStringList>> sheets;
    // For book.xls, book-Sheet1.csv becomes "Sheet1". completeBaseName() cuts only the last
    // suffix, so dots in a sheet name survive. Files of an earlier conversion with the same prefix
    // would be picked up too, so each conversion needs a fresh workDir.
    for (const QFileInfo& csv : QDir(outDir).entryInfoList({prefix + QStringLiteral("*.csv")}, QDir::Files))
        sheets.insert(csv.completeBaseName().mid(prefix.size()),
                      parseCsv(QString::fromUtf8(readAll(csv.filePath()))));
    // Catches a run that ended with exit code 0 but left no file; both output streams go into the
    // message.
    if (sheets.isEmpty())
        *error = QStringLiteral("LibreOffice wrote no CSV: ") + QString::fromUtf8(p.readAllStandardOutput())
                 + QString::fromUtf8(p.readAllStandardError());
    return sheets;
}

} // namespace gwtest
