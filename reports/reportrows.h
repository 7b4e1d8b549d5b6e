#pragma once
// The rows a report window hands to the output control: the cursor tmpPrint, with the song's long
// texts (notes, lyrics_txt, tab_txt) that its query left out read by the row's song key when a
// layout or the spreadsheet reads them. Its columns are given in full and in their order; a
// column that is neither in the cursor nor a long text reads as empty.

#include "reports/cursordataset.h"
#include "store/songtexts.h"

namespace gw::rpt {

class ReportRows : public DataSet {
public:
    ReportRows(const Cursor& cursor, const QStringList& columns);

    QStringList columns() const override { return m_columns; }
    int rowCount() const override { return m_rows.rowCount(); }
    QVariant value(int row, int column) const override;

private:
    enum class Text { None, Notes, Lyrics, Tab };
    const SongTexts& textsOf(int row) const;

    CursorDataSet m_rows;
    QStringList m_columns;
    QList<int> m_from;    // per column: the cursor's column, or -1
    QList<Text> m_texts;  // per column: the long text it stands for
    int m_key = -1;       // the cursor's pksongid column
    mutable int m_textRow = -1;
    mutable SongTexts m_textCache;
};

} // namespace gw::rpt
