/*
 * Presents a cursor's rows under a chosen list of columns. The constructor resolves each name
 * once, to a cursor column or to one of three song texts, and value() then goes by those tables,
 * fetching texts only when such a column is asked for.
 */
#include "reports/reportrows.h"

namespace gw::rpt {

ReportRows::ReportRows(const Cursor& cursor, const QStringList& columns) : m_rows(cursor), m_columns(columns)
{
    const QStringList held = m_rows.columns();
    auto indexOf = [&held](const QString& name) {
        for (int i = 0; i < held.size(); ++i)
            if (held[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // m_from and m_texts run parallel to m_columns. For columns Title and notes over a cursor
    // holding pksongid and title, m_from is 1, -1 and m_texts is None, Notes. A cursor column wins
    // over a song text of the same name.
    for (const QString& name : m_columns) {
        const int from = indexOf(name);
        m_from.append(from);
        Text text = Text::None;
        if (from < 0) {
            if (name.compare(QLatin1String("notes"), Qt::CaseInsensitive) == 0)
                text = Text::Notes;
            else if (name.compare(QLatin1String("lyrics_txt"), Qt::CaseInsensitive) == 0)
                text = Text::Lyrics;
            else if (name.compare(QLatin1String("tab_txt"), Qt::CaseInsensitive) == 0)
                text = Text::Tab;
        }
        m_texts.append(text);
    }
    m_key = indexOf(QStringLiteral("pksongid"));
}

const SongTexts& ReportRows::textsOf(int row) const
{
    // Layouts and the spreadsheet read row after row, so the texts of one row are kept.
    if (row != m_textRow) {
        m_textRow = row;
        // Emptied first, so that without a pksongid column no texts of an earlier row show up
        // here.
        m_textCache = {};
        if (m_key >= 0)
            readSongTexts(m_rows.value(row, m_key).toLongLong(), &m_textCache);
    }
    return m_textCache;
}

QVariant ReportRows::value(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    if (m_from[column] >= 0)
        return m_rows.value(row, m_from[column]);
    switch (m_texts[column]) {
    case Text::Notes: return textsOf(row).notes;
    case Text::Lyrics: return textsOf(row).lyrics_txt;
    case Text::Tab: return textsOf(row).tab_txt;
    case Text::None: break;
    }
    return {};
}

} // namespace gw::rpt
