#pragma once
// The light yellow that marks an empty mandatory field. Painting keeps the control's own colours
// so that clearing gives them back.

#include <QColor>

class QWidget;

namespace gw {

inline QColor mandatorycolor() { return QColor(255, 255, 128); }

void paintmandatory(QWidget* control);
void clearmandatory(QWidget* control);
bool mandatorypainted(const QWidget* control);

} // namespace gw
