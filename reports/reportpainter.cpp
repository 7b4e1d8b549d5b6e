/*
 * Draws the pages of a laid-out report on a paint device and wraps that into a PDF file or a
 * picture. Positions stay in points until paintPage scales them by the device's resolution, so the
 * PDF and picture writers fix that resolution before painting starts. The text of a page can also
 * be read back without painting.
 */
#include "reports/renderedreport.h"

#include "reports/inputfile.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>

namespace gw::rpt {

QStringList RenderedPage::lines() const
{
    QStringList out;
    for (const PageItem& item : items)
        if (const auto* t = std::get_if<PageText>(&item))
            for (const TextLine& l : t->lines)
                out.append(l.text);
    return out;
}

QString RenderedReport::pageText(int page) const
{
    // Pages count from 0. A page out of range gives an empty string, the same as a page without
    // text.
    if (page < 0 || page >= pages.size())
        return QString();
    return pages.at(page).lines().join(QLatin1Char('\n'));
}

// Items are drawn in list order, so a later one covers an earlier one. A page out of range draws
// nothing, and the painter's state is put back at the end so one painter can serve page after
// page.
void paintPage(QPainter& painter, const RenderedReport& report, int page)
{
    if (page < 0 || page >= report.pages.size())
        return;
    QPaintDevice* device = painter.device();
    // One point is 1/72 inch: at 1200 dpi the factor is 16.67, so a place 36 points in lands on
    // unit 600.
    const double sx = device->logicalDpiX() / 72.0;
    const double sy = device->logicalDpiY() / 72.0;
    auto point = [&](const QPointF& p) { return QPointF(p.x() * sx, p.y() * sy); };
    auto rect = [&](const QRectF& r) { return QRectF(point(r.topLeft()), point(r.bottomRight())); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PageItem& item : report.pages.at(page).items) {
        if (const auto* t = std::get_if<PageText>(&item)) {
            if (t->background.isValid() && !t->backgroundRect.isEmpty())
                painter.fillRect(rect(t->backgroundRect), t->background);
            painter.setFont(t->font);  // point sizes resolve at the device's own resolution
            painter.setPen(t->color);
            for (const TextLine& l : t->lines)
                if (!l.text.isEmpty())
                    painter.drawText(point(l.baseline), l.text);
        } else if (const auto* l = std::get_if<PageLine>(&item)) {
            QPen pen(l->color, l->thickness * sx, l->pen, Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QLineF(point(l->line.p1()), point(l->line.p2())));
        } else if (const auto* b = std::get_if<PageBox>(&item)) {
            // Qt draws a pen of width 0 as a one-pixel hairline, so a box without a border needs
            // NoPen.
            painter.setPen(b->border > 0 ? QPen(b->color, b->border * sx) : QPen(Qt::NoPen));
            painter.setBrush(b->fill.isValid() ? QBrush(b->fill) : QBrush(Qt::NoBrush));
            if (b->radius > 0)
                painter.drawRoundedRect(rect(b->rect), b->radius * sx, b->radius * sy);
            else
                painter.drawRect(rect(b->rect));
            painter.setBrush(Qt::NoBrush);
        } else if (const auto* i = std::get_if<PageImage>(&item)) {
            painter.drawImage(rect(i->rect), i->image);
        }
    }
    painter.restore();
}

bool writePdf(const RenderedReport& report, const QString& path, QString* error)
{
    if (report.pages.isEmpty()) {
        *error = QStringLiteral("the report has no pages");
        return false;
    }
    QString why;
    if (!outputPathAllowed(path, &why)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, why);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    {
        // The enclosing block ends the writer's life before commit, so the PDF is complete when
        // the file takes its final name.
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Gigwright"));
        writer.setTitle(report.title);
        writer.setPageLayout(QPageLayout(report.pageSize,
                                         report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            *error = QStringLiteral("cannot start the PDF file %1").arg(path);
            return false;
        }
        for (int i = 0; i < report.pageCount(); ++i) {
            // The writer starts with its first page open; a call before page 0 would put a blank
            // sheet in front.
            if (i > 0)
                writer.newPage();
            paintPage(painter, report, i);
        }
        painter.end();
    }
    if (!file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QImage pageImage(const RenderedReport& report, int page, double dpi)
{
    // Rounds to whole pixels: 612 by 792 points at 96 dpi gives 816 by 1056. The minimum of 1
    // avoids a null image when the paper size is empty.
    const QSize size(qMax(1, int(report.paperSize.width() / 72.0 * dpi + 0.5)),
                     qMax(1, int(report.paperSize.height() / 72.0 * dpi + 0.5)));
    QImage image(size, QImage::Format_RGB32);
    // paintPage reads its scale from the image, so the density must be set before painting. It is
    // kept per metre: 96 dpi becomes 3780.
    const int dpm = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, report, page);
    painter.end();
    return image;
}

} // namespace gw::rpt
