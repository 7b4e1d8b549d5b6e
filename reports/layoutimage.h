#pragma once
// Reads the picture an <image> of a layout names. Only a regular file is read (a pipe would wait
// for a writer for ever), and an SVG drawing must hold everything it shows: one that refers to
// another file (an image, a style sheet, another drawing) is refused, since a layout reads
// nothing outside its own folder.

#include <QImage>
#include <QString>

namespace gw::rpt {

// false with *why, a sentence part such as "it refers to the file \"/etc/x.png\" (line 3)".
bool readLayoutImage(const QString& path, QImage* image, QString* why);

// For an SVG drawing: the first reference it makes to anything but itself, described as above;
// empty when it makes none. Texts that are not SVG give "".
QString svgExternalReference(const QByteArray& svg);

} // namespace gw::rpt
