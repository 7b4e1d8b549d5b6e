/*
 * Writes one named stream as a complete compound file, the OLE container of older Office formats,
 * in version 3 with 512-byte sectors. All sector counts and start numbers are worked out first,
 * because the header and tables refer to parts that come later; then everything is written in one
 * pass. Sector numbers start after the header, so the data begins at sector 0. A stream under 4096
 * bytes is laid out in 64-byte mini sectors, which the root entry owns and the mini FAT chains.
 */
#include "reports/compoundfile.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace gw {

namespace {

constexpr int kSectorSize = 512;
constexpr int kMiniSectorSize = 64;
constexpr qint64 kMiniStreamCutoff = 4096;
constexpr int kEntriesPerSector = kSectorSize / 4;       // 128 allocation entries in a sector
constexpr int kHeaderDifatEntries = 109;                 // FAT sector numbers held by the header
constexpr int kDifatEntriesPerSector = kEntriesPerSector - 1; // the last one chains to the next
constexpr int kDirEntrySize = 128;

constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
// The same bits as kFreeSect, but used in directory entries for an absent sibling or child.
constexpr quint32 kNoStream = 0xFFFFFFFF;

// Rounds up, for a of 0 or more and b above 0: 1000 over 64 is 1063 / 64 = 16, and 0 stays 0.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

// The format is little-endian whatever the host is. Nothing checks the offset, so the caller must
// leave room for the value.
void put16(QByteArray& b, qsizetype at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void put32(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// A sector (or several) filled with 32-bit entries, the unused ones marked free.
class EntrySectors {
public:
    // Four 0xFF bytes read as kFreeSect, so entries never set need no further work. Zero sectors
    // give an empty array.
    explicit EntrySectors(qint64 sectors)
        : m_bytes(sectors * kSectorSize, char(0xFF))
    {
    }
    void set(qint64 index, quint32 value)
    {
        Q_ASSERT(index >= 0 && index * 4 < m_bytes.size());
        put32(m_bytes, index * 4, value);
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Marks `count` sectors from `first` as one chain ending in ENDOFCHAIN.
void chain(EntrySectors& table, qint64 first, qint64 count)
{
    // For first 5 and count 3, entries 5, 6 and 7 hold 6, 7 and kEndOfChain. A count of 0 sets
    // nothing.
    for (qint64 i = 0; i < count; ++i)
        table.set(first + i, i + 1 < count ? quint32(first + i + 1) : kEndOfChain);
}

// The buffer must be zero-filled beforehand: the end of the name and the fields not set here rely
// on it.
void putDirEntry(QByteArray& dir, int index, const QString& name, quint8 type, quint32 child,
                 quint32 start, quint64 size)
{
    const qsizetype at = qsizetype(index) * kDirEntrySize;
    for (int i = 0; i < name.size(); ++i)
        put16(dir, at + 2 * i, name.at(i).unicode());
    // The length is in bytes and includes the closing zero: "Root Entry" has 10 characters, so 2 *
    // 11 = 22.
    put16(dir, at + 64, name.isEmpty() ? 0 : quint16(2 * (name.size() + 1)));
    dir[at + 66] = char(type);
    dir[at + 67] = char(type == 0 ? 0 : 1); // black: a tree of a single node is trivially balanced
    put32(dir, at + 68, kNoStream);         // left sibling
    put32(dir, at + 72, kNoStream);         // right sibling
    put32(dir, at + 76, child);
    put32(dir, at + 116, start);
    qToLittleEndian(size, dir.data() + at + 120);
}

// Returns false so that a caller can set the text and leave in one statement; error may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Writes front to back without seeking, so a sequential device will do; it must already be open
// for writing.
bool writeCompoundFile(QIODevice& out, const QString& streamName, const QByteArray& stream,
                       QString* error)
{
    // 31 characters and the closing zero fill the 64-byte name field; a longer name would run into
    // the length at offset 64. The format bars the four punctuation marks.
    if (streamName.isEmpty() || streamName.size() > 31
        || streamName.contains(QRegularExpression(QStringLiteral("[/\\\\:!]"))))
        return fail(error, QStringLiteral("\"%1\" cannot name a stream of a compound file.").arg(streamName));
    const qint64 size = stream.size();
    // Sector numbers and the sizes of a version 3 file are 32-bit; stay well inside them.
    if (size > 0x7FFFFFFFLL)
        return fail(error, QStringLiteral("The data is too large for a compound file."));

    // An empty stream is not mini and takes no sectors at all. Exactly 4096 bytes already count as
    // a normal stream, in 8 sectors.
    const bool mini = size > 0 && size < kMiniStreamCutoff;
    const qint64 miniSectors = mini ? ceilDiv(size, kMiniSectorSize) : 0;
    // Eight mini sectors share a sector: 1000 bytes take 16 mini sectors, which is 1024 bytes or 2
    // sectors.
    const qint64 dataSectors = mini ? ceilDiv(miniSectors * kMiniSectorSize, kSectorSize)
                                    : ceilDiv(size, kSectorSize);
    const qint64 miniFatSectors = ceilDiv(miniSectors, kEntriesPerSector);
    const qint64 dirSectors = 1; // Root Entry, the stream and two free entries
    const qint64 fixedSectors = dataSectors + miniFatSectors + dirSectors;

    // The allocation table also maps its own sectors and those of the DIFAT, so grow it until it
    // covers everything.
    qint64 fatSectors = std::max<qint64>(1, ceilDiv(fixedSectors, kEntriesPerSector));
    qint64 difatSectors = 0;
    // With 127 fixed sectors one FAT sector is enough, 128 >= 127 + 1; with 128 it is not, and the
    // second try gives 256 >= 130. The DIFAT count depends on the FAT count, so each round works
    // it out again.
    for (;;) {
        difatSectors = fatSectors > kHeaderDifatEntries
                           ? ceilDiv(fatSectors - kHeaderDifatEntries, kDifatEntriesPerSector)
                           : 0;
        if (fatSectors * kEntriesPerSector >= fixedSectors + fatSectors + difatSectors)
            break;
        ++fatSectors;
    }

    const qint64 miniFatStart = dataSectors;
    const qint64 dirStart = miniFatStart + miniFatSectors;
    const qint64 fatStart = dirStart + dirSectors;
    const qint64 difatStart = fatStart + fatSectors;

    EntrySectors fat(fatSectors);
    chain(fat, 0, dataSectors);
    chain(fat, miniFatStart, miniFatSectors);
    chain(fat, dirStart, dirSectors);
    for (qint64 i = 0; i < fatSectors; ++i)
        fat.set(fatStart + i, kFatSect);
    for (qint64 i = 0; i < difatSectors; ++i)
        fat.set(difatStart + i, kDifSect);

    // These entries number mini sectors within the mini stream, not sectors of the file, so they
    // start at 0 again.
    EntrySectors miniFat(miniFatSectors);
    chain(miniFat, 0, miniSectors);

    // FAT sector numbers: the first 109 in the header, the rest in DIFAT sectors chained together.
    QByteArray header(kSectorSize, '\0');
    EntrySectors difat(difatSectors);
    for (qint64 i = 0; i < fatSectors; ++i) {
        // FAT sector 109 goes to DIFAT slot 0 and 235 to slot 126; 236 goes to slot 128, as slot
        // 127 holds the link to the next DIFAT sector.
        if (i < kHeaderDifatEntries)
            put32(header, 76 + 4 * i, quint32(fatStart + i));
        else
            difat.set((i - kHeaderDifatEntries) / kDifatEntriesPerSector * kEntriesPerSector
                          + (i - kHeaderDifatEntries) % kDifatEntriesPerSector,
                      quint32(fatStart + i));
    }
    // The header is zero-filled and 0 is a real sector number, so unused slots must be marked
    // free.
    for (qint64 i = fatSectors; i < kHeaderDifatEntries; ++i)
        put32(header, 76 + 4 * i, kFreeSect);
    for (qint64 s = 0; s < difatSectors; ++s)
        difat.set(s * kEntriesPerSector + kDifatEntriesPerSector,
                  s + 1 < difatSectors ? quint32(difatStart + s + 1) : kEndOfChain);

    static constexpr std::array<quint8, 8> signature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature.begin(), signature.end(), header.begin());
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version: 512-byte sectors
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // sector size 2^9
    put16(header, 32, 6);      // mini sector size 2^6
    // The directory sector count at offset 40 stays 0, as version 3 requires.
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, quint32(dirStart));
    put32(header, 56, quint32(kMiniStreamCutoff));
    // An absent table starts at kEndOfChain, because 0 would point at the first data sector.
    put32(header, 60, miniFatSectors ? quint32(miniFatStart) : kEndOfChain);
    put32(header, 64, quint32(miniFatSectors));
    put32(header, 68, difatSectors ? quint32(difatStart) : kEndOfChain);
    put32(header, 72, quint32(difatSectors));

    QByteArray dir(dirSectors * kSectorSize, '\0');
    // For a mini stream the root entry owns the data sectors, and its size covers whole mini
    // sectors: 1024 for 1000 bytes.
    putDirEntry(dir, 0, QStringLiteral("Root Entry"), 5, 1, mini ? 0 : kEndOfChain,
                quint64(miniSectors * kMiniSectorSize));
    // Start 0 means mini sector 0 below the cutoff and file sector 0 from there on; a reader tells
    // them apart by the size.
    putDirEntry(dir, 1, streamName, 2, kNoStream, size ? 0 : kEndOfChain, quint64(size));
    // Free entries need kNoStream in their links, since 0 would name the root entry.
    for (int i = 2; i < dirSectors * kSectorSize / kDirEntrySize; ++i)
        putDirEntry(dir, i, QString(), 0, kNoStream, 0, 0);

    // Fills the last data sector: 1000 bytes in 2 sectors get 24 zeros.
    const QByteArray padding(dataSectors * kSectorSize - size, '\0');
    // The order must match the start numbers above, and every part after the header must end on a
    // sector boundary. Empty parts write 0 bytes and pass the check.
    const std::initializer_list<const QByteArray*> parts = {
        &header, &stream, &padding, &miniFat.bytes(), &dir, &fat.bytes(), &difat.bytes()};
    for (const QByteArray* part : parts) {
        // A short write counts as a failure too; what was already written stays in the device.
        if (out.write(*part) != part->size())
            return fail(error, out.errorString());
    }
    return true;
}

} // namespace gw
