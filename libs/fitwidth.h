#pragma once
// Text boxes as wide as what they can hold, not as wide as the window: a box for a length
// (mm:ss), a date or a short field of a known number of characters asks for the room of that
// content, and a layout never stretches it past that (it may still narrow it).

#include <QSize>
#include <QString>

class QLineEdit;

namespace gw {

// The size a line edit asks for to show the sample text whole (plus room for the cursor), in its
// own font and style.
QSize fittedsize(const QLineEdit* box, const QString& sample);
// The sample text of a box of at most that many characters: as many average characters.
int fittedwidth(const QLineEdit* box, int characters);
// Longest maximum length that is still fitted; longer boxes take the width the layout gives.
inline constexpr int kLongestFittedLength = 60;

} // namespace gw
