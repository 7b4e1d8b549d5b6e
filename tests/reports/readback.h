#pragma once
// Reading written workbooks back with programs that share no code with the writer: xlrd and
// olefile (Python) and LibreOffice.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace gwtest {

struct ReadCell {
    QString kind; // empty, text, number, date, bool, error, blank
    QJsonValue value;
    QString format;
    bool bold = false;
};

struct ReadSheet {
    QString name;
    int frozenRows = 0;
    QList<int> colWidths; // 1/256 of a character; 0 where the column has none
    QList<QList<ReadCell>> rows;
};

struct ReadBook {
    QString error; // why the workbook could not be read; empty when it was
    QStringList problems;
    QList<ReadSheet> sheets;
};

// The workbook as xlrd reads it (tests/reports/xlsread.py).
ReadBook readWithXlrd(const QString& path);

// What olefile and xlrd's compound document reader find in a compound file
// (tests/reports/cfbread.py).
QJsonObject readCompoundFile(const QString& path);

// Runs a Python script of this folder on `path`: its standard output, or "" with *error set.
QByteArray runReader(const QString& script, const QString& path, QString* error);

// LibreOffice's headless converter, if installed ("" when not).
QString libreOfficeProgram();
// Each worksheet as LibreOffice shows it, by name, converted to UTF-8 CSV and split into fields.
QMap<QString, QList<QStringList>> readWithLibreOffice(const QString& path, const QString& workDir,
                                                      QString* error);

} // namespace gwtest
