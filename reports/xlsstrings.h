#pragma once
// The shared string table of a workbook: every distinct cell text once, cells refer to it by index.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace gw::xls {

class StringTable {
public:
    // The index of `text` in the table, adding it when new; each call counts one cell that uses it.
    quint32 add(const QString& text);
    qsizetype uniqueCount() const { return m_strings.size(); }
    quint32 referenceCount() const { return m_references; }

    // Appends the SST record (continued in CONTINUE records as far as needed) and its EXTSST index.
    // `stream` must be the workbook stream from its first byte, since EXTSST holds stream positions.
    void write(QByteArray& stream) const;

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_references = 0;
};

} // namespace gw::xls
