#include "reports/xlsstrings.h"

#include "reports/xlsbiff.h"

#include <algorithm>

namespace gw::xls {

namespace {

// A record whose contents may run past one record's capacity: it is closed when full and continued
// in a CONTINUE record.
class ContinuedRecord {
public:
    ContinuedRecord(QByteArray& stream, quint16 id)
        : m_stream(stream)
    {
        open(id);
    }
    ~ContinuedRecord() { close(); }
    ContinuedRecord(const ContinuedRecord&) = delete;
    ContinuedRecord& operator=(const ContinuedRecord&) = delete;

    qsizetype room() const { return kMaxRecordData - (m_stream.size() - m_dataStart); }
    // Where the current record (its header) begins in the stream.
    qsizetype recordStart() const { return m_dataStart - 4; }
    void next()
    {
        close();
        open(kContinue);
    }

private:
    void open(quint16 id)
    {
        add16(m_stream, id);
        add16(m_stream, 0);
        m_dataStart = m_stream.size();
    }
    void close() { set16(m_stream, m_dataStart - 2, quint16(m_stream.size() - m_dataStart)); }

    QByteArray& m_stream;
    qsizetype m_dataStart = 0;
};

struct Bucket {
    quint32 streamPos;
    quint16 recordOffset;
};

} // namespace

quint32 StringTable::add(const QString& text)
{
    ++m_references;
    const auto it = m_index.constFind(text);
    if (it != m_index.constEnd())
        return *it;
    const quint32 index = quint32(m_strings.size());
    m_index.insert(text, index);
    m_strings.append(text);
    return index;
}

void StringTable::write(QByteArray& stream) const
{
    // EXTSST points at the first string of every bucket of `perBucket` strings, at most 128 buckets.
    const int perBucket = std::max<int>(8, int(m_strings.size() / 128 + 1));
    QList<Bucket> buckets;
    {
        ContinuedRecord sst(stream, kSst);
        add32(stream, m_references);
        add32(stream, quint32(m_strings.size()));
        for (qsizetype i = 0; i < m_strings.size(); ++i) {
            const QString& text = m_strings.at(i);
            const bool wide = !fitsOneByte(text);
            const int unit = wide ? 2 : 1;
            // The count and flags must share a record with the first characters; two of them, so
            // that a surrogate pair at the start is never left alone with the header.
            if (sst.room() < 3 + std::min<qsizetype>(text.size(), 2) * unit)
                sst.next();
            if (i % perBucket == 0)
                buckets.append({quint32(stream.size()), quint16(stream.size() - sst.recordStart())});
            add16(stream, quint16(text.size()));
            add8(stream, wide ? 1 : 0);
            qsizetype done = 0;
            while (done < text.size()) {
                qsizetype fit = std::min(text.size() - done, sst.room() / unit);
                // Readers decode each record's part of a string on its own, so the two halves of a
                // surrogate pair stay in one record.
                if (fit < text.size() - done && fit > 1 && text.at(done + fit - 1).isHighSurrogate())
                    --fit;
                addChars(stream, QStringView(text).mid(done, fit), wide);
                done += fit;
                if (done < text.size()) {
                    sst.next();
                    add8(stream, wide ? 1 : 0); // a continued string restates its character width
                }
            }
        }
    }
    QByteArray ext;
    add16(ext, quint16(perBucket));
    for (const Bucket& b : buckets) {
        add32(ext, b.streamPos);
        add16(ext, b.recordOffset);
        add16(ext, 0);
    }
    addRecord(stream, kExtSst, ext);
}

} // namespace gw::xls
