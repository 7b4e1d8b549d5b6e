/*
 * Checks the lookup of icons by name: known names give pictures drawn at the pixel ratio asked
 * for, the suffix _disabled gives a paler grey variant, and unknown names give a null icon.
 * Pictures are judged by the size, colour and alpha of their pixels, without reference images.
 */
#include "libs/icons.h"
#include "support/qtprint.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace gw;

namespace {

// Only an alpha above 64 counts, so a picture of nothing but faint traces does not pass as drawn.
int opaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 64;
    return n;
}

} // namespace

TEST(Icons, EveryPictureIsDrawnSharpAtEachPixelRatio)
{
    const QStringList names = iconNames();
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names) {
        const QIcon i = icon(name);
        ASSERT_FALSE(i.isNull()) << name.toStdString();
        const QPixmap one = i.pixmap(QSize(16, 16), 1.0);
        const QPixmap two = i.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(one.size(), QSize(16, 16)) << name.toStdString();
        EXPECT_EQ(two.size(), QSize(32, 32)) << name.toStdString();  // drawn at device pixels, not scaled up
        EXPECT_GT(opaquePixels(one.toImage()), 10) << name.toStdString();
        // Twice the ratio means four times the pixels, so the limit goes from 10 to 40.
        EXPECT_GT(opaquePixels(two.toImage()), 40) << name.toStdString();
    }
}

TEST(Icons, GreyedVariantIsGreyAndFainter)
{
    for (const char* name : {"printer", "page_white_acrobat", "resultset_next"}) {
        // Both images get the same format, because QImage's comparison looks at the format too,
        // and a difference there alone would satisfy the EXPECT_NE below.
        const QImage normal = icon(name).pixmap(QSize(22, 22), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage greyed = icon(QString::fromLatin1(name) + "_disabled").pixmap(QSize(22, 22), 1.0).toImage()
                                  .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(normal.size(), greyed.size());
        EXPECT_NE(normal, greyed) << name;
        for (int y = 0; y < greyed.height(); ++y)
            for (int x = 0; x < greyed.width(); ++x) {
                const QRgb p = greyed.pixel(x, y);
                ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << name;
                // At most half the normal alpha, with one added for rounding: 255 allows 255 / 2 +
                // 1 = 128, and a fully transparent pixel allows 1.
                ASSERT_LE(qAlpha(p), qAlpha(normal.pixel(x, y)) / 2 + 1) << name;
            }
    }
}

TEST(Icons, NamesWithExtensionsAndUnknownNames)
{
    EXPECT_TRUE(hasIcon("add.bmp"));
    EXPECT_TRUE(hasIcon("application_edit.bmp"));
    EXPECT_TRUE(hasIcon("printer_disabled"));
    EXPECT_FALSE(hasIcon("no_such_picture"));
    EXPECT_FALSE(hasIcon(""));
    EXPECT_TRUE(icon("no_such_picture").isNull());
}
