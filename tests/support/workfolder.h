#pragma once
// A fresh working folder per test: made empty, made the current folder, removed afterwards.

#include <QString>
#include "support/qtprint.h"

#include <QTemporaryDir>

namespace gwtest {

class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    // The folder, without a trailing separator.
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Creates Data, Reports, Temp and Attachments and points the folder globals at them, as a
    // first start does.
    void makeFolders();

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The build's folder of executables (companion programs, helper processes of tests).
QString binDir();
// The source tree (shipped resources, fixtures).
QString sourceDir();

// Reads a whole file as bytes ("" when missing).
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

} // namespace gwtest
