#include "libs/icons.h"

#include <QDir>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

// Resources of a static library are registered explicitly; this must stand outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace gw {

namespace {

constexpr auto kDisabledSuffix = "_disabled";

QString resourcePath(const QString& picture)
{
    return QStringLiteral(":/icons/") + picture + QStringLiteral(".svg");
}

// The base picture name of a request: no extension, no "_disabled".
QString baseName(const QString& name, bool* greyed)
{
    QString n = name.trimmed();
    const qsizetype dot = n.lastIndexOf(u'.');
    if (dot > 0)
        n.truncate(dot);
    *greyed = n.endsWith(QLatin1String(kDisabledSuffix));
    if (*greyed)
        n.chop(int(qstrlen(kDisabledSuffix)));
    return n;
}

QImage greyedOut(const QImage& source)
{
    // Grey from the luminance, lightened and half transparent, as toolkits draw disabled pictures.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int grey = (qGray(p) + 2 * 160) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(p) / 2);
        }
    }
    return image;
}

// Draws one SVG picture at the requested size; disabled controls and the "_disabled" variants get
// the greyed drawing.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(std::shared_ptr<QSvgRenderer> renderer, bool greyed)
        : m_renderer(std::move(renderer)), m_greyed(greyed) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        const bool grey = m_greyed || mode == QIcon::Disabled;
        const QString key = QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(grey ? "g" : "");
        if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
            return *it;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            m_renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        QPixmap pm = QPixmap::fromImage(grey ? greyedOut(image) : image);
        m_cache.insert(key, pm);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SvgIconEngine(m_renderer, m_greyed); }
    QString key() const override { return QStringLiteral("gw-svg"); }
    bool isNull() override { return !m_renderer->isValid(); }

private:
    std::shared_ptr<QSvgRenderer> m_renderer;
    bool m_greyed;
    QHash<QString, QPixmap> m_cache;
};

std::shared_ptr<QSvgRenderer> renderer(const QString& picture)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    if (auto it = renderers.constFind(picture); it != renderers.constEnd())
        return *it;
    initIconResources();
    auto r = std::make_shared<QSvgRenderer>(resourcePath(picture));
    if (!r->isValid())
        r.reset();
    renderers.insert(picture, r);
    return r;
}

} // namespace

QIcon icon(const QString& name)
{
    bool greyed = false;
    const QString picture = baseName(name, &greyed);
    auto r = picture.isEmpty() ? nullptr : renderer(picture);
    if (!r)
        return {};
    return QIcon(new SvgIconEngine(std::move(r), greyed));
}

bool hasIcon(const QString& name)
{
    return !icon(name).isNull();
}

QStringList iconNames()
{
    initIconResources();
    QStringList names;
    for (const QString& file : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}

} // namespace gw
