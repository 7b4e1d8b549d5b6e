#pragma once
// Reads a layout or data file a user hands in, refusing missing, unreadable and oversized ones
// with a message that names the file.

#include <QByteArray>
#include <QString>

namespace gw::rpt {

// kind: "layout file" or "data file"; tooLarge: the message's end for a file over maxBytes.
bool readInputFile(const QString& path, const QString& kind, qint64 maxBytes, const QString& tooLarge,
                   QByteArray* bytes, QString* error);

} // namespace gw::rpt
