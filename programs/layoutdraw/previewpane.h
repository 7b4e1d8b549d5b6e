#pragma once
// The live preview: the layout being designed, laid out by the engine's own paginator over sample
// rows of the chosen data set, page by page, drawn by the engine's own page painter; export to PDF
// writes the same pages.

#include "programs/layoutdraw/designdocument.h"
#include "reports/renderedreport.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace gw {
class Workspace;
}

namespace gw::layoutdraw {

class PreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPane(DesignDocument* doc, QWidget* parent = nullptr);
    ~PreviewPane() override;

    // Offers the set lists of the open library and its whole song list next to the sample rows
    // (none when no database is open); returns how many entries there are. A set list so chosen
    // prints from the stored tables as printing it from the program does; the song list as the
    // Songs List report reads it (every song, by title).
    int loadLibrary();
    // Chooses the library's set list with that key; false when it is not offered.
    bool chooseSetList(qint64 setid);
    // Chooses the library's song list; false when no library is open.
    bool chooseSongList();

    void setDataSet(int index);
    int dataSet() const;
    // Lays the pages out again now (changes do so by themselves a moment later).
    bool refresh();
    const rpt::RenderedReport& report() const { return m_report; }
    int page() const;  // 0-based
    void setPage(int page);
    QString problem() const { return m_problem; }
    QLabel* pageView() const { return m_view; }
    // Writes the pages shown as a PDF file; false with the reason.
    bool exportPdf(const QString& path, QString* error);

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    void exportRequested();

private:
    void showPage();

    DesignDocument* m_doc;
    rpt::RenderedReport m_report;
    QString m_problem;
    QComboBox* m_data;
    QSpinBox* m_page;
    QLabel* m_pages;
    QLabel* m_view;
    QScrollArea* m_scroll;
    QPushButton* m_export;
    QTimer* m_timer;
    std::unique_ptr<Workspace> m_library;
    int m_samples = 0;
};

} // namespace gw::layoutdraw
