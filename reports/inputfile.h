#pragma once
// Reads a layout or data file a user hands in, refusing missing, unreadable and oversized ones
// with a message that names the file; and checks the files a report is written to.

#include <QByteArray>
#include <QString>

namespace gw::rpt {

// kind: "layout file" or "data file"; tooLarge: the message's end for a file over maxBytes.
bool readInputFile(const QString& path, const QString& kind, qint64 maxBytes, const QString& tooLarge,
                   QByteArray* bytes, QString* error);

// Whether a path names a regular file (following links) and says what it is when not: "a folder",
// "a pipe", "a device", "a socket" or "not a regular file"; empty for a regular or missing file.
QString notRegularFile(const QString& path);

// Whether a report may be written to path: a regular file (replaced) or a name not yet taken. A
// pipe or a device would be replaced by a file of that name, or swallow the report while the
// writer reports success, so they are refused; *why then says what the path is.
bool outputPathAllowed(const QString& path, QString* why);

} // namespace gw::rpt
