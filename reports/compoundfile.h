#pragma once
// The compound file container (OLE2 structured storage) that Excel 97-2003 workbooks live in:
// a FAT file system inside one file, with 512-byte sectors (container version 3).

#include <QByteArray>
#include <QString>

class QIODevice;

namespace gw {

// Writes a compound file whose root storage holds one stream, `streamName` (at most 31 characters),
// with the bytes `stream`. Streams below the 4096-byte cutoff go into the mini stream; larger ones
// into regular sectors, with DIFAT sectors once the allocation table outgrows the 109 entries of the
// header. Returns false with a message in *error (when given) if the name is unusable, the stream
// is too large for the format, or the device refuses a write.
bool writeCompoundFile(QIODevice& out, const QString& streamName, const QByteArray& stream,
                       QString* error);

} // namespace gw
