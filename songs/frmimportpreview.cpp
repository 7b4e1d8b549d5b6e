/*
 * Shows rows that are already read in a table the user can look at but not edit, with a summary
 * line beneath. The constructor moves the rows into the model, which feeds the grid, and does all
 * the layout; formcreated then only sets the font and the opening size.
 */
#include "songs/frmimportpreview.h"

#include "libs/genbuttons.h"
#include "libs/uifont.h"
#include "songs/songlistpreviewmodel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace gw {

QString importPreviewSummary(qint64 rows, const QString& path)
{
    // The English locale groups thousands whatever the system setting: 1234 gives "1,234 songs", 1
    // gives "1 song" and 0 gives "0 songs". Only the file name is shown, without its folder.
    return QLocale(QLocale::English).toString(rows) + (rows == 1 ? QStringLiteral(" song") : QStringLiteral(" songs"))
           + QStringLiteral(" read from ") + QFileInfo(path).fileName();
}

frmimportpreview::frmimportpreview(std::vector<SongListRow> rows, const QString& path, QWidget* parent)
    : frmgkbase(parent)
{
    setObjectName(QStringLiteral("frmimportpreview"));
    setWindowTitle(QString::fromLatin1(kImportPreviewCaption));
    // Counted before the move below, which leaves the vector's contents unspecified.
    const qint64 count = qint64(rows.size());

    // A view does not own its model, so the window is made the parent and deletes it.
    m_model = new SongListPreviewModel(std::move(rows), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdpreview"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setWordWrap(false);
    m_grid->setAlternatingRowColors(true);
    // Fixed row heights and column widths: nothing is measured over the rows, so the window opens
    // at once for any number of them.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int ch = m_grid->fontMetrics().averageCharWidth();
    const int widths[13] = {8, 28, 20, 11, 7, 14, 14, 30, 8, 20, 9, 16, 16};
    // Room for a typical value, and never less than the field name above it.
    for (int c = 0; c < 13; ++c)
        m_grid->setColumnWidth(c, std::max(widths[c] * ch + 12, m_grid->horizontalHeader()->sectionSizeHint(c)));
    m_grid->setAccessibleName(QStringLiteral("Songs to import"));

    m_summary = new QLabel(importPreviewSummary(count, path), this);
    m_summary->setObjectName(QStringLiteral("lblsummary"));
    m_summary->setBuddy(m_grid);

    m_close = new cmdclose(this);
    m_close->setObjectName(QStringLiteral("Cmdclose1"));
    m_close->setclick([this] { accept(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

frmimportpreview::~frmimportpreview() = default;

void frmimportpreview::formcreated()
{
    applyuifont(this);
    resize(QSize(980, 560));
    frmgkbase::formcreated();
}

} // namespace gw
