#pragma once
// Pictures of windows for a reviewer to look at, written into the build folder's screenshots/,
// and the checks that go with them: nothing cut off, and a dark variant of a palette.

#include "support/workfolder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace gwtest {

inline QString screenshotFolder()
{
    const QString folder = QDir(binDir()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

// Saves the window at the pixel ratio as screenshots/<name>@<ratio>x.png and checks the file.
inline void shoot(QWidget& window, const QString& name, int ratio)
{
    QPixmap picture(window.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window.palette().color(QPalette::Window));
    window.render(&picture);
    const QString file = QDir(screenshotFolder()).filePath(QStringLiteral("%1@%2x.png").arg(name).arg(ratio));
    ASSERT_TRUE(picture.save(file)) << file.toStdString();
    EXPECT_EQ(QImage(file).size(), window.size() * ratio);
}

enum class ClipCheck { WidthAndHeight, WidthOnly };

// Every visible caption, button and drop-down gets the room it asks for and lies inside the window.
inline void expectNothingClipped(QWidget& window, ClipCheck check = ClipCheck::WidthAndHeight)
{
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)
            || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)))
            continue;
        const std::string what = (QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName())
                                     .toStdString();
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << what;
        if (check == ClipCheck::WidthAndHeight) {
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << what;
        }
        EXPECT_TRUE(inside.contains(QRect(w->mapTo(&window, QPoint(0, 0)), w->size()))) << what;
    }
}

// The palette with dark colours in place of its light ones, as a dark desktop theme gives.
inline QPalette darkVariant(QPalette p)
{
    p.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x38));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Button, QColor(0x30, 0x30, 0x36));
    p.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x16));
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    return p;
}

} // namespace gwtest
