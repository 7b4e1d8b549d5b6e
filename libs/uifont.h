#pragma once
// The framework's one user-interface font. Every window gives it to all of its controls; a control
// that chose a size or weight of its own keeps them, in the same family.

#include <QFont>

class QWidget;

namespace gw {

QFont uifont();
void applyuifont(QWidget* window);

} // namespace gw
