#pragma once
// A small layer over libzip: writing an archive from files on disk and reading it back, entry by
// entry, with every entry's checksum checked as it is read.

#include <QString>
#include <QStringList>

#include <functional>

struct zip;

namespace gw::safecopy {

// Told how far writing has come (0..1); returning false cancels.
using ZipProgress = std::function<bool(double fraction)>;

class ZipWriter {
public:
    // The archive is made at path; nothing is on disk under that name before commit().
    explicit ZipWriter(const QString& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool ok() const { return m_zip != nullptr; }
    QString error() const { return m_error; }
    // Adds a file from disk under entryName (folders separated by '/'). Its bytes are read when
    // the archive is written. compress: false for files that do not shrink.
    bool addFile(const QString& entryName, const QString& file, bool compress = true);
    bool addText(const QString& entryName, const QByteArray& bytes);
    // Writes the archive (libzip writes it beside the path and renames it into place, so a
    // failure or a kill leaves no half-written archive under the name). False on failure or
    // when the progress callback cancelled.
    bool commit(const ZipProgress& progress = {});
    // Drops everything: no archive is written.
    void discard();

private:
    zip* m_zip = nullptr;
    QString m_error;
    QList<QByteArray> m_texts;  // bytes handed to libzip live until the archive is written
};

class ZipReader {
public:
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool ok() const { return m_zip != nullptr; }
    QString error() const { return m_error; }
    QStringList entries() const;
    qint64 size(const QString& entryName) const;
    // Writes the entry's bytes into file (replaced); false when the entry is missing, cannot be
    // read, or its checksum does not match.
    bool extract(const QString& entryName, const QString& file);
    // Reads every entry to its end, checking its checksum; false with the first bad entry named.
    bool verify(const std::function<bool(int done, int total)>& progress = {});

private:
    zip* m_zip = nullptr;
    QString m_error;
};

} // namespace gw::safecopy
