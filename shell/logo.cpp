/*
 * Draws the logo from one shared SVG renderer, loaded at first use, for both the pixmap and the
 * widget. Each checks that the picture is valid, then renders it into the centred rectangle from
 * fitted.
 */
#include "shell/logo.h"

#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are registered on first use.
static void initLogoResources()
{
    // This macro must not be used inside a namespace, so the function stands outside gw.
    Q_INIT_RESOURCE(logo);
}

namespace gw {

namespace {

QSvgRenderer& renderer()
{
    // Never deleted, so no destructor runs for it at program exit.
    static QSvgRenderer* svg = [] {
        initLogoResources();
        return new QSvgRenderer(logofile());
    }();
    return *svg;
}

// The largest square-proportioned rectangle of the logo inside area, centred.
QRectF fitted(const QRectF& area)
{
    QSizeF size = renderer().defaultSize();
    if (size.isEmpty())
        size = QSizeF(1, 1);
    // A 200 by 100 picture in a 96 by 96 area becomes 96 by 48, with 24 free above and below.
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF r(QPointF(0, 0), size);
    r.moveCenter(area.center());
    return r;
}

} // namespace

QString logofile()
{
    return QStringLiteral(":/logo/gigwright.svg");
}

QPixmap logopixmap(int side)
{
    if (!renderer().isValid() || side <= 0)
        return {};
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    renderer().render(&painter, fitted(QRectF(0, 0, side, side)));
    return picture;
}

imglogo::imglogo(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Gigwright logo"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize imglogo::sizeHint() const
{
    return QSize(96, 96);
}

bool imglogo::valid() const
{
    return renderer().isValid();
}

void imglogo::paintEvent(QPaintEvent*)
{
    if (!renderer().isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer().render(&painter, fitted(QRectF(rect())));
}

} // namespace gw
