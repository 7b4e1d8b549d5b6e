#include "libs/icons.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>
#include <optional>

// Resources of a static library are registered explicitly; this must stand outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace gw {

namespace {

constexpr auto kDisabledSuffix = "_disabled";

// The 22 pixel design is the picture's main file; the 16 pixel one stands in the folder "16".
QString resourcePath(const QString& picture, int design = 22)
{
    return QStringLiteral(":/icons/") + (design == 16 ? QStringLiteral("16/") : QString()) + picture
           + QStringLiteral(".svg");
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

// The colour the pictures are drawn in: Breeze draws its lines in its text colour, which the
// program replaces with the text colour of the palette the picture is shown in.
constexpr auto kDesignInk = "#232629";

QColor defaultInk()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
}

// One design of one picture (16 or 22 pixels) drawn in one ink.
std::shared_ptr<QSvgRenderer> renderer(const QString& picture, int design, const QColor& ink)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    const QString key = QStringLiteral("%1/%2/%3").arg(picture).arg(design).arg(ink.name(QColor::HexArgb));
    if (auto it = renderers.constFind(key); it != renderers.constEnd())
        return *it;
    initIconResources();
    QFile file(resourcePath(picture, design));
    std::shared_ptr<QSvgRenderer> r;
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray svg = file.readAll();
        svg.replace(kDesignInk, ink.name(QColor::HexRgb).toLatin1());
        r = std::make_shared<QSvgRenderer>(svg);
        if (!r->isValid())
            r.reset();
    }
    renderers.insert(key, r);
    return r;
}

bool hasSmallDesign(const QString& picture)
{
    initIconResources();
    return QFile::exists(resourcePath(picture, 16));
}

// Draws one SVG picture at the requested size: the 16 pixel design for small pictures (where it
// exists), else the 22 pixel one, in the ink it was asked for (or the application palette's button
// text when none); disabled controls and the "_disabled" variants get the greyed drawing.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(QString picture, bool greyed, std::optional<QColor> ink)
        : m_picture(std::move(picture)), m_greyed(greyed), m_ink(std::move(ink)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size in device pixels; size / scale is what the picture measures on screen.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (size.isEmpty())
            return {};
        const bool grey = m_greyed || mode == QIcon::Disabled;
        const QColor ink = m_ink.value_or(defaultInk());
        const qreal logical = qMax(size.width(), size.height()) / (scale > 0 ? scale : 1.0);
        const int design = logical <= 19 && m_small ? 16 : 22;
        const QString key = QStringLiteral("%1x%2/%3/%4%5")
                                .arg(size.width()).arg(size.height()).arg(design).arg(ink.name()).arg(grey ? "g" : "");
        if (auto it = m_cache.constFind(key); it != m_cache.constEnd())
            return *it;
        auto r = renderer(m_picture, design, ink);
        if (!r)
            return {};
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            r->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        QPixmap pm = QPixmap::fromImage(grey ? greyedOut(image) : image);
        m_cache.insert(key, pm);
        return pm;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = scaledPixmap(rect.size() * dpr, mode, state, dpr);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return m_small ? QList<QSize>{QSize(16, 16), QSize(22, 22)} : QList<QSize>{QSize(22, 22)};
    }
    QIconEngine* clone() const override { return new SvgIconEngine(m_picture, m_greyed, m_ink); }
    QString key() const override { return QStringLiteral("gw-svg"); }
    bool isNull() override { return !renderer(m_picture, 22, m_ink.value_or(defaultInk())); }

private:
    QString m_picture;
    bool m_greyed;
    std::optional<QColor> m_ink;
    bool m_small = hasSmallDesign(m_picture);
    QHash<QString, QPixmap> m_cache;
};

QIcon makeIcon(const QString& name, std::optional<QColor> ink)
{
    bool greyed = false;
    const QString picture = baseName(name, &greyed);
    if (picture.isEmpty() || !renderer(picture, 22, ink.value_or(defaultInk())))
        return {};
    return QIcon(new SvgIconEngine(picture, greyed, std::move(ink)));
}

} // namespace

QIcon icon(const QString& name)
{
    return makeIcon(name, std::nullopt);
}

QIcon icon(const QString& name, const QColor& ink)
{
    return makeIcon(name, ink);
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
