#pragma once
// The program's button and menu pictures: scalable icons embedded in the program, asked for by the
// picture names the windows use ("add", "disk", "arrow_undo", "resultset_next"...). A name may
// carry a file extension ("add.bmp"), which is ignored. The suffix "_disabled" gives the greyed
// variant of a picture ("printer_disabled"). The pictures are drawn at whatever size and pixel
// ratio they are shown, and always look greyed on a disabled control.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace gw {

// The picture of that name; a null icon for a name the program has no picture for.
QIcon icon(const QString& name);
bool hasIcon(const QString& name);
// Every picture name the program has (without the "_disabled" variants).
QStringList iconNames();

} // namespace gw
