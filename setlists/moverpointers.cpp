/*
 * Turns a pointer file name into a picture drawn with QPainter. The name is first mapped to a
 * kind, the kind picks what is drawn beside a shared arrow, and the cursor function wraps the
 * resulting pixmap. An unknown name travels through as a null pixmap, which the cursor function
 * turns into the standard arrow.
 */
#include "setlists/moverpointers.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace gw {

namespace {

constexpr int kSize = 32;  // logical pixels of a pointer picture

void drawArrow(QPainter& p, const QColor& fill, const QColor& edge)
{
    QPainterPath arrow;
    // The tip lies at (1, 1), the same point moverpointer passes as the hot spot; if one moves,
    // the other must follow.
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(11, 19);
    arrow.lineTo(8, 12);
    arrow.lineTo(13, 12);
    arrow.closeSubpath();
    p.setPen(QPen(edge, 1.2));
    p.setBrush(fill);
    p.drawPath(arrow);
}

} // namespace

MoverPointer moverpointerkind(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("dragmove.cur"))
        return MoverPointer::DragMove;
    if (n == QLatin1String("nodrop01.cur"))
        return MoverPointer::NoDrop;
    return MoverPointer::Unknown;
}

QPixmap moverpointerpixmap(const QString& name, qreal ratio)
{
    const MoverPointer kind = moverpointerkind(name);
    if (kind == MoverPointer::Unknown)
        return {};
    // The pixmap is sized in device pixels, so at ratio 2 it is 64 by 64; with the ratio set on
    // it, the drawing below keeps using logical coordinates from 0 to 32.
    QPixmap pm(QSize(kSize, kSize) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    const QPalette palette = QGuiApplication::palette();
    const QColor ink = palette.color(QPalette::Text);
    const QColor paper = palette.color(QPalette::Base);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawArrow(p, paper, ink);
    if (kind == MoverPointer::DragMove) {
        // A small sheet under the arrow: rows being carried.
        const QRectF sheet(12.5, 17.5, 14, 10);
        p.setPen(QPen(ink, 1.2, Qt::DashLine));
        p.setBrush(paper);
        p.drawRect(sheet);
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(15, 21), QPointF(24, 21));
        p.drawLine(QPointF(15, 24), QPointF(22, 24));
    } else {
        // A ring with a bar across it: no drop here.
        const QRectF ring(13.5, 15.5, 14, 14);
        p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 2.4));
        p.setBrush(paper);
        p.drawEllipse(ring);
        p.drawLine(QPointF(16.0, 18.0), QPointF(25.0, 27.0));
    }
    return pm;
}

QCursor moverpointer(const QString& name)
{
    // Without an application object there is no ratio to ask for, so 1.0 is used.
    const QPixmap pm = moverpointerpixmap(name, qApp ? qGuiApp->devicePixelRatio() : 1.0);
    if (pm.isNull())
        return QCursor(Qt::ArrowCursor);
    return QCursor(pm, 1, 1);
}

} // namespace gw
