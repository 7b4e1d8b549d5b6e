#pragma once
// The program's button and menu pictures: scalable icons embedded in the program, asked for by the
// picture names the windows use ("add", "disk", "arrow_undo", "resultset_next"...). A name may
// carry a file extension ("add.bmp"), which is ignored. The suffix "_disabled" gives the greyed
// variant of a picture ("printer_disabled"). The pictures are drawn at whatever size and pixel
// ratio they are shown (small ones in their 16 pixel design), and always look greyed on a disabled
// control. Their lines take the colour they are drawn in, so that they show on a dark palette as
// well as on a light one; their coloured parts (a red cross) keep their colour.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace gw {

// The picture of that name; a null icon for a name the program has no picture for.
// Drawn in the button text colour of the application palette.
QIcon icon(const QString& name);
// Drawn in the given colour: a control passes its own palette's text colour.
QIcon icon(const QString& name, const QColor& ink);
bool hasIcon(const QString& name);
// Every picture name the program has (without the "_disabled" variants).
QStringList iconNames();

} // namespace gw
