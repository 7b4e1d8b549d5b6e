#pragma once
// The pointer pictures of the mover list, asked for by the file names the control's properties
// hold ("DragMove.cur", "NoDrop01.Cur"; the case of a name does not matter). They are drawn in
// code at the screen's pixel ratio, in the palette's text and base colours so that they show on
// light and dark desktops alike.

#include <QCursor>
#include <QPixmap>
#include <QString>

namespace gw {

enum class MoverPointer { DragMove, NoDrop, Unknown };

// Which picture a pointer file name stands for.
MoverPointer moverpointerkind(const QString& name);
// The picture for a drag (what QDrag shows beside the pointer); a null pixmap for an unknown name.
QPixmap moverpointerpixmap(const QString& name, qreal ratio = 1.0);
// The pointer itself; the standard arrow for an unknown name.
QCursor moverpointer(const QString& name);

} // namespace gw
