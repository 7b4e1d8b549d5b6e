/*
 * Appends records and strings in the byte layout of the .xls stream; a string gets its character
 * count, a width flag, then its characters, all at the one width chosen for the whole text.
 */
#include "reports/xlsbiff.h"

#include <QtGlobal>

namespace gw::xls {

void addRecord(QByteArray& stream, quint16 id, const QByteArray& data)
{
    // Nothing here splits data, so callers must break up longer contents themselves.
    Q_ASSERT(data.size() <= kMaxRecordData);
    add16(stream, id);
    add16(stream, quint16(data.size()));
    stream.append(data);
}

bool fitsOneByte(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

void addChars(QByteArray& b, QStringView text, bool wide)
{
    if (!wide) {
        const qsizetype at = b.size();
        b.resize(at + text.size());
        char* out = b.data() + at;
        for (const QChar c : text)
            *out++ = char(c.unicode());
        return;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
#else
    for (const QChar c : text)
        add16(b, c.unicode());
#endif
}

QByteArray shortUnicodeString(const QString& text)
{
    // Cut before the width is chosen, so a wide character past the 255th does not double the size
    // of the part kept.
    const QStringView t = QStringView(text).left(255);
    const bool wide = !fitsOneByte(t);
    QByteArray b;
    add8(b, quint8(t.size()));
    add8(b, wide ? 1 : 0);
    addChars(b, t, wide);
    return b;
}

QByteArray unicodeString(const QString& text)
{
    const bool wide = !fitsOneByte(text);
    QByteArray b;
    add16(b, quint16(text.size()));
    add8(b, wide ? 1 : 0);
    addChars(b, text, wide);
    return b;
}

} // namespace gw::xls
