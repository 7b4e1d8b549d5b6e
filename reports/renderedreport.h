#pragma once
// A report laid out into pages: every page a list of things to draw at fixed places, in points
// from the paper's top-left corner. The preview, the printer, PDF files and page pictures all
// paint from this one model, so they show the same pages.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <variant>

class QPainter;

namespace gw::rpt {

struct TextLine {
    QString text;
    QPointF baseline;  // start of the line's baseline
};

struct PageText {
    QFont font;        // point size as printed
    QColor color;
    QColor background; // invalid: none
    QRectF backgroundRect;
    QList<TextLine> lines;
};

struct PageLine {
    QLineF line;
    double thickness = 0.5;
    QColor color;
    Qt::PenStyle pen = Qt::SolidLine;
};

struct PageBox {
    QRectF rect;
    double border = 0.5;
    QColor color;
    QColor fill;
    double radius = 0;
};

struct PageImage {
    QRectF rect;
    QImage image;
};

using PageItem = std::variant<PageText, PageLine, PageBox, PageImage>;

struct RenderedPage {
    QList<PageItem> items;
    // The text lines of the page in the order they were laid out.
    QStringList lines() const;
};

struct RenderedReport {
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    bool landscape = false;
    QSizeF paperSize;   // points, orientation applied
    QList<RenderedPage> pages;

    int pageCount() const { return int(pages.size()); }
    // All text of a page, one line per text line.
    QString pageText(int page) const;
};

// Paints one page on a painter whose device is the page (origin at the paper corner, the
// device's resolution taken from the painter).
void paintPage(QPainter& painter, const RenderedReport& report, int page);

// Writes the report as a PDF file (fonts embedded). The file appears only once it is complete.
bool writePdf(const RenderedReport& report, const QString& path, QString* error);

// One page as a picture at the given resolution, on white.
QImage pageImage(const RenderedReport& report, int page, double dpi);

} // namespace gw::rpt
