/*
 * Lays the designed layout out over rows picked in a drop-down list and shows one page of the
 * result as an image scaled to the pane. The list starts with the sample sets, and loadLibrary
 * adds database entries behind them, so the index tells the two groups apart. refresh builds
 * m_report and m_problem from the current choice, and showPage only draws what it finds there.
 * Edits reach refresh through a short timer, a new data choice calls it at once, and a page change
 * or resize calls showPage alone.
 */
#include "programs/layoutdraw/previewpane.h"

#include "programs/layoutdraw/propertypanel.h"
#include "reports/frmreportbase.h"
#include "reports/paginator.h"
#include "reports/reportrows.h"
#include "reports/rowsjson.h"
#include "setlists/printset.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

// The sample rows are built into the designer's library: a static library registers them itself.
static void initSamples()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so this function stands at file scope.
    Q_INIT_RESOURCE(layoutdraw);
}

namespace gw::layoutdraw {

namespace {

// The item of the data-set list that stands for the whole song list of the library.
constexpr qint64 kSongList = -1;
// Used as it is when the paper or the pane has no size; twice this value is the upper limit when
// the page is fitted.
constexpr double kPreviewDpi = 60;
}

PreviewPane::PreviewPane(DesignDocument* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    initSamples();
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* dataLabel = new QLabel(QStringLiteral("Pre&view data:"), this);
    m_data = new QComboBox(this);
    m_data->setObjectName("previewData");
    m_data->setAccessibleName(QStringLiteral("Data"));
    for (const DataSetFields& d : dataSets())
        m_data->addItem(QStringLiteral("%1 (sample rows)").arg(d.name));
    // Entries below this index match dataSets() one to one; those from it on come from the library
    // and carry a key as item data.
    m_samples = m_data->count();
    dataLabel->setBuddy(m_data);
    bar->addWidget(dataLabel);
    bar->addWidget(m_data);
    auto* pageLabel = new QLabel(QStringLiteral("Pa&ge:"), this);
    m_page = new QSpinBox(this);
    m_page->setObjectName("previewPage");
    m_page->setAccessibleName(QStringLiteral("Page"));
    m_page->setRange(1, 1);
    pageLabel->setBuddy(m_page);
    m_pages = new QLabel(QStringLiteral("of 1"), this);
    bar->addWidget(pageLabel);
    bar->addWidget(m_page);
    bar->addWidget(m_pages);
    bar->addStretch();
    m_export = new QPushButton(QStringLiteral("Export PDF..."), this);
    m_export->setObjectName("exportPdf");
    bar->addWidget(m_export);
    outer->addLayout(bar);
    m_view = new QLabel(this);
    m_view->setObjectName("previewPageView");
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setAccessibleName(QStringLiteral("Preview page"));
    m_scroll = new QScrollArea(this);
    m_scroll->setAccessibleName(QStringLiteral("Preview"));
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_scroll, 1);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(150);
    connect(m_timer, &QTimer::timeout, this, &PreviewPane::refresh);
    // Starting a running timer restarts it, so a burst of edits gives one layout, 150 ms after the
    // last of them.
    connect(doc, &DesignDocument::changed, m_timer, qOverload<>(&QTimer::start));
    // Connected after the list is filled, so building the pane does not lay anything out yet.
    connect(m_data, &QComboBox::currentIndexChanged, this, &PreviewPane::refresh);
    connect(m_page, &QSpinBox::valueChanged, this, &PreviewPane::showPage);
    connect(m_export, &QPushButton::clicked, this, &PreviewPane::exportRequested);
}

// Defined here because the header only declares Workspace, and unique_ptr needs the full type to
// delete it.
PreviewPane::~PreviewPane() = default;

// Can be called again: the earlier library entries go first, from the end, so the sample indexes
// stay as they are. Returns 0 when no database is open or the set list table does not open.
int PreviewPane::loadLibrary()
{
    while (m_data->count() > m_samples)
        m_data->removeItem(m_data->count() - 1);
    m_library.reset();
    if (!databaseOpen())
        return 0;
    m_library = std::make_unique<Workspace>(QStringLiteral("layoutdraw"));
    Cursor* sets = m_library->openTable(QStringLiteral("tblSetlists"), QStringLiteral("designerSets"));
    if (!sets)
        return 0;
    for (int i = 0; i < sets->visibleCount(); ++i) {
        const auto row = sets->visibleRow(i);
        m_data->addItem(QStringLiteral("Set list: %1").arg(row.value(QStringLiteral("setdesc")).toString().trimmed()),
                        row.value(QStringLiteral("pksetid")).toLongLong());
    }
    m_library->close(QStringLiteral("designerSets"));
    // Every song of the library, as the Songs List report reads them.
    m_data->addItem(QStringLiteral("Song list: every song of the library"), kSongList);
    // With 5 sample entries and 3 set lists the list holds 9 items, the song list included, so
    // this returns 4.
    return m_data->count() - m_samples;
}

bool PreviewPane::chooseSongList()
{
    // findData gives -1 when the song list was not added, which is below m_samples and so counts
    // as not offered.
    const int index = m_data->findData(kSongList);
    if (index < m_samples)
        return false;
    m_data->setCurrentIndex(index);
    return true;
}

bool PreviewPane::chooseSetList(qint64 setid)
{
    // Starts behind the samples: they have no item data, which would read as key 0.
    for (int i = m_samples; i < m_data->count(); ++i)
        if (m_data->itemData(i).toLongLong() == setid) {
            m_data->setCurrentIndex(i);
            return true;
        }
    return false;
}

void PreviewPane::setDataSet(int index)
{
    m_data->setCurrentIndex(index);
}

int PreviewPane::dataSet() const
{
    return m_data->currentIndex();
}

// Builds the report from nothing and redraws. On failure the report is left empty and m_problem
// holds the reason, so a page of the former layout cannot remain in view.
bool PreviewPane::refresh()
{
    // A layout still waiting on the timer is covered by this one.
    m_timer->stop();
    m_problem.clear();
    m_report = rpt::RenderedReport();
    const rpt::Layout& layout = m_doc->layout();
    QString error;
    bool ok = false;
    if (m_data->currentIndex() >= m_samples && m_library && m_data->currentData().toLongLong() == kSongList) {
        const QVariantMap every{{QStringLiteral("include"), 3}, {QStringLiteral("act_on"), 0},
                                {QStringLiteral("act"), 0}, {QStringLiteral("sort"), 1}};
        if (safeselect(*m_library, QStringLiteral("report_songs"), every, QStringLiteral("designerSongs"))) {
            Cursor* songs = m_library->cursor(QStringLiteral("designerSongs"));
            songs->first();
            const rpt::ReportRows rows(*songs, songcolumns());
            ok = rpt::paginateReport(layout, rows, rpt::RenderOptions(), &m_report, &error);
            // Closed only after paginating, so the cursor behind the rows stays open while the
            // pages are laid out.
            m_library->close(QStringLiteral("designerSongs"));
        } else {
            error = QStringLiteral("The song list cannot be read from the library.");
        }
    } else if (m_data->currentIndex() >= m_samples && m_library) {
        // A set list of the library: the rows its printing reads from the stored tables.
        const qint64 setid = m_data->currentData().toLongLong();
        if (Cursor* stored = buildtmpprint(*m_library, setid)) {
            const rpt::ReportRows rows(*stored, dataSets().first().fields);
            ok = rpt::paginateReport(layout, rows, rpt::RenderOptions(), &m_report, &error);
            m_library->close(QString::fromLatin1(kPrintAlias));
        } else {
            error = QStringLiteral("The set list cannot be read from the library.");
        }
    } else {
        QFile file(dataSets().value(m_data->currentIndex()).sample);
        rpt::TableDataSet rows;
        // Each step runs only when the one before succeeded. A file that does not open leaves
        // error empty, and the general message below is used.
        ok = file.open(QIODevice::ReadOnly)
             && rpt::parseRowsJson(file.readAll(), file.fileName(), &layout, &rows, &error)
             && rpt::paginateReport(layout, rows, rpt::RenderOptions(), &m_report, &error);
    }
    if (!ok) {
        m_problem = error.isEmpty() ? QStringLiteral("The sample rows cannot be read.") : error;
        m_report = rpt::RenderedReport();
    }
    // An empty report still counts as one page here, because the page box starts at 1.
    const int pages = qMax(1, m_report.pageCount());
    // A smaller range can change the page by itself, for example from 7 to 3 when only 3 pages are
    // left. Blocking the signal leaves the drawing to the single showPage call below.
    const QSignalBlocker block(m_page);
    m_page->setRange(1, pages);
    m_pages->setText(QStringLiteral("of %1").arg(pages));
    showPage();
    return ok;
}

int PreviewPane::page() const
{
    return m_page->value() - 1;
}

void PreviewPane::setPage(int page)
{
    // The box counts from 1 and keeps the value within its range, so a page past the end shows the
    // last one.
    m_page->setValue(page + 1);
}

void PreviewPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scale depends on the room in the pane; the report itself is unchanged and needs no new
    // layout.
    showPage();
}

void PreviewPane::showPage()
{
    if (!m_problem.isEmpty() || m_report.pageCount() == 0) {
        m_view->setPixmap(QPixmap());
        m_view->setText(m_problem.isEmpty() ? QStringLiteral("No pages") : m_problem);
        m_view->setWordWrap(true);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // The whole page in the pane: as large as fits, never larger than the preview's resolution.
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    const QSizeF paper = m_report.paperSize / 72.0;  // inches
    // Letter paper is 8.5 by 11 inches: in a room of 425 by 660 the width allows 50 dpi and the
    // height 60, so 50 is used. The result is kept between 15 and 120.
    double dpi = kPreviewDpi;
    if (paper.width() > 0 && paper.height() > 0 && room.width() > 0 && room.height() > 0)
        dpi = qBound(15.0, qMin(room.width() / paper.width(), room.height() / paper.height()), kPreviewDpi * 2);
    // Drawn in device pixels and then marked with the ratio: at 50 dpi and ratio 2, a width of 8.5
    // inches gives 850 pixels shown as 425, sharp and still fitting.
    QImage image = rpt::pageImage(m_report, page(), dpi * ratio);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    m_view->setPixmap(pixmap);
}

bool PreviewPane::exportPdf(const QString& path, QString* error)
{
    // Laying out again first brings in edits still waiting on the timer, and a failed layout
    // writes no file.
    if (!refresh()) {
        if (error)
            *error = m_problem;
        return false;
    }
    return rpt::writePdf(m_report, path, error);
}

} // namespace gw::layoutdraw
